// The real program in window mode on a private Xvfb display, reading a fake
// power-supply folder: the window appears with the product's name in its
// title bar, the log grows by a row a second, the window pictures itself, and
// a close request ends it with status 0, also one that arrives during the
// start-up or reaches the welcome's shade or sheet.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/battery_log.h"
#include "e2e/e2e_support.h"
#include "e2e/x11_close.h"
#include "e2e/x11_probe.h"
#include "support/fake_power_supply.h"
#include "support/temp_dir.h"

namespace cellora {
namespace {

using namespace std::chrono_literals;
using testing::Child;
using testing::log_rows;
using testing::poll_until;
using testing::ProcessWindow;
using testing::REACT;
using testing::read_bytes;
using testing::request_window_close;
using testing::TempDir;
using testing::write_discharging_laptop;
using testing::Xvfb;

constexpr int MAIN_WINDOW_MIN_WIDTH = 400;

std::vector<ProcessWindow> viewable_windows(const std::string& display, pid_t pid) {
    std::vector<ProcessWindow> out;
    for (const ProcessWindow& w : testing::top_level_windows(display, pid))
        if (w.viewable && !w.override_redirect) out.push_back(w);
    return out;
}

// The main window, told from the welcome's shade of the same size by being
// no tool window.
std::optional<ProcessWindow> main_window(const std::string& display, pid_t pid) {
    for (const ProcessWindow& w : viewable_windows(display, pid))
        if (!w.utility && w.at.width >= MAIN_WINDOW_MIN_WIDTH) return w;
    return std::nullopt;
}

// A program started in a folder of its own on a screen of its own.
struct Started {
    TempDir tmp;
    Xvfb xvfb{tmp.path()};
    std::filesystem::path app_dir = tmp / "app";

    Started() {
        std::filesystem::create_directories(app_dir);
        testing::place_program(app_dir / "cellora");
        write_discharging_laptop(tmp / "ps");
    }
    std::vector<std::string> env() const {
        return {"DISPLAY=" + xvfb.display(), "QT_QPA_PLATFORM=xcb",
                "CELLORA_POWER_SUPPLY=" + (tmp / "ps").string()};
    }
    std::string exe() const { return (app_dir / "cellora").string(); }
};

// A PNG file ends with its IEND chunk; before that it is still being written.
bool complete_png(const std::filesystem::path& path) {
    static const std::string IEND("IEND\xae\x42\x60\x82", 8);
    const std::string png = read_bytes(path);
    return png.size() >= 24 && png.substr(0, 8) == std::string("\x89PNG\r\n\x1a\n", 8) &&
           png.substr(png.size() - IEND.size()) == IEND;
}

TEST(WindowEndToEnd, OpensLogsEverySecondPicturesItselfAndClosesWithStatusZero) {
    Started program;
    ASSERT_TRUE(program.xvfb.running());
    const std::string& display = program.xvfb.display();
    const auto shot = program.tmp / "window.png";
    std::vector<std::string> env = program.env();
    env.push_back("CELLORA_SCREENSHOT=" + shot.string());
    env.push_back("CELLORA_SCREENSHOT_AFTER_MS=2500");
    Child app({program.exe()}, program.tmp.path(), env);
    ASSERT_TRUE(app.started());

    std::optional<ProcessWindow> window;
    ASSERT_TRUE(poll_until([&] { return (window = main_window(display, app.pid())).has_value(); }))
        << "no window appeared";
    // The window's own title is empty; the title bar names the product.
    EXPECT_EQ(window->title, "Cellora");

    // Rows arrive once a second: three more come, and never more than one a
    // second (the timer re-arms only after its run).
    const auto log = program.app_dir / LOG_FILE_NAME;
    // The window shows before its first refresh and sample (which draws the
    // tray picture first), so the first row may follow the window a moment later.
    ASSERT_TRUE(poll_until([&] { return log_rows(log) >= 1; })) << "no row was logged";
    const std::size_t first = log_rows(log);
    const auto since = std::chrono::steady_clock::now();
    poll_until([&] { return log_rows(log) >= first + 3; });
    const std::size_t added = log_rows(log) - first;
    const auto whole_seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - since)
            .count();
    EXPECT_GE(added, 3u);
    EXPECT_LE(added, static_cast<std::size_t>(whole_seconds) + 1);
    EXPECT_EQ(read_bytes(log).substr(0, LOG_HEADER.size()), LOG_HEADER);
    EXPECT_NE(read_bytes(log).find(",85.71428571428571,14400,0\r\n"), std::string::npos);

    ASSERT_TRUE(poll_until([&] { return complete_png(shot); })) << "no picture of the window";
    const std::string png = read_bytes(shot);
    // Taken after the size adjustment that follows the chart preload: two
    // pixels short of 620 x 600 at Xvfb's 96 dots per inch.
    const auto be32 = [&png](std::size_t at) {
        return (static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24) |
               (static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16) |
               (static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8) |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 618u);
    EXPECT_EQ(be32(20), 598u);
    std::filesystem::create_directories(CELLORA_SCREENSHOT_DIR);
    std::filesystem::copy_file(shot,
                               std::filesystem::path(CELLORA_SCREENSHOT_DIR) / "e2e_window.png",
                               std::filesystem::copy_options::overwrite_existing);

    ASSERT_TRUE(request_window_close(display, window->id));
    const auto status = app.wait_exit(REACT);
    ASSERT_TRUE(status.has_value()) << "the program did not end on close";
    EXPECT_EQ(*status, 0);
}

// No tray host runs here, so every close request ends the program. The
// welcome's shade and sheet are windows of their own that a window manager's
// close key or a task switcher can reach; such a request is meant for the
// window they cover, not for one half of the greeting.
TEST(WindowEndToEnd, ACloseRequestDuringTheFirstStartEndsTheProgramWhicheverWindowItReaches) {
    enum class Target { FirstShown, Shade, Sheet };
    struct Case {
        const char* name;
        Target target;
    };
    const Case cases[] = {
        {"the first window to show, at once", Target::FirstShown},
        {"the welcome's shade", Target::Shade},
        {"the welcome's sheet", Target::Sheet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Started program;
        ASSERT_TRUE(program.xvfb.running());
        const std::string& display = program.xvfb.display();
        Child app({program.exe()}, program.tmp.path(), program.env());
        ASSERT_TRUE(app.started());

        unsigned long target = 0;
        const auto find_target = [&] {
            const std::vector<ProcessWindow> shown = viewable_windows(display, app.pid());
            if (c.target == Target::FirstShown) {
                if (!shown.empty()) target = shown.front().id;
                return target != 0;
            }
            const auto main = main_window(display, app.pid());
            if (!main) return false;
            for (const ProcessWindow& w : shown) {
                if (!w.utility || w.at.width != main->at.width) continue;
                const bool shade = w.at.height == main->at.height;
                if (shade == (c.target == Target::Shade)) target = w.id;
            }
            return target != 0;
        };
        ASSERT_TRUE(poll_until(find_target)) << "the window to close never showed";

        ASSERT_TRUE(request_window_close(display, target));
        const auto status = app.wait_exit(REACT);
        ASSERT_TRUE(status.has_value()) << "the program did not end on close";
        EXPECT_EQ(*status, 0);
    }
}

} // namespace
} // namespace cellora
