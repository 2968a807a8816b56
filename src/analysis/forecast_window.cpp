/*
 * Sizes the forecast chart's history from how far ahead the predicted end lies.
 */
#include "analysis/forecast_window.h"

#include <algorithm>

namespace cellora {

double forecast_history_seconds(LocalTime now, std::optional<LocalTime> predicted_end_time,
                                std::optional<double> range_seconds) {
    const double ahead =
        predicted_end_time ? std::max(0.0, seconds_between(now, *predicted_end_time)) : 0.0;
    // An end 2 h ahead gives 6 h back; an end already past or missing clamps to zero and gets the
    // one-hour floor.
    const double back = std::max(FORECAST_HISTORY_FACTOR * ahead, FORECAST_HISTORY_MIN_SECONDS);
    return range_seconds ? std::min(back, *range_seconds) : back;
}

} // namespace cellora
