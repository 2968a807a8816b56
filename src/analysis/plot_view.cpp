/*
 * Picks a thinning step from the series length. Below the limit it reads the series' leading
 * storage in place; above it, it gathers every step-th sample from index 0 into its own vectors,
 * through the stride cache when one is given.
 */
#include "analysis/plot_view.h"

namespace cellora {

std::size_t thinning_step(std::size_t series_length) {
    if (series_length <= PLOT_VIEW_MAX_POINTS) return 1;
    return series_length / PLOT_VIEW_MAX_POINTS + 1;
}

PlotView::PlotView(const SampleSeries& series, StrideCache* strides)
    : step_(thinning_step(series.size())) {
    const std::size_t length = series.size();
    if (step_ == 1) {
        series_ = &series;
        count_ = length;
        return;
    }
    // This is the count of indices 0, step, 2·step, … below length. For example, 700 samples give
    // step 3 and 234 points, the last at index 699.
    count_ = (length - 1) / step_ + 1;
    times_.resize(count_);
    percents_.resize(count_);
    states_.resize(count_);
    if (strides)
        strides->gather(series, 0, step_, times_, percents_, states_);
    else
        series.gather(0, step_, times_, percents_, states_);
}

PlotPoints PlotView::points() const {
    if (series_ != nullptr)
        return {series_->leading_times(count_), series_->leading_percents(count_),
                series_->leading_states(count_)};
    return {times_, percents_, states_};
}

} // namespace cellora
