#pragma once
// Every step-th sample of the series as a chart reads it in every sampling
// run, kept from one run to the next.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/sample_series.h"
#include "core/local_time.h"

namespace cellora {

// The times and percents read are kept, from `first` on and up to a range's
// length behind it, until the step changes (every 300 samples of a long
// series) or the series is cleared, so a run reads only the states and what
// is new, and no loaded percent twice from the log. One cache serves one
// reader: the plot view, or one chart's range.
class StrideCache {
public:
    // series.gather(first, step, ...) with `first` a multiple of `step`.
    void gather(const SampleSeries& series, std::size_t first, std::size_t step,
                std::span<LocalTime> times, std::span<double> percents,
                std::span<StateCode> states);

    std::size_t memory_bytes() const;

private:
    // A step for each range the chooser offers, so that going round them
    // reads nothing anew, and room for a range whose length sways across a
    // step's bound from run to run (the forecast chart's follows the
    // predicted empty time). A slot never used costs only its header.
    static constexpr std::size_t SLOTS = 6;
    struct Stride {
        std::size_t step = 0;
        std::size_t first = 0; // the index of times[0] over the step
        std::uint64_t used = 0;
        std::vector<LocalTime> times;
        std::vector<double> percents;
    };
    std::array<Stride, SLOTS> strides_;
    std::uint64_t clock_ = 0;
    // The series' generation the kept samples were read from.
    std::uint64_t generation_ = 0;
};

} // namespace cellora
