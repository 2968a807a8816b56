#pragma once
// The packed form of a block of samples: their times and percents, exactly,
// in a few bits each where the data allows it.
//
// Each column is a list of 64-bit integers: a time is its microseconds; a
// percent is, where every percent of the block is a ratio n / d with one
// small denominator d (a reading computes remaining / full × 100 from whole
// mWh, and a battery controller's steps are decimal), the numerator n, and
// otherwise the bit pattern of the double. A column keeps its first value,
// the greatest common divisor g of its steps, the median m of the steps over
// g, and then for each further value how far its step over g lies from m,
// Rice-coded with the block's best parameter. A log's whole seconds thus
// cost nothing, a controller's repeated percents about one bit, and the
// noise of a fresh reading every second what it must.
#include <cstddef>
#include <cstdint>
#include <span>

#include "analysis/bit_stream.h"
#include "core/local_time.h"

namespace cellora {

// The largest denominator that a block of percents is tried with: above a
// full capacity of 262 Wh. Far larger ones would fit almost any double near
// 100 (fractions with denominators up to d lie about 2 / d² apart, and
// doubles there 1.4e-14), so they would be found by chance and not shared.
inline constexpr std::uint64_t MAX_PERCENT_DENOMINATOR = std::uint64_t{1} << 18;

// The smallest d <= MAX_PERCENT_DENOMINATOR such that every value is exactly
// (double) n / (double) d for a whole n; 0 when there is none (also for
// values that are not finite or are too large for whole numerators).
std::uint64_t common_denominator(std::span<const double> values);

// Appends the packed block of times[i], percents[i] (equal lengths, at least
// one sample, at most 256) to `out`; with `percents` empty, a block of times
// only, whose percents must not be read. A reader takes a block from its
// first byte, so `out` must be empty or end on a whole byte.
void pack_samples(std::span<const LocalTime> times, std::span<const double> percents,
                  BitWriter& out);

// Reads a block written by pack_samples; `data` must be followed by
// BIT_STREAM_PADDING readable bytes. Every read decodes from the block's
// start, so one sample costs up to the block's length in steps.
class PackedSamples {
public:
    explicit PackedSamples(const std::uint8_t* data) : data_(data) {}

    LocalTime time(std::size_t i) const;
    double percent(std::size_t i) const;
    // The first times.size() times, the first percents.size() percents.
    void unpack(std::span<LocalTime> times, std::span<double> percents) const;

private:
    const std::uint8_t* data_;
};

} // namespace cellora
