#pragma once
// The states of the sample series as runs: a state changes when the mains are
// plugged in or out, or high drain is marked, a few thousand times a year.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cellora {

class StateRuns {
public:
    struct Run {
        std::size_t start = 0; // the first sample of the run
        std::uint8_t state = 0;
    };

    std::size_t size() const { return size_; }

    void push_back(std::uint8_t state, std::size_t count = 1);
    // The state of sample i < size(); near the end or the start of the
    // series in a few steps.
    std::uint8_t at(std::size_t i) const { return runs_[run_of(i)].state; }
    void set(std::size_t i, std::uint8_t state);
    void clear();

    // The index of the run that holds sample i < size().
    std::size_t run_of(std::size_t i) const;
    const std::vector<Run>& runs() const { return runs_; }

    std::size_t memory_bytes() const { return runs_.capacity() * sizeof(Run); }

private:
    std::vector<Run> runs_;
    std::size_t size_ = 0;
};

} // namespace cellora
