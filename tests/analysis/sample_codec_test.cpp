/*
 * Tests a sample codec that packs a block of times and percents into bits. `common_denominator`
 * should give the one denominator shared by all of a block's percents, or 0 when there is none.
 * Each block is written with `pack_samples` into a `BitWriter`, and its size is checked against a
 * bound. The bytes are then read back through `PackedSamples`, both all at once with `unpack` and
 * one sample at a time, and must match bit for bit.
 */
#include "analysis/sample_codec.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analysis_fixtures.h"

namespace cellora {
namespace {

// Builds the percent as a live reading does, as a ratio of whole numbers; for example,
// reading(31234, 57000) is about 54.796.
double reading(std::int64_t remaining_mwh, std::int64_t full_mwh) {
    return static_cast<double>(remaining_mwh) * 100.0 / static_cast<double>(full_mwh);
}

// A result of 0 stands for "no shared denominator", and every case expecting 0 gives a different
// reason for it.
TEST(SampleCodec, FindsTheOneDenominatorOfABlocksPercents) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        std::string name;
        std::vector<double> values;
        std::uint64_t denominator;
    } cases[] = {
        {"whole percents", {85.0, 100.0, 0.0, -3.0}, 1},
        {"a controller's thousandths", {85.714, 85.712, 99.998}, 500},
        // 31234 / 570 reduces to 15617 / 285, 31233 / 570 to 10411 / 190.
        {"whole mWh over a full capacity", {reading(31234, 57000), reading(31233, 57000)}, 570},
        {"a fresh double every second", {85.71234567891234}, 0},
        {"a ratio beside one that is none", {50.0, 85.71234567891234}, 0},
        {"-0.0, which a numerator would give back as +0.0", {-0.0}, 0},
        {"not finite", {inf}, 0},
        {"too large for whole numerators", {1e300}, 0},
        {"denominators whose common multiple is too large", {1.0 / 99991.0, 1.0 / 99989.0}, 0},
    };
    // The case name goes into the failure message, so a mismatch names its row.
    for (const auto& c : cases) EXPECT_EQ(common_denominator(c.values), c.denominator) << c.name;
}

// Two parallel columns, where index i in each is sample i.
struct Column {
    std::vector<LocalTime> times;
    std::vector<double> percents;
};

// 256 samples from the start time on, each `make` giving the next spacing
// in microseconds and the percent of sample i.
template <typename Make> Column block_of(Make make) {
    Column c;
    LocalTime t = testing::at(8, 0);
    for (int i = 0; i < 256; ++i) {
        double percent = 0.0;
        // The spacing is added before the sample is stored, so even sample 0 lies one spacing
        // after 8:00.
        t.us += make(i, percent);
        c.times.push_back(t);
        c.percents.push_back(percent);
    }
    return c;
}

// Every sample comes back to the bit, one at a time and all at once, and the
// packed size shows that the data's regularity was found: a log of whole
// seconds with a controller's held percents costs little more than its
// header, a fresh double each second what its 40-odd varying bits need.
TEST(SampleCodec, BlocksComeBackExactlyInTheSpaceTheirDataNeeds) {
    // A fixed seed keeps the random cases, and so their packed sizes, the same on every run.
    std::mt19937_64 random(5);
    std::normal_distribution<double> noise(0.0, 0.002);
    double level = 81.0;
    std::int64_t remaining = 46'000;
    const struct {
        std::string name;
        Column column;
        std::size_t max_bytes;
    } cases[] = {
        {"log rows of a battery controller: whole seconds, thousandths held 5-15 s",
         block_of([&](int i, double& p) {
             // The percent steps down 0.002 every ten samples: 85.000 for i 0–9, then 84.998 for i
             // 10–19.
             p = static_cast<double>(85'000 - 2 * (i / 10)) / 1000.0;
             return US_PER_SECOND;
         }),
         64},
        {"live readings of whole mWh, a few milliseconds late each second",
         block_of([&](int, double& p) {
             // The mWh count drops 0 to 3 each second, and each sample arrives up to 2999 µs after
             // the whole second.
             remaining -= static_cast<std::int64_t>(random() % 4);
             p = reading(remaining, 57'000);
             return US_PER_SECOND + static_cast<std::int64_t>(random() % 3000);
         }),
         600},
        {"log rows with a fresh double each second and a sleep gap",
         block_of([&](int i, double& p) {
             level += -0.005 + noise(random);
             p = level;
             // Sample 100 arrives three hours after the one before. The bound of 1440 bytes allows
             // 45 bits a sample.
             return i == 100 ? 3 * 3600 * US_PER_SECOND : US_PER_SECOND;
         }),
         256 * 45 / 8},
        {"the clock set back and held, any double but NaN", block_of([&](int i, double& p) {
             // Any 64-bit pattern except NaN is allowed, which covers infinities, denormals and
             // both signs.
             do p = std::bit_cast<double>(random());
             while (std::isnan(p));
             if (i == 3) p = -0.0;
             if (i == 4) p = std::numeric_limits<double>::denorm_min();
             // Every third sample moves the clock back by up to an hour, and every other sample
             // repeats the time before it.
             return i % 3 == 0 ? -static_cast<std::int64_t>(random() % (3600 * US_PER_SECOND)) : 0;
         }),
         256 * 16 + 64},
    };
    for (const auto& c : cases) {
        BitWriter out;
        pack_samples(c.column.times, c.column.percents, out);
        EXPECT_LE(out.byte_size(), c.max_bytes) << c.name;
        const PackedSamples packed(out.data());
        std::vector<LocalTime> times(256);
        std::vector<double> percents(256);
        packed.unpack(times, percents);
        for (std::size_t i = 0; i < 256; ++i) {
            ASSERT_EQ(times[i], c.column.times[i]) << c.name << " sample " << i;
            // Bit patterns are compared so that -0.0 and +0.0 count as different, which == would
            // not do.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(percents[i]),
                      std::bit_cast<std::uint64_t>(c.column.percents[i]))
                << c.name << " sample " << i;
            // Reading one sample at a time must agree with the bulk `unpack` above.
            ASSERT_EQ(packed.time(i), c.column.times[i]) << c.name << " sample " << i;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(packed.percent(i)),
                      std::bit_cast<std::uint64_t>(c.column.percents[i]))
                << c.name << " sample " << i;
        }
    }
}

} // namespace
} // namespace cellora
