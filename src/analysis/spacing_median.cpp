/*
 * Holds the out-of-line parts of the running median: moves, reset, the first and distinct inserts,
 * a memory estimate and the median read. The median comes from the lower-middle node and the count
 * of elements before it, both kept current by the inline insert.
 */
#include "analysis/spacing_median.h"

#include <iterator>
#include <utility>

#include "core/local_time.h"

namespace cellora {

namespace {

double to_seconds(std::int64_t us) {
    return static_cast<double>(us) / US_PER_SECOND;
}

} // namespace

SpacingMedian::SpacingMedian(SpacingMedian&& other) noexcept
    : counts_(std::move(other.counts_)), total_(other.total_), lower_(other.lower_),
      below_lower_(other.below_lower_), last_(other.last_) {
    // The map's nodes moved with it, so the copied iterators remain valid here; clearing the
    // source leaves it empty and consistent.
    other.clear();
}

SpacingMedian& SpacingMedian::operator=(SpacingMedian&& other) noexcept {
    if (this != &other) {
        counts_ = std::move(other.counts_);
        total_ = other.total_;
        lower_ = other.lower_;
        below_lower_ = other.below_lower_;
        last_ = other.last_;
        other.clear();
    }
    return *this;
}

void SpacingMedian::clear() {
    counts_.clear();
    total_ = 0;
    below_lower_ = 0;
    // Both iterators sit at end() of the empty map; insert checks total_ before ever dereferencing
    // them.
    lower_ = last_ = counts_.end();
}

void SpacingMedian::insert_first(std::int64_t spacing_us) {
    counts_.clear();
    // The first spacing is both the lower middle and the last touched node, with nothing below it.
    lower_ = last_ = counts_.emplace(spacing_us, 1).first;
    below_lower_ = 0;
    total_ = 1;
}

void SpacingMedian::insert_distinct(std::int64_t spacing_us, std::uint64_t count) {
    // try_emplace finds the existing node or creates one at 0; last_ follows it for the
    // equal-spacing fast path.
    last_ = counts_.try_emplace(spacing_us, 0).first;
    last_->second += count;
}

std::size_t SpacingMedian::memory_bytes() const {
    // A red-black tree node: three links, the colour word and the pair.
    constexpr std::size_t NODE_BYTES = 4 * sizeof(void*) + sizeof(Counts::value_type);
    return counts_.size() * NODE_BYTES;
}

std::optional<double> SpacingMedian::median_seconds() const {
    if (total_ == 0) return std::nullopt;
    const double lower = to_seconds(lower_->first);
    if (total_ % 2 == 1) return lower;
    const std::uint64_t upper_rank = total_ / 2;
    // The upper middle has rank total_ / 2; it lies in lower_'s node unless that node ends before
    // it. E.g. 1, 1, 2, 3 s: lower_ holds 1 with count 2 and 0 below, so rank 2 falls into the
    // next node, giving (1 + 2) / 2 = 1.5.
    const auto upper = upper_rank < below_lower_ + lower_->second ? lower_ : std::next(lower_);
    return (lower + to_seconds(upper->first)) / 2.0;
}

} // namespace cellora
