// The real program with a real notification daemon: on a private session
// bus and X server (with_notification_daemon.sh runs dunst there and records
// every notice it shows), unplugging the adapter raises exactly one notice,
// with the power-source title and text, our name and our logo.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/battery_log.h"
#include "core/settings.h"
#include "e2e/child_process.h"
#include "e2e/e2e_support.h"
#include "support/fake_power_supply.h"
#include "support/temp_dir.h"

namespace cellora {
namespace {

using testing::Child;
using testing::log_rows;
using testing::poll_until;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// The recorded notices, one line each.
std::vector<std::string> notices(const std::filesystem::path& record) {
    std::vector<std::string> lines;
    const std::string bytes = read_bytes(record);
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(bytes.substr(start, end - start));
    return lines;
}

TEST(NoticeEndToEnd, UnpluggingTheAdapterRaisesOneDesktopNotice) {
    const char* display = std::getenv("DISPLAY");
    const char* record_env = std::getenv("CELLORA_NOTICE_LOG");
    ASSERT_TRUE(display && record_env) << "run through with_notification_daemon.sh";
    const std::filesystem::path record = record_env;

    TempDir tmp;
    const auto app_dir = tmp / "app";
    std::filesystem::create_directories(app_dir);
    const auto exe = app_dir / "cellora";
    std::filesystem::copy_file(CELLORA_EXE, exe);
    std::filesystem::copy_file(CELLORA_ICON, app_dir / "icon.png");
    // Past the first run, so that nothing but the notice asks for attention.
    write_bytes(app_dir / CONFIG_FILE, R"({"first_run": false})");
    const auto supply = tmp / "ps";
    testing::write_discharging_laptop(supply);
    write_bytes(supply / "AC" / "online", "1\n");
    write_bytes(supply / "BAT0" / "status", "Charging\n");
    const auto log = app_dir / LOG_FILE_NAME;

    Child app({exe.string()}, tmp.path(),
              {std::string("DISPLAY=") + display, "QT_QPA_PLATFORM=xcb",
               "CELLORA_POWER_SUPPLY=" + supply.string()});
    ASSERT_TRUE(app.started());
    // The first reading, on mains, is behind us once a row is logged.
    ASSERT_TRUE(poll_until([&] { return log_rows(log) >= 1; })) << "no row was logged";
    EXPECT_TRUE(notices(record).empty()) << "a notice came before anything changed";

    write_bytes(supply / "AC" / "online", "0\n");
    write_bytes(supply / "BAT0" / "status", "Discharging\n");
    ASSERT_TRUE(poll_until([&] { return !notices(record).empty(); }))
        << "no notice reached the daemon after the adapter was unplugged";
    // Three more readings on battery add nothing.
    const std::size_t rows = log_rows(log);
    ASSERT_TRUE(poll_until([&] { return log_rows(log) >= rows + 3; }));
    ASSERT_TRUE(app.running());

    const std::vector<std::string> expected = {"Cellora\t电源状态变化\t"
                                               "已切换为使用电池，当前电量 85.7%。\t" +
                                               (app_dir / "icon.png").string()};
    EXPECT_EQ(notices(record), expected);
}

} // namespace
} // namespace cellora
