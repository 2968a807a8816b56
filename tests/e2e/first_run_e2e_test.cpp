// The real program's very first start on a private X server without a
// window manager, compositor or tray host, used the way a person would: the
// main window comes dimmed with the welcome sheet over its lower half, the
// sheet's button leads to the settings tab, a toggle there is saved at once,
// a close request ends the program, and a second start greets no more.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "e2e/child_process.h"
#include "e2e/e2e_support.h"
#include "e2e/x11_close.h"
#include "e2e/x11_probe.h"
#include "support/fake_power_supply.h"
#include "support/temp_dir.h"

namespace cellora {
namespace {

using namespace std::chrono_literals;
using testing::Child;
using testing::poll_until;
using testing::ProcessWindow;
using testing::REACT;
using testing::read_bytes;
using testing::ScreenImage;
using testing::ScreenRect;
using testing::TempDir;
using testing::Xvfb;

constexpr int MAIN_WINDOW_MIN_WIDTH = 400;
constexpr std::uint32_t WINDOW_BACKGROUND = 0xf2f4fb;
constexpr std::uint32_t BUTTON_FACE = 0x007bff;
constexpr std::uint32_t TOGGLE_ON = 0x28a745;
constexpr int TOGGLE_HEIGHT = 26; // at Xvfb's 96 dots per inch

bool near(std::uint32_t pixel, std::uint32_t colour, int tolerance) {
    for (const int shift : {16, 8, 0}) {
        const int a = static_cast<int>((pixel >> shift) & 0xff);
        const int b = static_cast<int>((colour >> shift) & 0xff);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

// Black at 30 % over `colour`.
std::uint32_t dimmed(std::uint32_t colour) {
    std::uint32_t out = 0;
    for (const int shift : {16, 8, 0})
        out |= static_cast<std::uint32_t>(((colour >> shift) & 0xff) * 0.7 + 0.5) << shift;
    return out;
}

std::uint32_t pixel_at(const ScreenImage& screen, int x, int y) {
    return screen.pixels[static_cast<std::size_t>(y * screen.width + x)];
}

// The share of the pixels in `r` within a few steps of `colour`.
double share_of(const ScreenImage& screen, const ScreenRect& r, std::uint32_t colour) {
    long hits = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (near(pixel_at(screen, x, y), colour, 2)) ++hits;
    return static_cast<double>(hits) / (static_cast<double>(r.width) * r.height);
}

// The switches that are on, top to bottom: bands of rows that hold their
// green outline and text, a few plain rows inside one switch bridged.
std::vector<ScreenRect> toggles_on(const ScreenImage& screen, const ScreenRect& r) {
    constexpr int BRIDGED = 8;
    std::vector<ScreenRect> out;
    for (int y = r.y; y < r.y + r.height; ++y) {
        int left = -1;
        int right = -1;
        for (int x = r.x; x < r.x + r.width; ++x)
            if (near(pixel_at(screen, x, y), TOGGLE_ON, 24)) {
                if (left < 0) left = x;
                right = x;
            }
        if (left < 0) continue;
        if (!out.empty() && y - (out.back().y + out.back().height) <= BRIDGED) {
            ScreenRect& band = out.back();
            const int band_right = std::max(band.x + band.width, right + 1);
            band.x = std::min(band.x, left);
            band.width = band_right - band.x;
            band.height = y - band.y + 1;
        } else {
            out.push_back({left, y, right - left + 1, 1});
        }
    }
    return out;
}

void click_at(const std::string& display, int x, int y) {
    const std::string command = "DISPLAY=" + display + " xdotool mousemove " + std::to_string(x) +
                                " " + std::to_string(y) + " click 1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void save_screen(const ScreenImage& screen, const ScreenRect& part, const std::string& name) {
    QImage image(part.width, part.height, QImage::Format_RGB32);
    for (int y = 0; y < part.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < part.width; ++x)
            row[x] = 0xff000000u | pixel_at(screen, part.x + x, part.y + y);
    }
    std::filesystem::create_directories(CELLORA_SCREENSHOT_DIR);
    const auto path = std::filesystem::path(CELLORA_SCREENSHOT_DIR) / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()))) << path;
}

bool same(const ScreenRect& a, const ScreenRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::string describe(const ScreenRect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
           "+" + std::to_string(r.y);
}

// What the program shows: the main window, and over it the welcome's
// shade and sheet while they are open.
struct Shown {
    std::optional<ProcessWindow> main;
    std::optional<ProcessWindow> dimmer;
    std::optional<ProcessWindow> sheet;
    int windows = 0;
};

Shown shown(const std::string& display, pid_t pid) {
    Shown out;
    // Bottom to top: the main window lies under the shade of its own size.
    for (const ProcessWindow& w : testing::top_level_windows(display, pid)) {
        if (!w.viewable) continue;
        ++out.windows;
        if (!out.main && w.at.width >= MAIN_WINDOW_MIN_WIDTH)
            out.main = w;
        else if (out.main && same(w.at, out.main->at))
            out.dimmer = w;
        else if (out.main && w.at.width == out.main->at.width)
            out.sheet = w;
    }
    return out;
}

Settings settings_in(const std::filesystem::path& dir) {
    return load_settings(dir / CONFIG_FILE);
}

TEST(FirstRunEndToEnd, WelcomeLeadsToSettingsWhereAToggleIsSavedAndASecondStartGreetsNoMore) {
    TempDir tmp;
    const Xvfb xvfb(tmp.path());
    ASSERT_TRUE(xvfb.running());
    const std::string& display = xvfb.display();
    const auto app_dir = tmp / "app";
    std::filesystem::create_directories(app_dir);
    const auto exe = app_dir / "cellora";
    testing::place_program(exe);
    testing::write_discharging_laptop(tmp / "ps");
    ASSERT_FALSE(std::filesystem::exists(app_dir / CONFIG_FILE));
    // Autostart off, and the user's own desktop entries out of reach.
    const std::vector<std::string> env{"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                                       "CELLORA_POWER_SUPPLY=" + (tmp / "ps").string(),
                                       "XDG_CONFIG_HOME=" + (tmp / "config").string(),
                                       "XDG_DATA_HOME=" + (tmp / "data").string()};
    // The pointer off the window, so no hover colour changes what is probed.
    ASSERT_EQ(std::system(("DISPLAY=" + display + " xdotool mousemove 1270 790").c_str()), 0);

    {
        Child app({exe.string()}, tmp.path(), env);
        ASSERT_TRUE(app.started());

        // The shade over the client area, the sheet resting on its lower half.
        Shown now;
        ASSERT_TRUE(poll_until([&] { return (now = shown(display, app.pid())).sheet.has_value(); }))
            << "no welcome sheet on the first start";
        // Saved as no longer the first run before anything was pressed.
        EXPECT_TRUE(std::filesystem::exists(app_dir / CONFIG_FILE));
        EXPECT_FALSE(settings_in(app_dir).first_run());
        const auto resting = [&] {
            now = shown(display, app.pid());
            if (!now.main || !now.dimmer || !now.sheet || now.windows != 3) return false;
            const ScreenRect& m = now.main->at;
            // After the size adjustment that follows the chart preload: two
            // pixels short of 620 x 600.
            return m.width == 618 && m.height == 598 &&
                   same(now.sheet->at, {m.x, m.y + m.height / 2, m.width, m.height / 2});
        };
        ASSERT_TRUE(poll_until(resting))
            << "the sheet did not come to rest over the lower half; sheet "
            << (now.sheet ? describe(now.sheet->at) : "none") << ", main "
            << (now.main ? describe(now.main->at) : "none");
        const ScreenRect main = now.main->at;
        const ScreenRect sheet = now.sheet->at;
        std::this_thread::sleep_for(300ms); // the last frame's paint

        // The main window shows through the shade, 30 % darker, not black;
        // the sheet's face is the window background itself.
        auto screen = testing::grab_screen(display);
        ASSERT_TRUE(screen.has_value());
        save_screen(*screen, main, "e2e_first_run_welcome.png");
        const ScreenRect upper{main.x, main.y, main.width, sheet.y - main.y};
        EXPECT_GT(share_of(*screen, upper, dimmed(WINDOW_BACKGROUND)), 0.3)
            << "the shade does not show the main window darkened";
        const ScreenRect face{sheet.x + 30, sheet.y + 5, sheet.width - 60, 20};
        EXPECT_GT(share_of(*screen, face, WINDOW_BACKGROUND), 0.9);
        EXPECT_TRUE(toggles_on(*screen, main).empty());

        // The button: the run of its face colour down the sheet's middle.
        const int column = sheet.x + sheet.width / 2;
        int top = -1;
        int bottom = -1;
        for (int y = sheet.y; y < sheet.y + sheet.height; ++y)
            if (pixel_at(*screen, column, y) == BUTTON_FACE) {
                if (top < 0) top = y;
                bottom = y;
            }
        ASSERT_GE(top, 0) << "no button in the sheet";
        EXPECT_GT(top, sheet.y + sheet.height / 2) << "the button is the lowest of the content";
        click_at(display, column, (top + bottom) / 2);

        // Shade and sheet go; the settings tab shows its three switches that
        // are on: close to tray and the two notices (autostart is off).
        // The page slides in: wait until the switches stand still.
        std::vector<ScreenRect> on;
        const bool settings_shown = poll_until([&] {
            now = shown(display, app.pid());
            if (now.windows != 1 || !now.main) return false;
            screen = testing::grab_screen(display);
            if (!screen) return false;
            const std::vector<ScreenRect> before = on;
            on = toggles_on(*screen, main);
            return on.size() == 3 && before.size() == 3 &&
                   std::equal(on.begin(), on.end(), before.begin(), same);
        });
        if (screen) save_screen(*screen, main, "e2e_first_run_settings.png");
        ASSERT_TRUE(settings_shown) << "no settings tab after the button; windows " << now.windows
                                    << ", switches on " << on.size();
        for (const ScreenRect& toggle : on) {
            EXPECT_NEAR(toggle.height, TOGGLE_HEIGHT, 2) << describe(toggle);
            EXPECT_GT(toggle.x, main.x + main.width / 2) << describe(toggle);
            EXPECT_LT(toggle.x + toggle.width, main.x + main.width - 15) << describe(toggle);
        }
        EXPECT_TRUE(settings_in(app_dir).close_to_tray());

        // The first of them, in the general card, folds to the tray on close.
        click_at(display, on[0].x + on[0].width / 2, on[0].y + on[0].height / 2);
        ASSERT_TRUE(poll_until([&] { return !settings_in(app_dir).close_to_tray(); }))
            << "the close-to-tray switch was not saved";
        const Settings saved = settings_in(app_dir);
        EXPECT_FALSE(saved.first_run());
        EXPECT_TRUE(saved.high_drain_notify());
        EXPECT_TRUE(saved.power_state_notify());
        EXPECT_TRUE(poll_until([&] {
            screen = testing::grab_screen(display);
            return screen && toggles_on(*screen, main).size() == 2;
        })) << "the switch still shows on";

        ASSERT_TRUE(testing::request_window_close(display, now.main->id));
        const auto status = app.wait_exit(REACT);
        ASSERT_TRUE(status.has_value()) << "the program did not end on close";
        EXPECT_EQ(*status, 0);
    }

    // The second start in the same folder: the window alone, on its first tab.
    Child again({exe.string()}, tmp.path(), env);
    ASSERT_TRUE(again.started());
    Shown now;
    ASSERT_TRUE(poll_until([&] { return (now = shown(display, again.pid())).main.has_value(); }))
        << "no window on the second start";
    // The sheet would have shown with the window; give it time to slide all the same.
    const auto watch_until = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < watch_until) {
        now = shown(display, again.pid());
        ASSERT_EQ(now.windows, 1) << "a second window showed on the second start";
        std::this_thread::sleep_for(100ms);
    }
    const auto screen = testing::grab_screen(display);
    ASSERT_TRUE(screen.has_value());
    EXPECT_TRUE(toggles_on(*screen, now.main->at).empty()) << "not on the information tab";
    EXPECT_GT(share_of(*screen, now.main->at, WINDOW_BACKGROUND), 0.3) << "the window is dimmed";
    EXPECT_FALSE(settings_in(app_dir).close_to_tray());

    ASSERT_TRUE(testing::request_window_close(display, now.main->id));
    const auto status = again.wait_exit(REACT);
    ASSERT_TRUE(status.has_value()) << "the program did not end on close";
    EXPECT_EQ(*status, 0);
}

} // namespace
} // namespace cellora
