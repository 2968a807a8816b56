#include "analysis/sample_series.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace cellora
