#include "analysis/battery_health.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/chart_geometry.h"

namespace cellora {

namespace {

std::int64_t day_number(LocalDate d) {
    return days_from_civil(d.year, d.month, d.day);
}

bool is_discharge(StateCode s) {
    return s == STATE_ON_BATTERY || s == STATE_HIGH_DRAIN;
}

} // namespace

std::optional<double> health_percent(std::optional<std::int64_t> full_mwh,
                                     std::optional<std::int64_t> design_mwh) {
    // The information tab's arithmetic, so both show the same digits.
    if (!full_mwh || !design_mwh || *full_mwh == 0 || *design_mwh == 0) return std::nullopt;
    return static_cast<double>(*full_mwh) * 100.0 / static_cast<double>(*design_mwh);
}

std::optional<std::int64_t> latest_cycle_count(std::span<const HealthRow> rows) {
    // By date rather than by place in the file: a hand-edited file may hold
    // its rows out of order. Of rows on the same day the later one wins.
    const HealthRow* newest = nullptr;
    for (const HealthRow& r : rows)
        if (r.cycle_count && (!newest || r.date >= newest->date)) newest = &r;
    if (!newest) return std::nullopt;
    return newest->cycle_count;
}

std::optional<double> monthly_health_loss(std::span<const HealthRow> rows, LocalDate today) {
    const std::int64_t last_day = day_number(today);
    const std::int64_t first_day = last_day - LOSS_WINDOW_DAYS + 1;
    // Days counted from the window's first, so the sums stay small and exact.
    double n = 0.0, x_sum = 0.0, y_sum = 0.0;
    std::int64_t x_min = 0, x_max = 0;
    std::vector<std::pair<double, double>> points;
    for (const HealthRow& r : rows) {
        const std::int64_t day = day_number(r.date);
        if (day < first_day || day > last_day) continue;
        const auto health = health_percent(r.full_charged_capacity_mwh, r.designed_capacity_mwh);
        if (!health) continue;
        const std::int64_t x = day - first_day;
        if (points.empty() || x < x_min) x_min = x;
        if (points.empty() || x > x_max) x_max = x;
        points.emplace_back(static_cast<double>(x), *health);
        n += 1.0;
        x_sum += static_cast<double>(x);
        y_sum += *health;
    }
    if (points.empty() || x_max - x_min < MIN_LOSS_SPAN_DAYS) return std::nullopt;
    const double x_mean = x_sum / n, y_mean = y_sum / n;
    double sxy = 0.0, sxx = 0.0;
    for (const auto& [x, y] : points) {
        sxy += (x - x_mean) * (y - y_mean);
        sxx += (x - x_mean) * (x - x_mean);
    }
    return -sxy / sxx * 30.0;
}

std::optional<double> median(std::vector<double> values) {
    return median_of(values);
}

std::optional<double> discharge_speed(const HistorySession& s) {
    if (!is_discharge(s.state_code) || s.duration_seconds < MIN_ENDURANCE_SESSION_SECONDS)
        return std::nullopt;
    return (s.start_percent - s.end_percent) / (static_cast<double>(s.duration_seconds) / 3600.0);
}

std::optional<double> full_charge_hours(std::span<const HistorySession> sessions, LocalTime now) {
    const LocalTime since = add_seconds(now, -ENDURANCE_WINDOW_DAYS * 86400.0);
    std::vector<double> speeds;
    for (const HistorySession& s : sessions) {
        if (s.end_time < since || s.end_time > now) continue;
        if (const auto speed = discharge_speed(s)) speeds.push_back(*speed);
    }
    return hours_for_speed(median(std::move(speeds)));
}

std::optional<double> hours_for_speed(std::optional<double> speed_per_hour) {
    // A session on battery whose charge did not fall (a stuck gauge) lasts
    // forever at its speed: no estimate rather than an endless one.
    if (!speed_per_hour || !(*speed_per_hour > 0.0)) return std::nullopt;
    return 100.0 / *speed_per_hour;
}

} // namespace cellora
