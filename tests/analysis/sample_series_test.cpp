#include "analysis/sample_series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "analysis/history_sessions.h"

namespace cellora {
namespace {

// The log loader hands samples over in batches; the result must be the same
// series, and the same session index, as appending them one by one.
TEST(SampleSeries, BatchAppendsMatchSingleAppends) {
    std::mt19937_64 random(7);
    for (int round = 0; round < 40; ++round) {
        std::vector<LocalTime> times;
        std::vector<double> percents;
        std::vector<std::uint8_t> states;
        LocalTime t = from_civil({2025, 6, 1, 8, 0, 0});
        std::uint8_t state = 1;
        const int n = 1 + static_cast<int>(random() % 3000);
        for (int i = 0; i < n; ++i) {
            const auto roll = random() % 1000;
            if (roll < 5) state ^= 1;          // plugged in or out
            std::int64_t step = US_PER_SECOND; // the usual second
            if (roll >= 5 && roll < 10)
                step = (301 + random() % 5000) * US_PER_SECOND; // sleep
            else if (roll < 15)
                step = -static_cast<std::int64_t>(random() % 100) * US_PER_SECOND;
            else if (roll < 40)
                step = static_cast<std::int64_t>(random() % 3'000'000); // jitter
            else if (roll < 45)
                step = 300 * US_PER_SECOND; // the widest non-gap
            t.us += step;
            times.push_back(t);
            percents.push_back(static_cast<double>(random() % 10000) / 100.0);
            states.push_back(state);
        }
        SampleSeries single, batched;
        for (int i = 0; i < n; ++i)
            single.append(times[i], percents[i], static_cast<StateCode>(states[i]));
        for (std::size_t at = 0; at < times.size();) {
            const std::size_t len = std::min<std::size_t>(times.size() - at, 1 + random() % 700);
            batched.append_samples(std::span(times).subspan(at, len),
                                   std::span(percents).subspan(at, len),
                                   std::span(states).subspan(at, len));
            at += len;
        }
        ASSERT_EQ(batched.size(), single.size());
        for (std::size_t i = 0; i < single.size(); ++i) {
            ASSERT_EQ(batched.time(i), single.time(i));
            ASSERT_EQ(batched.percent(i), single.percent(i));
            ASSERT_EQ(batched.state(i), single.state(i));
        }
        const SessionIndex& a = single.session_index();
        const SessionIndex& b = batched.session_index();
        EXPECT_EQ(a.gap_threshold(), b.gap_threshold()) << round;
        EXPECT_TRUE(std::ranges::equal(a.state_breaks(), b.state_breaks())) << round;
        ASSERT_EQ(a.wide_spacings().size(), b.wide_spacings().size()) << round;
        for (std::size_t i = 0; i < a.wide_spacings().size(); ++i) {
            EXPECT_EQ(a.wide_spacings()[i].index, b.wide_spacings()[i].index);
            EXPECT_EQ(a.wide_spacings()[i].spacing_us, b.wide_spacings()[i].spacing_us);
        }
        EXPECT_EQ(get_history_sessions(batched), get_history_sessions_full_scan(single)) << round;
    }
}

// The first sample at or after a time, in order of arrival, against a plain
// walk: series that step back in time, repeat times and cross many blocks,
// filled one by one and in batches, probed at, between and beyond their times.
TEST(SampleSeries, FirstIndexAtOrAfterMatchesAWalk) {
    std::mt19937_64 random(11);
    EXPECT_EQ(SampleSeries{}.first_index_at_or_after(LocalTime{0}), 0u);
    for (int round = 0; round < 30; ++round) {
        std::vector<LocalTime> times;
        LocalTime t = from_civil({2025, 6, 1, 8, 0, 0});
        const int n = 1 + static_cast<int>(random() % 20000);
        for (int i = 0; i < n; ++i) {
            const auto roll = random() % 1000;
            if (roll < 3)
                t.us -= static_cast<std::int64_t>(random() % 7200) * US_PER_SECOND; // clock back
            else if (roll < 50)
                ; // the same time again
            else
                t.us += US_PER_SECOND;
            times.push_back(t);
        }
        SampleSeries single;
        SampleSeries batch;
        for (const LocalTime time : times) single.append(time, 50.0, STATE_ON_BATTERY);
        const std::vector<double> percents(times.size(), 50.0);
        const std::vector<std::uint8_t> states(times.size(), STATE_ON_BATTERY);
        batch.append_samples(times, percents, states);
        for (int probe = 0; probe < 200; ++probe) {
            LocalTime at = times[random() % times.size()];
            at.us += static_cast<std::int64_t>(random() % 3) - 1; // at, just before, just after
            if (probe == 0) at.us = times.front().us - 1;
            if (probe == 1) at.us = std::max_element(times.begin(), times.end())->us + 1;
            std::size_t expected = 0;
            while (expected < times.size() && times[expected].us < at.us) ++expected;
            ASSERT_EQ(single.first_index_at_or_after(at), expected) << "round " << round;
            ASSERT_EQ(batch.first_index_at_or_after(at), expected) << "round " << round;
        }
    }
}

} // namespace
} // namespace cellora
