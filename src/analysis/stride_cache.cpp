#include "analysis/stride_cache.h"

#include <algorithm>

namespace cellora {

void StrideCache::gather(const SampleSeries& series, std::size_t first, std::size_t step,
                         std::span<LocalTime> times, std::span<double> percents,
                         std::span<StateCode> states) {
    const std::size_t n = std::max({times.size(), percents.size(), states.size()});
    if (n == 0) return;
    if (generation_ != series.generation()) {
        // Another series, or this one cleared: nothing kept holds.
        strides_ = {};
        generation_ = series.generation();
    }
    const std::size_t k = first / step;
    Stride* cache = &strides_[0];
    for (Stride& slot : strides_) {
        if (slot.step == step) {
            cache = &slot;
            break;
        }
        if (slot.used < cache->used) cache = &slot;
    }
    cache->used = ++clock_;
    if (cache->step != step || k + n < cache->first || k > cache->first + cache->times.size()) {
        cache->step = step;
        cache->first = k;
        cache->times.clear();
        cache->percents.clear();
    }
    if (k < cache->first) {
        // The range reaches further back than before (the forecast chart's
        // follows the predicted empty time): only the samples in front are new.
        const std::size_t more = cache->first - k;
        cache->times.insert(cache->times.begin(), more, LocalTime{});
        cache->percents.insert(cache->percents.begin(), more, 0.0);
        series.gather(first, step, std::span(cache->times).first(more),
                      std::span(cache->percents).first(more), {});
        cache->first = k;
    } else if (k - cache->first > n) {
        // The range moved on by more than its own length: what lies behind
        // it is let go.
        const auto gone = static_cast<std::ptrdiff_t>(k - cache->first);
        cache->times.erase(cache->times.begin(), cache->times.begin() + gone);
        cache->percents.erase(cache->percents.begin(), cache->percents.begin() + gone);
        cache->first = k;
    }
    // Samples behind the range stay kept: a range that sways back and forth
    // (the forecast chart's, with the predicted empty time) would otherwise
    // read them from the log again on every swing back, a block each.
    const std::size_t at = k - cache->first;
    const std::size_t cached = cache->times.size() - at;
    if (n > cached) {
        cache->times.resize(at + n);
        cache->percents.resize(at + n);
        series.gather(first + cached * step, step, std::span(cache->times).subspan(at + cached),
                      std::span(cache->percents).subspan(at + cached), {});
    }
    const auto from = static_cast<std::ptrdiff_t>(at);
    std::copy_n(cache->times.begin() + from, times.size(), times.begin());
    std::copy_n(cache->percents.begin() + from, percents.size(), percents.begin());
    series.gather(first, step, {}, {}, states);
}

std::size_t StrideCache::memory_bytes() const {
    std::size_t bytes = sizeof(*this);
    for (const Stride& s : strides_)
        bytes += s.times.capacity() * sizeof(LocalTime) + s.percents.capacity() * sizeof(double);
    return bytes;
}

} // namespace cellora
