#pragma once
// The report's figures by day and by week: the health log's first row of each
// week, the charge drawn on battery on each of the last days, and how long a
// full charge lasted in each of the last weeks.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/history_sessions.h"
#include "analysis/sample_series.h"
#include "core/health_log.h"

namespace cellora {

inline constexpr int REPORT_USE_DAYS = 7;
inline constexpr int REPORT_ENDURANCE_WEEKS = 8;
// Two samples on battery further apart than this have a gap between them (a
// pause, a sleep, mains in between) whose charge is not counted as drawn.
inline constexpr double USE_MAX_SPACING_SECONDS = 600.0;

std::int64_t day_number(LocalDate d);
LocalDate date_from_day_number(std::int64_t day);
// The Monday that starts the week of `d`.
LocalDate week_start(LocalDate d);

struct Capacities {
    std::optional<std::int64_t> full_mwh;
    std::optional<std::int64_t> design_mwh;
};
// The capacities of the newest health row on or before `day` that has a
// full-charge capacity; `fallback` (the latest reading's) when none has.
Capacities capacities_on(std::span<const HealthRow> rows, LocalDate day, Capacities fallback);

// The first row of each week (weeks start on Monday), oldest week first.
std::vector<HealthRow> first_rows_of_weeks(std::span<const HealthRow> rows);

struct DayUse {
    LocalDate date;
    double percent_points = 0.0;      // net fall of the charge while on battery
    std::optional<double> energy_mwh; // those points of the day's full charge
};
// The REPORT_USE_DAYS days up to `today`, oldest first. A step between two
// samples on battery (or high drain) at most USE_MAX_SPACING_SECONDS apart
// counts for the day of its later sample.
std::vector<DayUse> daily_battery_use(const SampleSeries& series, std::span<const HealthRow> rows,
                                      Capacities fallback, LocalDate today);

struct WeekEndurance {
    LocalDate week_start;
    int sessions = 0;                     // the discharge sessions that count (see discharge_speed)
    std::optional<double> median_speed;   // points per hour
    std::optional<double> median_power_w; // where the full-charge capacity is known
    std::optional<double> full_charge_hours; // 100 ÷ the median speed
    std::optional<double> new_battery_hours; // that × design ÷ full
};
// The REPORT_ENDURANCE_WEEKS weeks up to the one of `today`, oldest first; a
// session counts for the week it ended in, at the capacities of its day.
std::vector<WeekEndurance> weekly_endurance(std::span<const HistorySession> sessions,
                                            std::span<const HealthRow> rows, Capacities fallback,
                                            LocalDate today);

} // namespace cellora
