#include "analysis/sample_series.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace cellora {

void prefer_huge_pages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only whole, aligned huge pages can be backed by one; the rest stays as it is.
    if (bytes >= HUGE_PAGE_BYTES && reinterpret_cast<std::uintptr_t>(data) % HUGE_PAGE_BYTES == 0)
        ::madvise(data, bytes, MADV_HUGEPAGE);
#endif
}

void SampleSeries::append_samples(std::span<const LocalTime> times,
                                  std::span<const double> percents,
                                  std::span<const std::uint8_t> states) {
    const std::size_t n = times.size();
    std::size_t i = 0;
    while (i < n) {
        if (times_.empty()) {
            append(times[i], percents[i], static_cast<StateCode>(states[i]));
            ++i;
            continue;
        }
        const std::int64_t spacing = times[i].us - times_.back().us;
        if (states[i] != states_.back() || spacing > SessionIndex::WIDE_SPACING_US) {
            append(times[i], percents[i], static_cast<StateCode>(states[i]));
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < n && times[j].us - times[j - 1].us == spacing && states[j] == states[i]) ++j;
        index_.on_append_run(spacing, j - i);
        note_times(times.subspan(i, j - i));
        times_.append(times.subspan(i, j - i));
        percents_.append(percents.subspan(i, j - i));
        states_.append(states.subspan(i, j - i));
        i = j;
    }
}

void SampleSeries::note_times(std::span<const LocalTime> times) {
    std::size_t index = times_.size();
    for (const LocalTime t : times) {
        const std::size_t block = index >> MAX_BLOCK_BITS;
        if (block == running_max_.size())
            running_max_.push_back(running_max_.empty() ? t.us
                                                        : std::max(running_max_.back(), t.us));
        else
            running_max_.back() = std::max(running_max_.back(), t.us);
        ++index;
    }
}

std::size_t SampleSeries::first_index_at_or_after(LocalTime t) const {
    const auto block = std::lower_bound(running_max_.begin(), running_max_.end(), t.us);
    if (block == running_max_.end()) return size();
    const std::size_t begin = static_cast<std::size_t>(block - running_max_.begin())
                              << MAX_BLOCK_BITS;
    const std::size_t end = std::min(size(), begin + (std::size_t{1} << MAX_BLOCK_BITS));
    for (std::size_t i = begin; i < end; ++i)
        if (times_[i].us >= t.us) return i;
    return size(); // not reached: the block's maximum is at or after t
}

} // namespace cellora
