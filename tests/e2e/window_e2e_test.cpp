// The real program in window mode on a private Xvfb display, reading a fake
// power-supply folder: the window appears, the log grows by a row a second,
// the window pictures itself, and a close request ends it with status 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/battery_log.h"
#include "e2e/e2e_support.h"
#include "e2e/x11_close.h"
#include "support/fake_power_supply.h"
#include "support/temp_dir.h"

namespace cellora {
namespace {

using namespace std::chrono_literals;
using testing::log_rows;
using testing::read_bytes;
using testing::request_window_close;
using testing::spawn;
using testing::stop;
using testing::TempDir;
using testing::wait_exit;
using testing::write_bytes;
using testing::write_discharging_laptop;
using testing::Xvfb;

std::string run_output(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe.get())) out += buf;
    return out;
}

TEST(WindowEndToEnd, OpensLogsEverySecondPicturesItselfAndClosesWithStatusZero) {
    TempDir tmp;
    const Xvfb xvfb(tmp.path());
    ASSERT_TRUE(xvfb.running());
    std::filesystem::create_directories(tmp / "app");
    const auto exe = tmp / "app" / "cellora";
    std::filesystem::copy_file(CELLORA_EXE, exe);
    write_discharging_laptop(tmp / "ps");

    const auto shot = tmp / "window.png";
    const pid_t app =
        spawn({exe.string()}, tmp.path(),
              {"DISPLAY=" + xvfb.display(), "QT_QPA_PLATFORM=xcb",
               "CELLORA_POWER_SUPPLY=" + (tmp / "ps").string(),
               "CELLORA_SCREENSHOT=" + shot.string(), "CELLORA_SCREENSHOT_AFTER_MS=2500"});
    ASSERT_GT(app, 0);

    unsigned long window = 0;
    const std::string search =
        "DISPLAY=" + xvfb.display() + " xdotool search --onlyvisible --class cellora 2>/dev/null";
    for (int i = 0; i < 150 && window == 0; ++i) {
        const std::string found = run_output(search);
        if (!found.empty())
            window = std::stoul(found);
        else
            std::this_thread::sleep_for(100ms);
    }
    ASSERT_NE(window, 0u) << "no window appeared";

    // Rows arrive once a second: three more come, and never more than one a
    // second (the timer re-arms only after its run).
    const auto log = tmp / "app" / LOG_FILE_NAME;
    // The window shows before its first refresh and sample (which draws the
    // tray picture first), so the first row may follow the window a moment later.
    for (int i = 0; i < 100 && log_rows(log) == 0; ++i) std::this_thread::sleep_for(100ms);
    const std::size_t first = log_rows(log);
    EXPECT_GE(first, 1u);
    const auto since = std::chrono::steady_clock::now();
    while (log_rows(log) < first + 3 && std::chrono::steady_clock::now() - since < 20s)
        std::this_thread::sleep_for(50ms);
    const std::size_t added = log_rows(log) - first;
    const auto whole_seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - since)
            .count();
    EXPECT_GE(added, 3u);
    EXPECT_LE(added, static_cast<std::size_t>(whole_seconds) + 1);
    EXPECT_EQ(read_bytes(log).substr(0, LOG_HEADER.size()), LOG_HEADER);
    EXPECT_NE(read_bytes(log).find(",85.71428571428571,14400,0\r\n"), std::string::npos);

    for (int i = 0; i < 100 && !std::filesystem::exists(shot); ++i)
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(std::filesystem::exists(shot));
    std::this_thread::sleep_for(200ms); // the save may still be writing
    const std::string png = read_bytes(shot);
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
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

    ASSERT_TRUE(request_window_close(xvfb.display(), window));
    const auto status = wait_exit(app, 10s);
    if (!status) stop(app);
    ASSERT_TRUE(status.has_value()) << "the program did not end on close";
    EXPECT_EQ(*status, 0);
}

} // namespace
} // namespace cellora
