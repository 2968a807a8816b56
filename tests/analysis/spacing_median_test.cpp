/*
 * Compares SpacingMedian, a running median of integer microsecond spacings reported in seconds (no
 * value when empty), bit for bit with median_of over every value so far. It also checks the
 * moved-from and cleared states.
 */
#include "analysis/spacing_median.h"

#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/chart_geometry.h"

namespace cellora {
namespace {

// Many repeats, both signs, odd and even counts: the running median must be
// the one a sort of all values gives, to the last bit.
TEST(SpacingMedian, FollowsTheSortedMedianAfterEveryInsert) {
    std::mt19937_64 rng(11);
    for (int round = 0; round < 40; ++round) {
        SpacingMedian running;
        std::vector<double> seconds;
        // Odd rounds draw from a spread of only 5 µs, so values repeat often. Every seventh value
        // gets an extra second.
        const std::int64_t spread = round % 2 ? 5 : 2'000'000;
        std::uniform_int_distribution<std::int64_t> value(-spread / 4, spread);
        for (int i = 0; i < 400; ++i) {
            const std::int64_t us = value(rng) + (i % 7 == 0 ? 1'000'000 : 0);
            running.insert(us);
            seconds.push_back(static_cast<double>(us) / US_PER_SECOND);
            std::vector<double> copy = seconds;
            ASSERT_EQ(running.median_seconds(), median_of(copy)) << round << " " << i;
        }
        EXPECT_EQ(running.count(), 400u);
    }
}

TEST(SpacingMedian, MovesAndClears) {
    SpacingMedian a;
    EXPECT_FALSE(a.median_seconds());
    // Sorted, these are 1, 2, 2, 3 s, and an even count takes the mean of the middle two, 2.0.
    // After two 10 s values the middle pair is 2 and 3, so 2.5.
    for (std::int64_t v : {3'000'000, 1'000'000, 2'000'000, 2'000'000}) a.insert(v);
    SpacingMedian b = std::move(a);
    EXPECT_EQ(b.median_seconds(), 2.0);
    EXPECT_FALSE(a.median_seconds()); // NOLINT(bugprone-use-after-move): left empty
    b.insert(10'000'000);
    b.insert(10'000'000);
    EXPECT_EQ(b.median_seconds(), 2.5);
    a = std::move(b);
    a.insert(1'000'000);
    EXPECT_EQ(a.median_seconds(), 2.0);
    a.clear();
    EXPECT_FALSE(a.median_seconds());
    a.insert(-4'000'000);
    EXPECT_EQ(a.median_seconds(), -4.0);
}

} // namespace
} // namespace cellora
