#pragma once
// The long view of the battery: how fast it wears and how long a full charge
// lasts, from the health log and the finished sessions. Values only; the
// health tab and the battery report show them.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/history_sessions.h"
#include "core/health_log.h"
#include "core/local_time.h"

namespace cellora {

// Rows that span fewer days than this give no monthly loss.
inline constexpr int MIN_LOSS_SPAN_DAYS = 14;
// The loss is fitted over the rows of this many days back from today.
inline constexpr int LOSS_WINDOW_DAYS = 90;
// Sessions of this many days back count for the full-charge endurance...
inline constexpr int ENDURANCE_WINDOW_DAYS = 30;
// ...when they lasted at least this long.
inline constexpr std::int64_t MIN_ENDURANCE_SESSION_SECONDS = 600;

// "当前健康度": full ÷ design × 100, as the information tab shows it; null
// when either is missing or 0.
std::optional<double> health_percent(std::optional<std::int64_t> full_mwh,
                                     std::optional<std::int64_t> design_mwh);

// "循环次数": the cycle count of the newest row that has one.
std::optional<std::int64_t> latest_cycle_count(std::span<const HealthRow> rows);

// "每月损耗": minus the least-squares slope of the health (points) against the
// day over the rows of the last LOSS_WINDOW_DAYS up to `today`, times 30, so a
// wearing battery gives a positive loss and a recalibration's gain a negative
// one. Null until those rows span MIN_LOSS_SPAN_DAYS.
std::optional<double> monthly_health_loss(std::span<const HealthRow> rows, LocalDate today);

// "满电续航" in hours: 100 ÷ the median speed (points per hour) of the finished
// discharge sessions (on battery and high drain) that ended within the last
// ENDURANCE_WINDOW_DAYS before `now` and lasted MIN_ENDURANCE_SESSION_SECONDS
// or more. Null when there is none.
std::optional<double> full_charge_hours(std::span<const HistorySession> sessions, LocalTime now);

// The pieces of the endurance, shared with the report's weekly figures.
// The median (the mean of the middle two of an even count); null for none.
std::optional<double> median(std::vector<double> values);
// Points per hour a session drew, when it is a discharge session (on battery
// or high drain) of MIN_ENDURANCE_SESSION_SECONDS or more; else null.
std::optional<double> discharge_speed(const HistorySession& session);
// 100 ÷ the speed: the hours a full charge lasts; null unless the speed is
// above 0.
std::optional<double> hours_for_speed(std::optional<double> speed_per_hour);

} // namespace cellora
