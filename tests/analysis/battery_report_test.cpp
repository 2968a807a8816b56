/*
 * Checks the battery report end to end on the week-long fixture: the gathered figures against
 * hand-worked ones, the weekly endurance table, the case without a battery, the HTML and JSON
 * output, the format chosen from a file name, and the command that reads the data folder's logs
 * and writes a file. Fixture holds the series, the sessions derived from it and the health rows,
 * and gathers a report at report_now() from a live reading that a test can replace or drop. The
 * battery name carries markup and quotes, so each output's escaping can be checked.
 */
#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "analysis/battery_report_command.h"
#include "analysis/battery_report_data.h"
#include "analysis/battery_report_file.h"
#include "analysis/battery_report_html.h"
#include "analysis/battery_report_json.h"
#include "analysis/battery_report_markup.h"
#include "analysis/history_sessions.h"
#include "battery_report_fixture.h"
#include "core/log_format.h"
#include "support/temp_dir.h"

namespace cellora {
namespace {

using testing::on;
using testing::report_health_rows;
using testing::report_now;
using testing::report_series;

// The full charged capacity matches the newest health row, so the health is 97.9 whether it comes
// from this reading or from the log; 12345 mV shows as "12.345 V" in the HTML.
PowerStatus reading() {
    PowerStatus s;
    s.percent = 75.0;
    s.power_plugged = true;
    s.detail = DetailedStatus{};
    s.detail->full_charged_capacity_mwh = 48950;
    s.detail->designed_capacity_mwh = 50000;
    s.detail->voltage_mv = 12345;
    return s;
}

struct Fixture {
    SampleSeries series = report_series();
    // Members are initialised in declaration order, so series exists when its sessions are
    // derived; changing series afterwards does not recompute them.
    std::vector<HistorySession> sessions = get_history_sessions(series);
    std::vector<HealthRow> rows = report_health_rows();

    BatteryReport report(std::optional<PowerStatus> r = reading()) const {
        return gather_battery_report({series, sessions, rows, r, report_now(), "ACME <b>&\"x\""});
    }
};

// The ASSERT returns only from this helper, so a missing value skips the comparison but lets the
// calling test go on.
void expect_near(std::optional<double> got, double want, const char* what) {
    ASSERT_TRUE(got) << what;
    EXPECT_NEAR(*got, want, 1e-9) << what;
}

// The figures of the fixture, worked by hand:
// - health 48950 / 50000 = 97.9 %, the cycle count the log's newest, 120;
// - the health falls 0.1 points a day: a monthly loss of 3.0;
// - the weeks' first rows: 04-10, 04-17, 04-24 and 04-29 (05-01 shares its week);
// - use on battery: 04-29 90 → 60 (the lone sample two hours before is a
//   gap), 04-30 100 → 80, the step 80 → 79.5 into high drain, 79.5 → 64.5, and
//   05-01 80 → 70; in mWh at the full charge of each day's newest row;
// - sessions of the last 30 days at 25, 15, 20, 30 and 10 points an hour:
//   median 20, a full charge lasts 5 h.
TEST(BatteryReport, FiguresOfTheFixtureMatchTheHandWorkedOnes) {
    const BatteryReport r = Fixture{}.report();
    EXPECT_TRUE(r.battery_detected);
    expect_near(r.health_percent, 97.9, "health");
    EXPECT_EQ(r.cycle_count, 120);
    EXPECT_EQ(r.voltage_mv, 12345);
    // With a live reading the capacities come from it, not from the log.
    EXPECT_FALSE(r.capacities_from_log);
    expect_near(r.monthly_loss, 3.0, "monthly loss");

    // Each of the five rows is a day; 04-29 and 05-01 share the week that starts on 04-28, so
    // there are four weeks.
    ASSERT_EQ(r.health_days.size(), 5u);
    ASSERT_EQ(r.health_weeks.size(), 4u);
    const LocalDate firsts[] = {{2025, 4, 10}, {2025, 4, 17}, {2025, 4, 24}, {2025, 4, 29}};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(r.health_weeks[i].date, firsts[i]);

    struct Day {
        LocalDate date;
        double points;
        double mwh;
    };
    // The seven days end today. Energy is points times one percent of the newest full capacity on
    // or before that day: 30 × 490.5 = 14715 on 04-29, 35.5 (20 + 0.5 + 15) × 490.5 = 17412.75 on
    // 04-30, and 10 × 489.5 = 4895 on 05-01.
    const Day days[] = {
        {{2025, 4, 25}, 0.0, 0.0},      {{2025, 4, 26}, 0.0, 0.0},
        {{2025, 4, 27}, 0.0, 0.0},      {{2025, 4, 28}, 0.0, 0.0},
        {{2025, 4, 29}, 30.0, 14715.0}, {{2025, 4, 30}, 35.5, 17412.75},
        {{2025, 5, 1}, 10.0, 4895.0},
    };
    ASSERT_EQ(r.days.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(r.days[i].date, days[i].date) << i;
        EXPECT_NEAR(r.days[i].percent_points, days[i].points, 1e-9) << i;
        expect_near(r.days[i].energy_mwh, days[i].mwh, "energy");
    }

    // The finished sessions of those days, the lone sample's among them, with
    // the session list's texts; the charge still running at the end is not.
    ASSERT_EQ(r.sessions.size(), 7u);
    // Newest first: session 0 is today's hour on battery, shown without a date, while earlier
    // days' ranges carry theirs, as session 2 shows.
    EXPECT_EQ(r.sessions[0].texts.time_range, "10:00 - 11:00");
    EXPECT_EQ(r.sessions[2].texts.percent_text, "79.5% → 64.5%");
    EXPECT_EQ(r.sessions[2].texts.state_word, "高耗电");
    // 7.34 Wh in half an hour is 14.685 W, shown with one decimal.
    EXPECT_EQ(r.sessions[2].texts.rate_text, "14.7 W"); // 15 % of 48.95 Wh in half an hour
    EXPECT_EQ(r.sessions[2].texts.time_range, "04-30 09:01 - 09:31");

    expect_near(r.full_charge_hours, 5.0, "full charge");
}

// This week (from 04-28): speeds 15, 20, 30 and 10, median 17.5; powers at
// the day's capacity 7.3575, 9.81, 14.715 and 4.895 W, median 8.58375; a full
// charge 100 / 17.5 h, new 50000 / 48950 times that. The week of 04-07: the
// one session at 25 an hour, 12.5 W, 4 h, new 4 h (health 100 then).
TEST(BatteryReport, WeeklyEnduranceOfTheLastEightWeeks) {
    const BatteryReport r = Fixture{}.report();
    // Eight Monday-based weeks end with the current one: 04-28 back seven weeks is 03-10, so 04-07
    // is index 4.
    ASSERT_EQ(r.weeks.size(), 8u);
    EXPECT_EQ(r.weeks.front().week_start, (LocalDate{2025, 3, 10}));
    const WeekEndurance& now = r.weeks[7];
    EXPECT_EQ(now.week_start, (LocalDate{2025, 4, 28}));
    EXPECT_EQ(now.sessions, 4);
    expect_near(now.median_speed, 17.5, "speed");
    // Powers are speed times one percent of the day's capacity, e.g. 15 × 490.5 mWh = 7.3575 W;
    // sorted 4.895, 7.3575, 9.81, 14.715, the middle two give 8.58375.
    expect_near(now.median_power_w, 8.58375, "power");
    expect_near(now.full_charge_hours, 100.0 / 17.5, "hours");
    expect_near(now.new_battery_hours, 100.0 / 17.5 * 50000.0 / 48950.0, "new");
    const WeekEndurance& april = r.weeks[4];
    EXPECT_EQ(april.week_start, (LocalDate{2025, 4, 7}));
    EXPECT_EQ(april.sessions, 1);
    expect_near(april.median_power_w, 12.5, "power");
    expect_near(april.full_charge_hours, 4.0, "hours");
    expect_near(april.new_battery_hours, 4.0, "new");
    // Weeks without sessions have a count of 0 and no speed or hours, rather than zeros.
    for (const std::size_t k : {0u, 1u, 2u, 3u, 5u, 6u}) {
        EXPECT_EQ(r.weeks[k].sessions, 0) << k;
        EXPECT_FALSE(r.weeks[k].median_speed) << k;
        EXPECT_FALSE(r.weeks[k].full_charge_hours) << k;
    }
}

TEST(BatteryReport, WithoutABatteryTheFilesSpeakAndTheLiveValuesSaySo) {
    // Without a reading the capacities fall back to the newest log row, 05-01, and the HTML names
    // that row's date and the no-battery text.
    const BatteryReport r = Fixture{}.report(std::nullopt);
    EXPECT_FALSE(r.battery_detected);
    EXPECT_EQ(r.capacities.full_mwh, 48950);
    EXPECT_EQ(r.capacities_from_log, (LocalDate{2025, 5, 1}));
    expect_near(r.health_percent, 97.9, "health");
    const std::string html = battery_report_html(r);
    EXPECT_NE(html.find(REPORT_NO_BATTERY), std::string::npos);
    EXPECT_NE(html.find("健康记录 2025-05-01"), std::string::npos);
    EXPECT_NE(battery_report_html(Fixture{}.report()).find("12.345 V"), std::string::npos);
}

TEST(BatteryReport, HtmlIsSelfContainedAndEscapesEveryText) {
    const std::string html = battery_report_html(Fixture{}.report());
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"zh-CN\">", 0), 0u);
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    // None of these may appear: no scripts or outside references, and the raw "<b>" from the name
    // must come out escaped.
    for (const char* absent : {"<script", "src=", "href=", "url(", "@import", "<b>"})
        EXPECT_EQ(html.find(absent), std::string::npos) << absent;
    EXPECT_NE(html.find("ACME &lt;b&gt;&amp;&quot;x&quot;"), std::string::npos);
    EXPECT_NE(html.find("@page { size: A4"), std::string::npos);
    // The sections in their order, each with its chart or figures.
    std::size_t at = 0;
    // Each search starts where the one before matched, so the parts must appear in this order and
    // the two "<svg" entries need two charts. 100 / 17.5 h is 5 h 42.9 min and the new battery's
    // 5.838 h is 5 h 50.3 min, both cut.
    for (const char* part : {"电池信息", "容量历史", "每月损耗: <strong>3.0%", "<svg", "近期使用",
                             "<svg", "79.5% → 64.5%", "续航估计",
                             "满电续航（近 30 天）: <strong>5小时0分", "5小时42分", "5小时50分"}) {
        const std::size_t next = html.find(part, at);
        ASSERT_NE(next, std::string::npos) << part;
        at = next;
    }
    // The apostrophe becomes &#39;, the control byte \x01 is dropped and the tab is kept.
    EXPECT_EQ(escape_html("a<&>\"'\x01\tb"), "a&lt;&amp;&gt;&quot;&#39;\tb");
}

TEST(BatteryReport, ACapacityChartNeedsTwoDays) {
    Fixture f;
    // A single row leaves one health day: a message instead of a line chart.
    f.rows.resize(1);
    const std::string html = battery_report_html(f.report());
    EXPECT_NE(html.find("健康记录不足两天"), std::string::npos);
    EXPECT_EQ(html.find("<polyline"), std::string::npos);
}

TEST(BatteryReport, JsonHoldsTheSameNumbersWithOffsetTimes) {
    // Every time gets +8 hours, which appears as "+08:00" in each timestamp.
    const auto plus_eight = [](LocalTime) { return 8 * 3600; };
    const auto j = nlohmann::json::parse(battery_report_json(Fixture{}.report(), plus_eight));
    EXPECT_EQ(j["generated_at"], "2025-05-01T12:00:00+08:00");
    EXPECT_EQ(j["battery"]["detected"], true);
    // JSON keeps the name as it is, with no HTML escaping.
    EXPECT_EQ(j["battery"]["name"], "ACME <b>&\"x\"");
    EXPECT_EQ(j["battery"]["cycle_count"], 120);
    EXPECT_NEAR(j["battery"]["health_percent"].get<double>(), 97.9, 1e-9);
    EXPECT_NEAR(j["capacity_history"]["monthly_loss_percent"].get<double>(), 3.0, 1e-9);
    EXPECT_EQ(j["capacity_history"]["days"].size(), 5u);
    EXPECT_EQ(j["capacity_history"]["weeks"][3]["date"], "2025-04-29");
    // Week 3's first row, 04-29, has no cycle count, so the field is null rather than left out.
    EXPECT_TRUE(j["capacity_history"]["weeks"][3]["cycle_count"].is_null());
    EXPECT_NEAR(j["recent_use"]["days"][5]["energy_mwh"].get<double>(), 17412.75, 1e-9);
    EXPECT_EQ(j["recent_use"]["sessions"][2]["state"], "high_drain");
    EXPECT_EQ(j["recent_use"]["sessions"][2]["start"], "2025-04-30T09:01:00+08:00");
    EXPECT_NEAR(j["endurance"]["full_charge_hours"].get<double>(), 5.0, 1e-9);
    EXPECT_NEAR(j["endurance"]["weeks"][7]["median_power_w"].get<double>(), 8.58375, 1e-9);
    EXPECT_TRUE(j["endurance"]["weeks"][0]["median_speed_percent_per_hour"].is_null());

    EXPECT_EQ(format_iso_with_offset(on(1, 2, 3), -(3 * 3600 + 30 * 60)),
              "2025-01-02T03:00:00-03:30");
    EXPECT_EQ(format_iso_with_offset(on(1, 2, 3), 0), "2025-01-02T03:00:00+00:00");
}

TEST(BatteryReport, TheFileNameChoosesTheFormat) {
    // Only the last extension counts, in any case; anything other than .json becomes HTML.
    const std::pair<const char*, ReportFormat> cases[] = {
        {"r.json", ReportFormat::Json}, {"R.JSON", ReportFormat::Json},
        {"r.html", ReportFormat::Html}, {"r.json.txt", ReportFormat::Html},
        {"json", ReportFormat::Html},   {"r", ReportFormat::Html},
    };
    for (const auto& [name, format] : cases) EXPECT_EQ(report_format_for(name), format) << name;
}

// The command from the data folder's files, as `cellora --report` runs it.
TEST(BatteryReport, CommandWritesFromTheFilesAndLeavesNothingWhenItCannot) {
    cellora::testing::TempDir dir;
    // Log rows carry only whether the sample was charging, so high drain reads back as plain
    // battery use and 04-30's two discharges merge into one session.
    std::string log(LOG_HEADER);
    const SampleSeries series = report_series();
    for (std::size_t i = 0; i < series.size(); ++i)
        log += format_log_row(series.time(i), series.percent(i), -1,
                              series.state(i) == STATE_CHARGING);
    cellora::testing::write_bytes(dir.path() / LOG_FILE_NAME, log);
    std::string health = std::string(HEALTH_LOG_HEADER) + "\r\n";
    for (const HealthRow& h : report_health_rows()) health += format_health_row(h);
    cellora::testing::write_bytes(dir.path() / HEALTH_LOG_FILE, health);

    const auto file = dir.path() / "out" / "report.json";
    std::filesystem::create_directory(dir.path() / "out");
    std::ostringstream out, err;
    // With no reading the report is built from the two files alone, so detected is false and the
    // name is null.
    EXPECT_EQ(run_report_command(file, dir.path(), std::nullopt, report_now(), out, err), 0);
    EXPECT_EQ(out.str(), "报告已保存: " + file.string() + "\n");
    EXPECT_EQ(err.str(), "");
    const auto j = nlohmann::json::parse(cellora::testing::read_bytes(file));
    EXPECT_EQ(j["battery"]["detected"], false);
    EXPECT_NEAR(j["capacity_history"]["monthly_loss_percent"].get<double>(), 3.0, 1e-9);
    // The log holds no high drain: 04-30 is one session, 100 → 64.5 in 91
    // minutes, whose 23.41 points an hour and 15 are the middle two of four.
    EXPECT_NEAR(j["endurance"]["full_charge_hours"].get<double>(),
                100.0 / ((15.0 + 35.5 / (91.0 / 60.0)) / 2.0), 1e-9);
    EXPECT_TRUE(j["battery"]["name"].is_null());

    // With a battery, the name its reading carries heads the report.
    PowerStatus named = reading();
    named.detail->battery_name = "Cellora Sim SIM-50";
    const auto html_file = dir.path() / "named.html";
    std::ostringstream out1, err1;
    ASSERT_EQ(run_report_command(html_file, dir.path(), named, report_now(), out1, err1), 0);
    EXPECT_NE(cellora::testing::read_bytes(html_file).find(
                  "<tr><th>电池</th><td>Cellora Sim SIM-50</td></tr>"),
              std::string::npos);

    std::ostringstream out2, err2;
    // The target lies under a regular file, so writing fails: exit code 1, nothing on out, and the
    // error line carries a reason after its prefix.
    const auto blocked = dir.path() / LOG_FILE_NAME / "report.html"; // under a file
    EXPECT_EQ(run_report_command(blocked, dir.path(), std::nullopt, report_now(), out2, err2), 1);
    EXPECT_EQ(out2.str(), "");
    EXPECT_EQ(err2.str().rfind("无法写入报告: ", 0), 0u) << err2.str();
    EXPECT_GT(err2.str().size(), std::string("无法写入报告: \n").size());
    std::ostringstream out3, err3;
    // An empty path is refused with its own message.
    EXPECT_EQ(run_report_command({}, dir.path(), std::nullopt, report_now(), out3, err3), 1);
    EXPECT_EQ(err3.str(), "无法写入报告: 没有给出文件名\n");
    // The out folder holds only report.json: the successful run left no other file beside it.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path() / "out"))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

} // namespace
} // namespace cellora
