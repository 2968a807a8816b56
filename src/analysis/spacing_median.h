#pragma once
// The median of a growing multiset of sample spacings, kept up to date on
// every insert, so that asking for it never costs a sort of the whole history.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

namespace cellora {

// Spacings are whole microseconds (the resolution of LocalTime), so equal
// spacings share one counter: a log of whole seconds holds a handful of
// distinct values, live samples a few thousand, whatever the length.
class SpacingMedian {
public:
    SpacingMedian() = default;
    SpacingMedian(const SpacingMedian&) = delete;
    SpacingMedian& operator=(const SpacingMedian&) = delete;
    // The stored iterators stay valid when the map's nodes change owner, so a
    // move keeps them; the source is left empty.
    SpacingMedian(SpacingMedian&& other) noexcept;
    SpacingMedian& operator=(SpacingMedian&& other) noexcept;
    ~SpacingMedian() = default;

    void insert(std::int64_t spacing_us) { insert(spacing_us, 1); }

    // `count` equal spacings at once: the log loader hands over runs of them.
    void insert(std::int64_t spacing_us, std::uint64_t count) {
        if (count == 0) return;
        if (total_ == 0) {
            insert_first(spacing_us);
            if (--count == 0) return;
        }
        // Consecutive spacings are usually equal: skip the tree search then.
        if (last_->first == spacing_us)
            last_->second += count;
        else
            insert_distinct(spacing_us, count);
        total_ += count;
        if (spacing_us < lower_->first) below_lower_ += count;
        // Move the lower middle to the node that holds rank (total_ - 1) / 2.
        const std::uint64_t rank = (total_ - 1) / 2;
        while (rank < below_lower_) {
            --lower_;
            below_lower_ -= lower_->second;
        }
        while (rank >= below_lower_ + lower_->second) {
            below_lower_ += lower_->second;
            ++lower_;
        }
    }

    void clear();
    std::uint64_t count() const { return total_; }
    std::size_t distinct_values() const { return counts_.size(); }
    std::size_t memory_bytes() const;

    // In seconds; the mean of the two middle values for an even count,
    // computed exactly as a sort of the spacings in seconds would give it.
    std::optional<double> median_seconds() const;

private:
    using Counts = std::map<std::int64_t, std::uint64_t>;

    void insert_first(std::int64_t spacing_us);
    void insert_distinct(std::int64_t spacing_us, std::uint64_t count);

    Counts counts_;
    std::uint64_t total_ = 0;
    // The node holding the element of rank (total_ - 1) / 2, and how many
    // elements lie in the nodes before it.
    Counts::iterator lower_;
    std::uint64_t below_lower_ = 0;
    Counts::iterator last_;
};

} // namespace cellora
