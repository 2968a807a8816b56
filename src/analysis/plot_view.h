#pragma once
// The series thinned to at most 300 points, for the forecast and the charts.
#include <cstddef>
#include <span>
#include <vector>

#include "analysis/sample_series.h"
#include "analysis/stride_cache.h"
#include "core/local_time.h"

namespace cellora {

inline constexpr std::size_t PLOT_VIEW_MAX_POINTS = 300;
static_assert(PLOT_VIEW_MAX_POINTS <= SampleSeries::LEADING_LIMIT);

// Three parallel lists of equal length.
struct PlotPoints {
    std::span<const LocalTime> times;
    std::span<const double> percents;
    std::span<const StateCode> states;
    std::size_t size() const { return times.size(); }
    bool empty() const { return times.empty(); }
};

// 1 while the series fits; otherwise (length / 300) + 1, which keeps the
// chosen indices fixed from run to run until the step itself changes.
std::size_t thinning_step(std::size_t series_length);

// While the series holds 300 samples or fewer the view reads the series'
// own storage; beyond that it holds every step-th sample from index 0, read
// through `strides` when given (the sampler keeps one from run to run). A view
// that reads the series is valid until the series is cleared; one made in a
// sampling run is used within that run.
class PlotView {
public:
    PlotView() = default;
    explicit PlotView(const SampleSeries& series, StrideCache* strides = nullptr);

    PlotPoints points() const;
    std::span<const LocalTime> times() const { return points().times; }
    std::span<const double> percents() const { return points().percents; }
    std::span<const StateCode> states() const { return points().states; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::size_t step() const { return step_; }
    // True when the view reads the series' storage rather than a thinned copy.
    bool reads_series() const { return series_ != nullptr; }

private:
    const SampleSeries* series_ = nullptr;
    std::size_t count_ = 0;
    std::size_t step_ = 1;
    std::vector<LocalTime> times_;
    std::vector<double> percents_;
    std::vector<StateCode> states_;
};

} // namespace cellora
