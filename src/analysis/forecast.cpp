/*
 * Estimates when the battery runs empty, or when charging ends, from one status reading and the
 * recent plot points. Rates in percent per hour come from the hardware figures, a least-squares
 * fit over the newest discharge points, the slope across all discharge points, and the caller's
 * rate. choose_end_time keeps the first usable rate; build_curve and the line builders read that
 * choice from the shared Forecast, so they run after it.
 */
#include "analysis/forecast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

namespace cellora {

namespace {

constexpr std::int64_t US_PER_MINUTE = 60 * US_PER_SECOND;
constexpr std::int64_t US_PER_HOUR = 60 * US_PER_MINUTE;

bool is_discharge(StateCode s) {
    return s == STATE_ON_BATTERY || s == STATE_HIGH_DRAIN;
}

LocalTime add_hours(LocalTime t, double hours) {
    return add_seconds(t, hours * 3600.0);
}

double hours_between(LocalTime a, LocalTime b) {
    return seconds_between(a, b) / 3600.0;
}

void hardware_estimate(const PowerStatus& reading, LocalTime now, Forecast& f) {
    const auto remaining = reading.remaining_capacity_mwh();
    const auto discharge = reading.discharge_rate_mw();
    // mWh over mW gives hours: 30000 mWh at 10000 mW is 3 h, and a reading at 60 % then falls at
    // -20 % per hour, reaching 0 exactly at the end time.
    if (remaining && *remaining != 0 && discharge && *discharge > 0) {
        const double hours_left = static_cast<double>(*remaining) / static_cast<double>(*discharge);
        if (hours_left > 0.0 && hours_left <= MAX_PREDICT_HOURS) {
            f.hardware_end_time = add_hours(now, hours_left);
            f.hardware_rate = -reading.percent / hours_left;
            return;
        }
    }
    // The system's seconds-left figure is the fallback when the capacity or the drain is not
    // reported.
    if (reading.secsleft > 0) {
        const double hours_left = static_cast<double>(reading.secsleft) / 3600.0;
        if (hours_left <= MAX_PREDICT_HOURS) {
            f.hardware_end_time = add_seconds(now, static_cast<double>(reading.secsleft));
            f.hardware_rate = -reading.percent / hours_left;
        }
    }
}

// Least-squares slope over the newest discharge points.
std::optional<double> regression_rate(const PlotPoints& plot) {
    std::vector<std::size_t> picked;
    picked.reserve(REGRESSION_POINTS);
    // Walks back from the newest point collecting at most REGRESSION_POINTS discharge indices,
    // then reverses them into time order.
    for (std::size_t i = plot.size(); i-- > 0 && picked.size() < REGRESSION_POINTS;)
        if (is_discharge(plot.states[i])) picked.push_back(i);
    if (picked.size() < 3) return std::nullopt;
    std::reverse(picked.begin(), picked.end());
    const LocalTime origin = plot.times[picked.front()];
    std::vector<double> xs;
    xs.reserve(picked.size());
    double x_sum = 0.0, y_sum = 0.0;
    double x_min = 0.0, x_max = 0.0;
    for (const std::size_t i : picked) {
        const double x = hours_between(origin, plot.times[i]);
        xs.push_back(x);
        x_sum += x;
        y_sum += plot.percents[i];
        x_min = std::min(x_min, x);
        x_max = std::max(x_max, x);
    }
    // If all picked points share one time, sxx would be zero; the negated test also turns away a
    // NaN spread.
    if (!(x_max - x_min > 0.0)) return std::nullopt;
    const double n = static_cast<double>(picked.size());
    const double x_mean = x_sum / n, y_mean = y_sum / n;
    double sxy = 0.0, sxx = 0.0;
    for (std::size_t k = 0; k < picked.size(); ++k) {
        const double dx = xs[k] - x_mean;
        sxy += dx * (plot.percents[picked[k]] - y_mean);
        sxx += dx * dx;
    }
    // The slope is in percent per hour, negative while the charge falls.
    return sxy / sxx;
}

// Slope from the first to the last discharge point of the whole view;
// charging in between is not taken out.
std::optional<double> average_rate(const PlotPoints& plot) {
    std::size_t first = plot.size(), last = plot.size();
    for (std::size_t i = 0; i < plot.size(); ++i)
        if (is_discharge(plot.states[i])) {
            first = i;
            break;
        }
    for (std::size_t i = plot.size(); i-- > 0;)
        if (is_discharge(plot.states[i])) {
            last = i;
            break;
        }
    // Needs two different discharge points at increasing times; the rate is the plain difference
    // over the hours between them.
    if (first == plot.size() || last <= first) return std::nullopt;
    const double hours = hours_between(plot.times[first], plot.times[last]);
    if (!(hours > 0.0)) return std::nullopt;
    return (plot.percents[last] - plot.percents[first]) / hours;
}

std::optional<double> first_negative(std::initializer_list<std::optional<double>> rates) {
    // A missing or non-negative rate says nothing about draining and is passed over.
    for (const auto& r : rates)
        if (r && *r < 0.0) return r;
    return std::nullopt;
}

void choose_end_time(const PowerStatus& reading, LocalTime now, std::optional<double> rate_now,
                     Forecast& f) {
    // A hardware rate always wins, together with the end time computed alongside it.
    if (f.hardware_rate) {
        f.effective_rate = f.hardware_rate;
        f.predicted_end_time = f.hardware_end_time;
        return;
    }
    f.effective_rate =
        first_negative({f.regression_rate_per_hour, f.avg_total_rate_per_hour, rate_now});
    if (!f.effective_rate) return;
    // 50 % at -10 % per hour gives 5 hours. An end past MAX_PREDICT_HOURS leaves
    // predicted_end_time unset while effective_rate stays set.
    const double hours_to_zero = reading.percent / -*f.effective_rate;
    if (hours_to_zero > 0.0 && hours_to_zero <= MAX_PREDICT_HOURS)
        f.predicted_end_time = add_hours(now, hours_to_zero);
}

void build_curve(const PowerStatus& reading, LocalTime now, Forecast& f) {
    // Runs only when predicted_end_time is set, and both branches of choose_end_time set it only
    // together with effective_rate.
    const double h = hours_between(now, *f.predicted_end_time);
    const double rate = *f.effective_rate;
    f.pred_times.reserve(FORECAST_CURVE_POINTS);
    f.pred_percents.reserve(FORECAST_CURVE_POINTS);
    const double steps = static_cast<double>(FORECAST_CURVE_POINTS - 1);
    for (std::size_t i = 0; i < FORECAST_CURVE_POINTS; ++i) {
        const double t = static_cast<double>(i) / steps;
        f.pred_times.push_back(add_hours(now, t * h));
        // Points are evenly spaced in time from now to the end; the percent is clamped at 0 in
        // case rounding carries it below.
        f.pred_percents.push_back(std::max(0.0, reading.percent + rate * t * h));
    }
}

std::string depletion_line(LocalTime now, const Forecast& f) {
    // The remaining time is split by integer division: 9,300,000,000 µs is 2 hours and 35 minutes.
    const std::int64_t remaining_us = f.predicted_end_time->us - now.us;
    if (remaining_us <= 0) return "预计耗尽时间: 即将耗尽";
    const CivilTime end = to_civil(*f.predicted_end_time);
    return fmt::format("预计耗尽时间: {:02}-{:02} {:02}:{:02} | 剩余: {}小时{}分 | "
                       "平均耗电速度: {:.1f}%/小时",
                       end.month, end.day, end.hour, end.minute, remaining_us / US_PER_HOUR,
                       remaining_us % US_PER_HOUR / US_PER_MINUTE, std::abs(*f.effective_rate));
}

std::string charging_line(const PowerStatus& reading, LocalTime now, Forecast& f) {
    std::vector<std::string> parts;
    const auto remaining = reading.remaining_capacity_mwh();
    const auto full = reading.full_charged_capacity_mwh();
    const auto charge = reading.charge_rate_mw();
    if (remaining && full && charge && *charge > 0) {
        const double hours_to_full =
            static_cast<double>(*full - *remaining) / static_cast<double>(*charge);
        if (hours_to_full > 0.0) {
            f.predicted_full_time = add_hours(now, hours_to_full);
            parts.push_back("预计充满: " + format_hours_minutes(hours_to_full));
        }
    } else {
        parts.emplace_back(reading.percent >= 100.0 ? "电池已充满" : "正在充电");
    }
    // Only the rates drawn from the history say how long a full charge lasts.
    if (const auto reference =
            first_negative({f.regression_rate_per_hour, f.avg_total_rate_per_hour}))
        parts.push_back("满电续航约: " + format_hours_minutes(100.0 / std::abs(*reference)));
    // Reached only when capacities are reported but hours_to_full is not positive, and no history
    // rate is negative.
    if (parts.empty()) return "数据不足，移除电源后将自动计算";
    std::string line = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) line += FORECAST_PART_SEPARATOR + parts[i];
    return line;
}

} // namespace

Forecast forecast_runtime(const PowerStatus& reading, LocalTime now,
                          std::optional<double> rate_per_hour, const PlotPoints& plot) {
    Forecast f;
    hardware_estimate(reading, now, f);
    f.regression_rate_per_hour = regression_rate(plot);
    f.avg_total_rate_per_hour = average_rate(plot);
    choose_end_time(reading, now, rate_per_hour, f);
    // With a predicted end, the depletion line shows even when plugged in; otherwise a plugged
    // machine gets the charging line, which may also set predicted_full_time.
    if (f.predicted_end_time) {
        build_curve(reading, now, f);
        f.line = depletion_line(now, f);
    } else if (reading.power_plugged) {
        f.line = charging_line(reading, now, f);
    } else {
        f.line = "数据不足，暂时无法可靠预估耗尽时间";
    }
    return f;
}

std::string format_hours_minutes(std::optional<double> hours) {
    if (!hours || !std::isfinite(*hours)) return "-";
    const double whole = std::trunc(*hours);
    // Both parts truncate: 2.75 hours gives 2 hours 45 minutes, and 2.999 gives 2 hours 59
    // minutes.
    const auto minutes = static_cast<std::int64_t>((*hours - whole) * 60.0);
    return fmt::format("{}小时{}分", static_cast<std::int64_t>(whole), minutes);
}

} // namespace cellora
