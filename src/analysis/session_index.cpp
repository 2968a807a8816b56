#include "analysis/session_index.h"

#include <algorithm>

#include "analysis/chart_geometry.h"

namespace cellora {

void SessionIndex::set_state_break(std::size_t index, bool is_break) {
    // Markings touch the newest samples, so the search ends near the back.
    const auto at = std::lower_bound(state_breaks_.begin(), state_breaks_.end(), index);
    const bool present = at != state_breaks_.end() && *at == index;
    if (is_break && !present)
        state_breaks_.insert(at, index);
    else if (!is_break && present)
        state_breaks_.erase(at);
}

void SessionIndex::clear() {
    spacings_.clear();
    state_breaks_.clear();
    wide_.clear();
}

double SessionIndex::gap_threshold() const {
    return gap_threshold_for_median(spacings_.median_seconds());
}

std::size_t SessionIndex::memory_bytes() const {
    return spacings_.memory_bytes() + state_breaks_.capacity() * sizeof(std::size_t) +
           wide_.capacity() * sizeof(WideSpacing);
}

} // namespace cellora
