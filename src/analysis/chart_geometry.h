#pragma once
// What the two charts draw, computed from plain lists: the coloured pieces and
// fills of the history chart, the history line broken at gaps, and the time
// window and tick spacing of each chart. Also the gap rule that the history
// sessions share.
#include <cstddef>

#include "core/palette.h"
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "analysis/sample_series.h"
#include "analysis/time_ticks.h"
#include "core/local_time.h"

namespace cellora {

inline constexpr double GAP_FLOOR_SECONDS = 300.0;
inline constexpr double GAP_MEDIAN_FACTOR = 5.0;
inline constexpr double MIN_PLOT_SPAN_SECONDS = 900.0;
inline constexpr TickStep EMPTY_CHART_TICK_STEP = TickStep::of_minutes(2);

inline constexpr std::string_view COLOR_CHARGE = "#28a745";
inline constexpr std::string_view COLOR_FAST_DRAIN = "#dc3545";
inline constexpr std::string_view COLOR_DISCHARGE = palette::ACCENT;
inline constexpr std::string_view COLOR_FILL = palette::ACCENT;

// Median of the values (reordered in place); the mean of the two middle
// values for an even count. Empty input has none.
std::optional<double> median_of(std::span<double> values);

// max(300 s, 5 x the median spacing); 300 s without a spacing.
double gap_threshold_for_median(std::optional<double> median_spacing_seconds);

// The threshold over a list of times: neighbours further apart than it are
// not joined.
double gap_threshold(std::span<const LocalTime> times);

struct ChartPoint {
    LocalTime time;
    double percent = 0.0;
    bool operator==(const ChartPoint&) const = default;
};

struct Segment {
    ChartPoint from;
    ChartPoint to;
    bool operator==(const Segment&) const = default;
};

struct FillChunk {
    std::vector<LocalTime> times;
    std::vector<double> percents;
    bool operator==(const FillChunk&) const = default;
};

struct HistorySegments {
    std::vector<Segment> segments;
    std::vector<std::string_view> colors; // one per segment
    std::vector<FillChunk> fill_chunks;
};

// Points beyond the shorter of `times` and `percents` are ignored; a state
// missing at the end of `states` counts as on battery. A percent that is not
// a finite number (one that could not be read back) breaks the pieces and the
// fills like a gap, and appears in neither.
HistorySegments build_history_segments(std::span<const LocalTime> times,
                                       std::span<const double> percents,
                                       std::span<const StateCode> states, double threshold);

struct BrokenLine {
    std::vector<LocalTime> times;
    std::vector<double> percents; // quiet NaN at each break
};

// A NaN in `percents` (one that could not be read back) stays in the line as
// a break of its own.
BrokenLine insert_gap_breaks(std::span<const LocalTime> times, std::span<const double> percents,
                             double threshold);

struct XWindow {
    LocalTime left;
    LocalTime right;
    TickStep tick_step = EMPTY_CHART_TICK_STEP;
    bool operator==(const XWindow&) const = default;
};

// The window's ticks (time_ticks.h).
std::vector<LocalTime> time_ticks(const XWindow& window);

// `cut`, when a chart shows only the recent part of the history and older
// samples exist, is where that part starts: it stands for the oldest point
// as the window's left edge. Both windows span at least 15 minutes.

// Without data the window is the last 15 minutes of the wall clock.
XWindow history_x_window(std::span<const LocalTime> times, LocalTime now, Clock& clock,
                         std::optional<LocalTime> cut = std::nullopt);

// Without data the window is the next 15 minutes of the wall clock.
XWindow forecast_x_window(std::span<const LocalTime> times, LocalTime now,
                          std::optional<LocalTime> predicted_end_time, Clock& clock,
                          std::optional<LocalTime> cut = std::nullopt);

} // namespace cellora
