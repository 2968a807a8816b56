#pragma once
// Everything the battery report shows, gathered once; the HTML and the JSON
// writers only lay it out.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/battery_report_usage.h"
#include "analysis/history_sessions.h"
#include "analysis/sample_series.h"
#include "analysis/session_card.h"
#include "core/battery_status.h"
#include "core/health_log.h"
#include "core/local_time.h"

namespace cellora {

// Stands where the live values would be when no battery answered.
inline constexpr const char* REPORT_NO_BATTERY = "未检测到电池";

// What the report is made from: the history as the window holds it (or as
// the log loads it), the health log, and the latest reading (none without a
// battery).
struct BatteryReportInputs {
    const SampleSeries& series;
    std::span<const HistorySession> sessions; // newest first, as get_history_sessions cuts them
    std::span<const HealthRow> health_rows;
    std::optional<PowerStatus> reading;
    LocalTime now;
    std::optional<std::string> battery_name; // maker and model, where the platform gives them
};

// The battery's name the report shows for a reading (none without a battery).
inline std::optional<std::string> battery_name_of(const std::optional<PowerStatus>& reading) {
    return reading ? reading->battery_name() : std::nullopt;
}

struct ReportSession {
    HistorySession session;
    SessionCardTexts texts; // the session list's own
};

struct BatteryReport {
    LocalTime generated_at;
    std::string program_version;

    // "电池信息"
    bool battery_detected = false;
    std::optional<std::string> battery_name;
    std::optional<double> percent;
    std::optional<bool> power_plugged;
    std::optional<std::int64_t> voltage_mv;
    // The reading's capacities; without a battery, the newest health row's.
    Capacities capacities;
    std::optional<LocalDate> capacities_from_log; // the row's day when taken from the log
    std::optional<double> health_percent;
    std::optional<std::int64_t> cycle_count;

    // "容量历史"
    std::vector<HealthRow> health_days; // every row, oldest first
    std::vector<HealthRow> health_weeks;
    std::optional<double> monthly_loss;

    // "近期使用"
    std::vector<DayUse> days;
    std::vector<ReportSession> sessions; // finished, of those days, newest first

    // "续航估计"
    std::optional<double> full_charge_hours;
    std::vector<WeekEndurance> weeks;
};

BatteryReport gather_battery_report(const BatteryReportInputs& in);

} // namespace cellora
