#pragma once
// The second half of a sampling run: the drain rate trusted most, the empty
// (or full) time, the forecast curve and the forecast line.
#include <optional>
#include <string>
#include <vector>

#include "analysis/plot_view.h"
#include "core/battery_status.h"
#include "core/local_time.h"

namespace cellora {

inline constexpr double MAX_PREDICT_HOURS = 72.0;
inline constexpr std::size_t FORECAST_CURVE_POINTS = 31;
// The regression looks at this many of the newest discharge points.
inline constexpr std::size_t REGRESSION_POINTS = 60;
// Joins the parts of the forecast line; the tray popup splits at it.
inline constexpr const char* FORECAST_PART_SEPARATOR = " | ";

// Rates are in percent per hour; negative when the charge falls.
struct Forecast {
    std::optional<LocalTime> hardware_end_time;
    std::optional<double> hardware_rate;
    std::optional<double> regression_rate_per_hour;
    std::optional<double> avg_total_rate_per_hour;
    std::optional<double> effective_rate;
    std::optional<LocalTime> predicted_end_time;
    std::optional<LocalTime> predicted_full_time;
    // 31 points from now to the end time, or both empty.
    std::vector<LocalTime> pred_times;
    std::vector<double> pred_percents;
    std::string line;
};

// `rate_per_hour` is the instantaneous rate of the run; `plot` the view of
// the series made in the same run, whose newest sample was taken at `now`.
Forecast forecast_runtime(const PowerStatus& reading, LocalTime now,
                          std::optional<double> rate_per_hour, const PlotPoints& plot);

// "{h}小时{m}分", hours and minutes cut toward zero, as the forecast line
// and the health figures show a duration; "-" for null or not finite.
std::string format_hours_minutes(std::optional<double> hours);

} // namespace cellora
