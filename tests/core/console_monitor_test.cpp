/*
 * Tests the console monitor. reading_line formats one reading. monitor_battery loops: it reads
 * through BatteryReader, prints a line, appends a CSV row to the log and writes a daily health row
 * beside it. Between readings it calls a pause callback, which returns true to stop. A TestClock
 * advances 10.3 s per reading, and ListSystem replays queued system readings.
 */
#include "core/console_monitor.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "core/program_paths.h"
#include "support/temp_dir.h"
#include "support/test_clock.h"

namespace cellora {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// The percent is printed five wide with one decimal, so 99.95 becomes 100.0. The charging power
// part, 15250 mW shown as 15.2 W, appears only when power is plugged and the charge rate is
// nonzero.
TEST(ReadingLine, FieldsAndTheChargingPowerPart) {
    DetailedStatus charging;
    charging.charge_rate_mw = 15250;
    DetailedStatus full;
    full.charge_rate_mw = 0;
    const std::pair<PowerStatus, const char*> cases[] = {
        {{100.0, -1, true, std::nullopt}, "T | 电量: 100.0% | 充电中: True | 剩余秒数: -1"},
        {{85.71428571428571, 9840, false, charging},
         "T | 电量:  85.7% | 充电中: False | 剩余秒数: 9840"},
        {{5.0, 0, true, charging},
         "T | 电量:   5.0% | 充电中: True | 剩余秒数: 0 | 充电功率: 15.2 W"},
        {{99.95, 0, true, full}, "T | 电量: 100.0% | 充电中: True | 剩余秒数: 0"},
    };
    for (const auto& [status, line] : cases) EXPECT_EQ(reading_line("T", status), line);
}

// Hands out the queued readings in order and then keeps repeating the last one, because the last
// entry is never popped.
class ListSystem : public platform::SystemBatteryQuery {
public:
    explicit ListSystem(std::deque<std::optional<platform::SystemBatteryInfo>> list)
        : list_(std::move(list)) {}
    std::optional<platform::SystemBatteryInfo> query() override {
        auto next = list_.front();
        if (list_.size() > 1) list_.pop_front();
        return next;
    }

private:
    std::deque<std::optional<platform::SystemBatteryInfo>> list_;
};

class FixedDetail : public platform::DetailedBatterySource {
public:
    explicit FixedDetail(platform::DetailedReading reading) : reading_(reading) {}
    std::optional<platform::DetailedReading> read() override { return reading_; }

private:
    platform::DetailedReading reading_;
};

// Readings of the console monitor are 10 s apart, plus the time a reading takes.
constexpr double MONITOR_STEP_SECONDS = 10.3;

// What one run printed, every pause it asked for, and its exit status, which stays -1 until set.
struct MonitorRun {
    std::string output;
    std::vector<std::chrono::milliseconds> pauses;
    int status = -1;
};

// Runs with no detailed source, starting at 14:03:27.9 with a 10 s interval, and stops once the
// pause callback has been called stop_after_pauses times.
MonitorRun run_monitor(std::deque<std::optional<platform::SystemBatteryInfo>> readings,
                       const std::filesystem::path& log, int stop_after_pauses) {
    BatteryReader reader(std::make_unique<ListSystem>(std::move(readings)), nullptr);
    testing::TestClock clock(from_civil({2024, 5, 1, 14, 3, 27, 900000}), MONITOR_STEP_SECONDS);
    std::ostringstream out;
    MonitorRun run;
    run.status = monitor_battery(
        reader, clock, out,
        [&](std::chrono::milliseconds d) {
            run.pauses.push_back(d);
            // Returning true asks the monitor to stop.
            return static_cast<int>(run.pauses.size()) >= stop_after_pauses;
        },
        10, log);
    run.output = out.str();
    return run;
}

// Times print to the whole second: 14:03:27.9 shows as :27, and 27.9 + 10.3 = 38.2 shows as :38. A
// new log gets a header, and rows end in CRLF with the plug flag as 0 or 1.
TEST(MonitorBattery, LogsEachReadingAndStopsCleanlyOnCtrlC) {
    TempDir dir;
    const auto log = dir / "battery_log.csv";
    const MonitorRun run = run_monitor({platform::SystemBatteryInfo{85.0, 9840, false},
                                        platform::SystemBatteryInfo{84.5, 9700, true}},
                                       log, 2);
    EXPECT_EQ(run.output,
              "开始监控电池，间隔 10 秒，日志文件: " + log.string() +
                  "\n按 Ctrl+C 停止。\n"
                  "2024-05-01T14:03:27 | 电量:  85.0% | 充电中: False | 剩余秒数: 9840\n"
                  "2024-05-01T14:03:38 | 电量:  84.5% | 充电中: True | 剩余秒数: 9700\n"
                  "\n监控已停止。\n");
    EXPECT_EQ(read_bytes(log), "timestamp,percent,secsleft,power_plugged\r\n"
                               "2024-05-01T14:03:27,85.0,9840,0\r\n"
                               "2024-05-01T14:03:38,84.5,9700,1\r\n");
    EXPECT_EQ(run.pauses, std::vector<std::chrono::milliseconds>(2, std::chrono::seconds(10)));
    EXPECT_EQ(run.status, 0);
}

// The second query returns no battery. The error is printed after the first line, and the run ends
// with that row already in the log.
TEST(MonitorBattery, AFailedReadingEndsTheMonitorAfterWhatWasWritten) {
    TempDir dir;
    const auto log = dir / "battery_log.csv";
    const std::string before = std::string(LOG_HEADER) + "2024-01-01T00:00:00,1.0,1,1\r\n";
    write_bytes(log, before); // not empty: no second header
    const MonitorRun run =
        run_monitor({platform::SystemBatteryInfo{50.0, 1, false}, std::nullopt}, log, 99);
    EXPECT_EQ(run.output.substr(run.output.rfind("\n2024")),
              "\n2024-05-01T14:03:27 | 电量:  50.0% | 充电中: False | 剩余秒数: 1\n"
              "发生错误: 无法获取电池信息，可能是台式机或系统不支持。\n");
    EXPECT_EQ(read_bytes(log), before + "2024-05-01T14:03:27,50.0,1,0\r\n");
}

// An unusable folder said "发生错误: [Errno 2] ..." and ended with status 0.
TEST(MonitorBattery, AnUnopenableLogIsTheOnlyLineNamingTheFolderAndTheReasonAndEndsWithOne) {
    TempDir dir;
    const MonitorRun run = run_monitor({platform::SystemBatteryInfo{50.0, 1, false}},
                                       dir / "gone" / "battery_log.csv", 1);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "无法在数据文件夹中写入 battery_log.csv，控制台监控不启动: " +
                              path_to_utf8(dir / "gone") + " (不存在)\n");
    EXPECT_TRUE(run.pauses.empty());
}

// The health file sits beside the log and gets one row per day, carrying that day's first capacity
// reading. 1 May is already present, so only the readings after midnight add a row, and only one.
TEST(MonitorBattery, WritesEachDaysFirstCapacityToTheHealthLogBesideTheLog) {
    TempDir dir;
    // A restart on 1 May: that day is in the file already.
    const std::string before =
        "date,full_charged_capacity_mwh,designed_capacity_mwh,cycle_count\r\n"
        "2024-05-01,45300,50000,311\r\n";
    write_bytes(dir / "battery_health.csv", before);
    platform::DetailedReading detail;
    detail.full_charged_capacity_mwh = 45210;
    detail.designed_capacity_mwh = 50000;
    detail.cycle_count = 312;
    BatteryReader reader(
        std::make_unique<ListSystem>(std::deque<std::optional<platform::SystemBatteryInfo>>{
            platform::SystemBatteryInfo{85.0, 9840, false}}),
        std::make_unique<FixedDetail>(detail));
    testing::TestClock clock(from_civil({2024, 5, 1, 23, 59, 45}), MONITOR_STEP_SECONDS);
    std::ostringstream out;
    int pauses = 0;
    monitor_battery(
        reader, clock, out, [&](std::chrono::milliseconds) { return ++pauses == 4; }, 10,
        dir / "battery_log.csv");
    // 23:59:45, 23:59:55 and 00:00:05, 00:00:16: one row, for 2 May.
    EXPECT_EQ(read_bytes(dir / "battery_health.csv"), before + "2024-05-02,45210,50000,312\r\n");
}

} // namespace
} // namespace cellora
