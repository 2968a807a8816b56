/*
 * Keeps the ascending state-break list and its parallel sides list current as samples are
 * remarked, and reports the gap threshold and memory of the index. The two break vectors are
 * always edited at the same offset, so entry i of one belongs to entry i of the other.
 */
#include "analysis/session_index.h"

#include <algorithm>

#include "analysis/chart_geometry.h"

namespace cellora {

void SessionIndex::set_state_break(std::size_t index, bool is_break, const BreakSides& sides) {
    // A binary search keeps state_breaks_ ascending; the sides iterator is taken at the same
    // offset.
    const auto at = std::lower_bound(state_breaks_.begin(), state_breaks_.end(), index);
    const bool present = at != state_breaks_.end() && *at == index;
    const auto sides_at = state_break_sides_.begin() + (at - state_breaks_.begin());
    // Setting a break already present, or clearing an absent one, changes nothing; a present break
    // keeps its first sides.
    if (is_break && !present) {
        state_breaks_.insert(at, index);
        state_break_sides_.insert(sides_at, sides);
    } else if (!is_break && present) {
        state_breaks_.erase(at);
        state_break_sides_.erase(sides_at);
    }
}

void SessionIndex::clear() {
    spacings_.clear();
    state_breaks_.clear();
    state_break_sides_.clear();
    wide_.clear();
}

double SessionIndex::gap_threshold() const {
    return gap_threshold_for_median(spacings_.median_seconds());
}

std::size_t SessionIndex::memory_bytes() const {
    // Counts capacity rather than size, so reserved but unused room is included.
    return spacings_.memory_bytes() + state_breaks_.capacity() * sizeof(std::size_t) +
           state_break_sides_.capacity() * sizeof(BreakSides) +
           wide_.capacity() * sizeof(WideSpacing);
}

} // namespace cellora
