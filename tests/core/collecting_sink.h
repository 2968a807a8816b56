#pragma once
// A sample sink that keeps what the log loader hands it, for comparison.
#include <cstdint>
#include <vector>

#include "core/local_time.h"
#include "core/sample_sink.h"

namespace cellora::testing {

struct Sample {
    CivilTime time;
    double percent;
    int state;
    bool operator==(const Sample&) const = default;
};

struct CollectingSink : SampleSink {
    std::vector<Sample> samples;
    void append_sample(LocalTime time, double percent, std::uint8_t state) override {
        samples.push_back({to_civil(time), percent, state});
    }
};

} // namespace cellora::testing
