#include "analysis/state_runs.h"

#include <algorithm>
#include <iterator>

namespace cellora {

void StateRuns::push_back(std::uint8_t state, std::size_t count) {
    if (count == 0) return;
    if (runs_.empty() || runs_.back().state != state) runs_.push_back({size_, state});
    size_ += count;
}

std::size_t StateRuns::run_of(std::size_t i) const {
    // Markings and new samples touch the newest run.
    if (runs_.back().start <= i) return runs_.size() - 1;
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), i,
                                        [](std::size_t v, const Run& r) { return v < r.start; });
    return static_cast<std::size_t>(std::distance(runs_.begin(), after)) - 1;
}

void StateRuns::set(std::size_t i, std::uint8_t state) {
    std::size_t r = run_of(i);
    if (runs_[r].state == state) return;
    const std::size_t end = r + 1 < runs_.size() ? runs_[r + 1].start : size_;
    const std::uint8_t old = runs_[r].state;
    // Split the run into [start, i), [i, i + 1) and [i + 1, end), leaving
    // out the empty pieces, then join the new piece to equal neighbours.
    if (i + 1 < end) runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(r) + 1, {i + 1, old});
    if (runs_[r].start < i) {
        runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(r) + 1, {i, state});
        ++r;
    } else {
        runs_[r].state = state;
    }
    if (r + 1 < runs_.size() && runs_[r + 1].state == state)
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(r) + 1);
    if (r > 0 && runs_[r - 1].state == state)
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(r));
}

void StateRuns::clear() {
    runs_ = {};
    size_ = 0;
}

} // namespace cellora
