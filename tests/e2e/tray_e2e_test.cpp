// The real program started hidden on an X server with a real tray host
// (with_tray_host.sh runs this test under Xvfb and trayer), used the way a
// person would: nothing shows but the icon while the log grows, a left click
// on the icon brings the window, plugging in the adapter raises a balloon,
// closing the window hides it while the program goes on, and the exit strip
// of the right-click panel ends the program with status 0.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/battery_log.h"
#include "core/settings.h"
#include "e2e/child_process.h"
#include "e2e/e2e_support.h"
#include "e2e/program_windows.h"
#include "e2e/save_screen.h"
#include "e2e/x11_close.h"
#include "e2e/x11_probe.h"
#include "support/fake_power_supply.h"
#include "support/temp_dir.h"
#include "tray/tray_popup.h"

namespace cellora {
namespace {

using namespace std::chrono_literals;
using testing::Child;
using testing::log_rows;
using testing::poll_until;
using testing::ProcessWindow;
using testing::Program;
using testing::REACT;
using testing::read_bytes;
using testing::save_screen;
using testing::ScreenRect;
using testing::TempDir;
using testing::write_bytes;

bool contains(const ScreenRect& r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

int centre_x(const ScreenRect& r) {
    return r.x + r.width / 2;
}
int centre_y(const ScreenRect& r) {
    return r.y + r.height / 2;
}

// Moves the pointer and clicks there; the X server handles both in order.
void click_at(int x, int y, int button) {
    const std::string command = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                                " click " + std::to_string(button);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void move_pointer(int x, int y) {
    const std::string command = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(TrayEndToEnd, HiddenStartIconClicksPowerNoticeCloseToTrayAndExitStrip) {
    const char* display_env = std::getenv("DISPLAY");
    ASSERT_TRUE(display_env && *display_env) << "run through with_tray_host.sh";
    const std::string display = display_env;
    // A hidden start shows its window when no icon is up after a few
    // seconds, so the tray host must be there before the program starts.
    ASSERT_TRUE(poll_until([&] { return testing::tray_host_ready(display); }))
        << "the tray host did not come up";

    TempDir tmp;
    const auto app_dir = tmp / "app";
    std::filesystem::create_directories(app_dir);
    const auto exe = app_dir / "cellora";
    testing::place_program(exe);
    // Past the first run: the welcome sheet would show even in a hidden start.
    write_bytes(app_dir / CONFIG_FILE, R"({"first_run": false})");
    const auto supply = tmp / "ps";
    testing::write_discharging_laptop(supply);
    const auto log = app_dir / LOG_FILE_NAME;

    Child app(
        {exe.string(), "--minimized"}, tmp.path(),
        {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "CELLORA_POWER_SUPPLY=" + supply.string()});
    ASSERT_TRUE(app.started());
    const Program program(display, app.pid());

    // Hidden start: a row a second, and not one window of the program mapped
    // at the top level meanwhile (the icon lives inside the tray host).
    bool shown_while_hidden = false;
    const auto nothing_shown = [&] {
        if (!program.viewable_top_levels().empty()) shown_while_hidden = true;
        return true;
    };
    ASSERT_TRUE(poll_until([&] { return nothing_shown() && log_rows(log) >= 1; }))
        << "no row was logged";
    const std::size_t first = log_rows(log);
    const auto since = std::chrono::steady_clock::now();
    poll_until([&] { return nothing_shown() && log_rows(log) >= first + 3; });
    const std::size_t added = log_rows(log) - first;
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - since)
            .count();
    EXPECT_GE(added, 3u);
    EXPECT_LE(added, static_cast<std::size_t>(seconds) + 1);
    EXPECT_FALSE(shown_while_hidden) << "a window showed in a hidden start";
    ASSERT_TRUE(app.running());

    // The icon, embedded in the tray host.
    std::optional<ScreenRect> icon;
    ASSERT_TRUE(poll_until([&] { return (icon = program.tray_icon()).has_value(); }))
        << "the icon never showed in the tray";
    save_screen(display, "e2e_tray_icon.png",
                ScreenRect{icon->x - 40, icon->y - 8, icon->width + 48, icon->height + 16}, 4);
    EXPECT_FALSE(program.main_window_viewable());

    // A left click on the icon brings the window, already at its final size.
    click_at(centre_x(*icon), centre_y(*icon), 1);
    ASSERT_TRUE(poll_until([&] { return program.main_window_viewable(); }))
        << "a left click on the icon did not show the window";
    const ProcessWindow main = *program.main_window();
    EXPECT_EQ(main.at.width, 618);
    EXPECT_EQ(main.at.height, 598);

    // Plugging in the adapter raises the power-source balloon next to the
    // icon. With the pointer off the icon no tooltip stands in for it.
    move_pointer(1000, 100);
    ASSERT_TRUE(poll_until([&] { return program.viewable_overrides().empty(); }))
        << "something showed before the adapter was plugged in";
    write_bytes(supply / "AC" / "online", "1\n");
    write_bytes(supply / "BAT0" / "status", "Charging\n");
    std::optional<ProcessWindow> balloon;
    ASSERT_TRUE(poll_until([&] {
        const auto shown = program.viewable_overrides();
        if (!shown.empty()) balloon = shown.front();
        return balloon.has_value();
    })) << "no balloon after the adapter was plugged in";
    // Its arrow points at the icon.
    const ScreenRect near_balloon{balloon->at.x - 16, balloon->at.y - 16, balloon->at.width + 32,
                                  balloon->at.height + 32};
    EXPECT_TRUE(contains(near_balloon, centre_x(*icon), centre_y(*icon)))
        << "balloon at " << balloon->at.x << "," << balloon->at.y << " " << balloon->at.width << "x"
        << balloon->at.height;
    save_screen(display, "e2e_tray_balloon.png");

    // Closing the window hides it; the program, its log and its icon go on.
    ASSERT_TRUE(testing::request_window_close(display, main.id));
    ASSERT_TRUE(poll_until([&] { return !program.main_window_viewable(); }))
        << "the window stayed on the screen after the close";
    const std::size_t before = log_rows(log);
    EXPECT_TRUE(poll_until([&] { return log_rows(log) >= before + 2; }))
        << "the log stopped after the close";
    ASSERT_TRUE(app.running()) << "the program ended on a close with the tray there";
    EXPECT_FALSE(program.main_window_viewable());
    EXPECT_TRUE(program.tray_icon().has_value());

    // The icon brings back the same window where it was: hidden, not
    // destroyed, so it keeps its place and, on Windows, its effects.
    click_at(centre_x(*icon), centre_y(*icon), 1);
    ASSERT_TRUE(poll_until([&] { return program.main_window_viewable(); }))
        << "a left click on the icon did not bring the window back";
    const ProcessWindow back = *program.main_window();
    EXPECT_EQ(back.id, main.id);
    EXPECT_EQ(back.at.x, main.at.x);
    EXPECT_EQ(back.at.y, main.at.y);
    ASSERT_TRUE(testing::request_window_close(display, back.id));
    ASSERT_TRUE(poll_until([&] { return !program.main_window_viewable(); }))
        << "the window stayed on the screen after the second close";

    // The balloon goes by itself; until then it could cover the panel.
    ASSERT_TRUE(poll_until([&] { return program.viewable_overrides().empty(); }, 30s));

    // A right click opens the panel above the pointer, centred on it as far
    // as the script's 1280 x 800 screen allows. Without a compositing
    // manager its shadow lies over a copy of the screen, around the panel.
    const int x = centre_x(*icon);
    const int y = centre_y(*icon);
    click_at(x, y, 3);
    std::optional<ProcessWindow> popup;
    ASSERT_TRUE(poll_until([&] { return (popup = program.popup()).has_value(); }))
        << "a right click on the icon opened no panel";
    const ScreenRect panel{popup->at.x + POPUP_SHADOW_MARGIN, popup->at.y + POPUP_SHADOW_MARGIN,
                           popup->at.width - 2 * POPUP_SHADOW_MARGIN,
                           popup->at.height - 2 * POPUP_SHADOW_MARGIN};
    EXPECT_EQ(panel.width, POPUP_WIDTH);
    EXPECT_EQ(panel.height, POPUP_HEIGHT);
    EXPECT_EQ(panel.x, std::min(x - POPUP_WIDTH / 2, 1280 - POPUP_WIDTH));
    EXPECT_EQ(panel.y, y - POPUP_HEIGHT - 10);
    // The exit strip under the pointer, as a person would see it before the
    // click: its highlight shows where the panel's face was white.
    const int strip_y = panel.y + panel.height - POPUP_EXIT_STRIP_HEIGHT / 2;
    move_pointer(centre_x(panel), strip_y);
    constexpr std::uint32_t EXIT_HOVER = 0xfff1f0;
    EXPECT_TRUE(poll_until([&] {
        const auto screen = testing::grab_screen(display);
        return screen &&
               screen->pixels[static_cast<std::size_t>(strip_y * screen->width + panel.x + 10)] ==
                   EXIT_HOVER;
    })) << "the exit strip did not light up under the pointer";
    save_screen(display, "e2e_tray_popup.png");
    // The panel's face is opaque white over the grey root.
    const auto screen = testing::grab_screen(display);
    ASSERT_TRUE(screen.has_value());
    EXPECT_EQ(screen->pixels[static_cast<std::size_t>((panel.y + 5) * screen->width + panel.x +
                                                      panel.width / 2)],
              0xffffffu);
    ASSERT_TRUE(program.popup().has_value()) << "the panel closed by itself";

    // "退出" ends the program at once with status 0, the window still hidden.
    click_at(centre_x(popup->at), strip_y, 1);
    const auto status = app.wait_exit(REACT);
    ASSERT_TRUE(status.has_value())
        << "a click on the middle of the exit strip did not end the program";
    EXPECT_EQ(*status, 0);
}

} // namespace
} // namespace cellora
