#pragma once
// How much history the forecast chart shows beside the forecast: enough to
// see the trend the forecast continues, never so much that the forecast
// shrinks to a sliver at the right edge.
#include <optional>

#include "core/local_time.h"

namespace cellora {

inline constexpr double FORECAST_HISTORY_FACTOR = 3.0;
inline constexpr double FORECAST_HISTORY_MIN_SECONDS = 3600.0;

// Seconds back from `now`: three times the forecast's own length (from now
// to the predicted end; none when there is no end ahead), at least an hour,
// and never more than the chosen range (none for the whole history).
double forecast_history_seconds(LocalTime now, std::optional<LocalTime> predicted_end_time,
                                std::optional<double> range_seconds);

} // namespace cellora
