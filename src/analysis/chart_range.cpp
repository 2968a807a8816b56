/*
 * Picks the sample indices a chart draws: the first at or after a start, then every index that is
 * a multiple of a step taken from thinning_step, rounded by steady_step when asked.
 */
#include "analysis/chart_range.h"

#include <algorithm>

namespace cellora {

std::optional<double> range_seconds(ChartRange range) {
    constexpr double DAY = 86'400.0;
    switch (range) {
    case ChartRange::Day:
        return DAY;
    case ChartRange::Week:
        return 7 * DAY;
    case ChartRange::Month:
        return 30 * DAY;
    case ChartRange::All:
        break;
    }
    return std::nullopt;
}

std::size_t steady_step(std::size_t step) {
    if (step <= 4) return step;
    unsigned shift = 0;
    while (step > (std::size_t{7} << shift)) ++shift;
    const std::size_t unit = std::size_t{1} << shift;
    return std::max<std::size_t>((step + unit - 1) / unit, 4) << shift;
}

RangeView::RangeView(const SampleSeries& series, std::optional<LocalTime> start,
                     StrideCache* strides, RangeStep rule) {
    const std::size_t size = series.size();
    first_ = start ? series.first_index_at_or_after(*start) : 0;
    if (first_ > 0) cut_ = start;
    if (first_ >= size) return;
    const std::size_t plain = thinning_step(size - first_);
    const std::size_t step = rule == RangeStep::Steady ? steady_step(plain) : plain;
    // Counts the multiples of step from first_ to size - 1: size 1000, first 100 and step 3 give
    // 333 - 34 + 1 = 300, starting at 102.
    const std::size_t count = (size - 1) / step - (first_ + step - 1) / step + 1;
    times_.resize(count);
    percents_.resize(count);
    states_.resize(count);
    const std::size_t from = (first_ + step - 1) / step * step;
    if (strides)
        strides->gather(series, from, step, times_, percents_, states_);
    else
        series.gather(from, step, times_, percents_, states_);
}

} // namespace cellora
