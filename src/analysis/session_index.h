#pragma once
// What cutting the history into sessions needs, kept current as the series
// changes: the median spacing, the places where the state changes, and the
// few spacings wide enough to ever count as a gap, each with the samples on
// its two sides. Cutting then costs the number of breaks, not the number of
// samples, and reads nothing from the packed series.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/spacing_median.h"
#include "core/local_time.h"

namespace cellora {

// A sample's time and percent (its state can still change by marking).
struct SamplePoint {
    LocalTime time;
    double percent = 0.0;
};

// The two samples that a break parts: index - 1 and index.
struct BreakSides {
    SamplePoint before;
    SamplePoint after;
};

struct WideSpacing {
    std::size_t index = 0; // the later sample of the pair
    std::int64_t spacing_us = 0;
    BreakSides sides;
};

class SessionIndex {
public:
    // The gap threshold never drops below 300 s, so a spacing of 300 s or less
    // can never be a gap, whatever the median does later.
    static constexpr std::int64_t WIDE_SPACING_US = 300 * US_PER_SECOND;

    // Sample `index` (at least 1) was appended after `sides.before`;
    // `state_changed` tells whether its state differs.
    void on_append(std::size_t index, const BreakSides& sides, bool state_changed) {
        const std::int64_t spacing_us = sides.after.time.us - sides.before.time.us;
        spacings_.insert(spacing_us);
        if (spacing_us > WIDE_SPACING_US) wide_.push_back({index, spacing_us, sides});
        if (state_changed) {
            state_breaks_.push_back(index);
            state_break_sides_.push_back(sides);
        }
    }

    // `count` samples appended one after another, each `spacing_us` (at most
    // WIDE_SPACING_US) after its predecessor, all in the state of the one before.
    void on_append_run(std::int64_t spacing_us, std::size_t count) {
        spacings_.insert(spacing_us, count);
    }

    // Whether the states of samples index - 1 and index now differ; `sides`
    // are those two samples.
    void set_state_break(std::size_t index, bool is_break, const BreakSides& sides);

    void clear();

    // gap_threshold over all sample times of the series.
    double gap_threshold() const;

    // Ascending sample indices whose state differs from the one before.
    std::span<const std::size_t> state_breaks() const { return state_breaks_; }
    // The samples on either side of each state break, in the same order.
    std::span<const BreakSides> state_break_sides() const { return state_break_sides_; }
    // Spacings above 300 s, by ascending index.
    std::span<const WideSpacing> wide_spacings() const { return wide_; }

    std::size_t memory_bytes() const;

private:
    SpacingMedian spacings_;
    std::vector<std::size_t> state_breaks_;
    std::vector<BreakSides> state_break_sides_;
    std::vector<WideSpacing> wide_;
};

} // namespace cellora
