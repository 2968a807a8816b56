#pragma once
// The state of a new sample, and the five-minute high-drain rule over the
// newest samples of the series.
#include <cstddef>
#include <optional>

#include "analysis/sample_series.h"
#include "core/battery_status.h"

namespace cellora {

inline constexpr double HIGH_DRAIN_WINDOW_SECONDS = 300.0;
// A window counts when the newest percent minus the oldest is at most this.
inline constexpr double HIGH_DRAIN_DROP_POINTS = -4.0;
inline constexpr double HIGH_DRAIN_NOTICE_COOLDOWN_SECONDS = 1200.0;
inline constexpr const char* HIGH_DRAIN_NOTICE_TITLE = "电池耗电提示";
inline constexpr const char* HIGH_DRAIN_NOTICE_MESSAGE = "高耗电提示";

// Charging, full (mains and a charge rate of exactly 0) or on battery; never
// high drain, which only the marking gives.
StateCode classify_reading(const PowerStatus& reading);

// The oldest sample of the window ending at the newest sample, when the
// window holds two samples or more and drops by 4.0 points or more. Samples
// newer than the newest one's time count as inside.
std::optional<std::size_t> find_high_drain_window(const SampleSeries& series);

// Every on-battery sample from `from` to the newest becomes high drain;
// charging and full samples keep their state.
void mark_high_drain(SampleSeries& series, std::size_t from);

// Whether the five minutes before the window starting at `window_start`
// dropped by 4.0 points or more as well.
bool previous_window_drained(const SampleSeries& series, std::size_t window_start);

} // namespace cellora
