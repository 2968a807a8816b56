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
        times_.append(times.subspan(i, j - i));
        percents_.append(percents.subspan(i, j - i));
        states_.append(states.subspan(i, j - i));
        i = j;
    }
}

} // namespace cellora
