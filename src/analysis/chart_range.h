#pragma once
// The recent part of the history that a chart shows: the chosen range, or the
// forecast chart's shorter window, thinned to at most 300 points.
#include <cstddef>
#include <optional>
#include <vector>

#include "analysis/plot_view.h"
#include "analysis/sample_series.h"
#include "analysis/stride_cache.h"
#include "core/local_time.h"
#include "core/settings.h"

namespace cellora {

// How far back from now a range reaches; none for the whole history.
std::optional<double> range_seconds(ChartRange range);

// `step` rounded up to 1, 2, 3 or the next of 4, 5, 6 or 7 times a power of
// two: neighbours differ by at most a quarter.
std::size_t steady_step(std::size_t step);

// The samples of a chart: every sample from the first one whose time is at or
// after `start` to the newest, in file order (the whole series without a
// start). The clock may have gone back meanwhile, so later samples may carry
// earlier times: they stay in, as recorded after the start; nothing before
// that first sample is shown, whatever its time.
//
// More than 300 samples are thinned as the plot view thins the series: every
// step-th one with step = (count / 300) + 1. The chosen samples are those
// whose index in the series is a multiple of the step, so they stay the same
// while the range slides on (the same samples as the plot view for the whole
// series), and the lines need not be drawn anew each second. A chart that
// draws its range run after run reads it through its own `strides`.
//
// A range whose length sways from run to run (the forecast chart's follows
// the predicted empty time) asks for a steady step: the step rounded up to
// the next of 4, 5, 6 or 7 times a power of two, so it stays put while the
// length moves by a few percent, at 240 to 300 points. With the step moving
// every run, each run would read all its samples anew (from the log, a block
// each, for a loaded history) and draw its line anew.
enum class RangeStep { LikePlotView, Steady };

class RangeView {
public:
    RangeView(const SampleSeries& series, std::optional<LocalTime> start,
              StrideCache* strides = nullptr, RangeStep rule = RangeStep::LikePlotView);

    PlotPoints points() const { return {times_, percents_, states_}; }
    // Index of the range's first sample; the series' size when it is empty.
    std::size_t first() const { return first_; }
    // Where the range starts when older samples were left out: the left edge
    // of the chart's window.
    std::optional<LocalTime> cut() const { return cut_; }

private:
    std::size_t first_ = 0;
    std::optional<LocalTime> cut_;
    std::vector<LocalTime> times_;
    std::vector<double> percents_;
    std::vector<StateCode> states_;
};

} // namespace cellora
