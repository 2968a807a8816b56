#pragma once
// Where the log loader puts the samples it reads. The sample series of the
// analysis library implements it, so the core never depends on the analysis.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "core/local_time.h"
#include "core/log_source.h"

namespace cellora {

// Where the lines of a run of logged samples begin in the log file.
struct LineOffsets {
    std::uint64_t base = 0;
    std::span<const std::uint32_t> from_base;

    bool empty() const { return from_base.empty(); }
    std::uint64_t operator[](std::size_t i) const { return base + from_base[i]; }
    LineOffsets subspan(std::size_t from) const { return {base, from_base.subspan(from)}; }
};

class SampleSink {
public:
    virtual ~SampleSink() = default;
    // `state` is 0 (on mains) or 1 (on battery) for logged samples.
    virtual void append_sample(LocalTime time, double percent, std::uint8_t state) = 0;
    // Many samples at once, in order; the three spans are of equal length.
    virtual void append_samples(std::span<const LocalTime> times, std::span<const double> percents,
                                std::span<const std::uint8_t> states) {
        for (std::size_t i = 0; i < times.size(); ++i)
            append_sample(times[i], percents[i], states[i]);
    }

    // Offered before the rows of a log file: a sink that keeps the source
    // (and says so) may read rows again from it instead of holding them, and
    // its rows then arrive through append_logged_samples.
    virtual bool keep_log(const std::shared_ptr<LogSource>& /*source*/) { return false; }
    // As append_samples; `line_offsets[i]` is where the line of sample i
    // begins in the kept log.
    virtual void append_logged_samples(std::span<const LocalTime> times,
                                       std::span<const double> percents,
                                       std::span<const std::uint8_t> states,
                                       LineOffsets /*line_offsets*/) {
        append_samples(times, percents, states);
    }
};

} // namespace cellora
