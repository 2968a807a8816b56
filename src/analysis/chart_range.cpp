#include "analysis/chart_range.h"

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

RangeView::RangeView(const SampleSeries& series, std::optional<LocalTime> start) {
    const std::size_t size = series.size();
    first_ = start ? series.first_index_at_or_after(*start) : 0;
    if (first_ > 0) cut_ = start;
    if (first_ >= size) return;
    const std::size_t step = thinning_step(size - first_);
    const std::size_t count = (size - 1) / step - (first_ + step - 1) / step + 1;
    times_.reserve(count);
    percents_.reserve(count);
    states_.reserve(count);
    for (std::size_t i = (first_ + step - 1) / step * step; i < size; i += step) {
        times_.push_back(series.time(i));
        percents_.push_back(series.percent(i));
        states_.push_back(series.state(i));
    }
}

} // namespace cellora
