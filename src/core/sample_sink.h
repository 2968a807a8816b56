#pragma once
// Where the log loader puts the samples it reads. The sample series of the
// analysis library implements it, so the core never depends on the analysis.
#include <cstdint>

#include "core/local_time.h"

namespace cellora {

class SampleSink {
public:
    virtual ~SampleSink() = default;
    // `state` is 0 (on mains) or 1 (on battery) for logged samples.
    virtual void append_sample(LocalTime time, double percent, std::uint8_t state) = 0;
};

} // namespace cellora
