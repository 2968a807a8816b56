// The real program with a real notification daemon: on a private session
// bus and X server (with_notification_daemon.sh runs dunst there and records
// every notice it shows), a change of the fake battery raises exactly one
// notice, with its title and text, our name and our logo.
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

using testing::change_supply;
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

// A copy of the program with its logo in a folder of its own, past the first
// run so that nothing but a notice asks for attention, on a fake laptop.
class NoticeEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display_env = std::getenv("DISPLAY");
        const char* record_env = std::getenv("CELLORA_NOTICE_LOG");
        ASSERT_TRUE(display_env && record_env) << "run through with_notification_daemon.sh";
        display = display_env;
        record = record_env;
        // The tests share the daemon: each sees only the notices after its start.
        seen_before = notices(record).size();
        std::filesystem::create_directories(app_dir);
        testing::place_program(exe);
        std::filesystem::copy_file(CELLORA_ICON, app_dir / "icon.png");
        write_bytes(app_dir / CONFIG_FILE, R"({"first_run": false})");
        testing::write_discharging_laptop(supply);
    }

    Child start() {
        return Child({exe.string()}, tmp.path(),
                     {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                      "CELLORA_POWER_SUPPLY=" + supply.string()});
    }

    // The notices since this test began.
    std::vector<std::string> new_notices() const {
        const std::vector<std::string> all = notices(record);
        return {all.begin() + static_cast<std::ptrdiff_t>(seen_before), all.end()};
    }

    // One notice as the recorder writes it. The notice carries the tray
    // picture of its charge as image data, which the daemon shows in place
    // of any icon file: it names no path, not even the logo's beside the
    // program.
    std::string notice(const std::string& title, const std::string& message) const {
        return "Cellora\t" + title + "\t" + message + "\t";
    }

    // Waits for the first notice, then for three more readings, which must
    // add none.
    void expect_one_notice(Child& app, const std::string& title, const std::string& message) {
        ASSERT_TRUE(poll_until([&] { return !new_notices().empty(); }))
            << "no notice reached the daemon";
        const std::size_t rows = log_rows(log);
        ASSERT_TRUE(poll_until([&] { return log_rows(log) >= rows + 3; }));
        ASSERT_TRUE(app.running());
        EXPECT_EQ(new_notices(), std::vector<std::string>{notice(title, message)});
    }

    std::string display;
    std::filesystem::path record;
    std::size_t seen_before = 0;
    TempDir tmp;
    std::filesystem::path app_dir = tmp / "app";
    std::filesystem::path exe = app_dir / "cellora";
    std::filesystem::path supply = tmp / "ps";
    std::filesystem::path battery = supply / "BAT0";
    std::filesystem::path log = app_dir / LOG_FILE_NAME;
};

TEST_F(NoticeEndToEnd, UnpluggingTheAdapterRaisesOneDesktopNotice) {
    write_bytes(supply / "AC" / "online", "1\n");
    write_bytes(battery / "status", "Charging\n");
    Child app = start();
    ASSERT_TRUE(app.started());
    // The first reading, on mains, is behind us once a row is logged.
    ASSERT_TRUE(poll_until([&] { return log_rows(log) >= 1; })) << "no row was logged";
    EXPECT_TRUE(new_notices().empty()) << "a notice came before anything changed";

    change_supply(supply / "AC", "online", "0");
    change_supply(battery, "status", "Discharging");
    expect_one_notice(app, "电源状态变化", "已切换为使用电池，当前电量 85.7%。");
}

TEST_F(NoticeEndToEnd, ABatteryDrainedBelowTwentyPercentRaisesOneLowBatteryNotice) {
    // 21.0 % of 35 Wh, on battery, with the reminder at its default level.
    write_bytes(battery / "capacity", "21\n");
    write_bytes(battery / "energy_now", "7350000\n");
    Child app = start();
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(poll_until([&] { return log_rows(log) >= 1; })) << "no row was logged";
    EXPECT_TRUE(new_notices().empty()) << "a notice came above the level";

    // Through the level to 19.9 %, then on down to 19.8 %.
    change_supply(battery, "capacity", "20");
    change_supply(battery, "energy_now", "6965000");
    ASSERT_TRUE(poll_until([&] { return !new_notices().empty(); }))
        << "no notice reached the daemon";
    change_supply(battery, "energy_now", "6930000");
    expect_one_notice(app, "电量低", "当前电量 19.9%，请及时接通电源。");
}

} // namespace
} // namespace cellora
