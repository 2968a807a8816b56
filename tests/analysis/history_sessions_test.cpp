/*
 * Checks get_history_sessions, which cuts a SampleSeries into finished stretches of one state,
 * newest first, against get_history_sessions_full_scan on every series. SeriesBuilder lays out
 * runs of samples with chosen states and spacings. expect_sessions requires the two cuts to agree
 * before it checks each session's start, duration and state. The last test grows series through a
 * Sampler, direct appends, state edits and clears. After every operation it also compares the
 * series' session-index threshold with gap_threshold computed over all sample times.
 */
#include "analysis/history_sessions.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "analysis/chart_geometry.h"
#include "analysis/high_drain.h"
#include "analysis/sampler.h"
#include "analysis_fixtures.h"

namespace cellora {
namespace {

using testing::at;
using testing::plus;

// The time of the first sample of every built series; expected starts are given in seconds after
// it.
const LocalTime T0 = at(8, 0);

// Appends runs of samples; every sample after the first lies `spacing`
// seconds after the one before, unless a gap says otherwise.
class SeriesBuilder {
public:
    SeriesBuilder& run(StateCode state, int count, double spacing = 1.0) {
        for (int i = 0; i < count; ++i) {
            // A run's first sample uses the gap left pending by gap() or by the previous run's
            // spacing. For example, run(B, 2, 59.9).run(C, 5) puts the charging samples at 119.8,
            // 120.8 and onward.
            const LocalTime t =
                series.empty() ? T0 : plus(series.time(series.size() - 1), pending_gap_);
            pending_gap_ = spacing;
            series.append(t, percent_, state);
            // Percent falls 0.01 per sample, so a session's start and end percents differ.
            percent_ -= 0.01;
        }
        return *this;
    }
    SeriesBuilder& gap(double seconds) {
        // Applies to the next sample only; a negative value steps the clock back.
        pending_gap_ = seconds;
        return *this;
    }
    SampleSeries series;

private:
    double pending_gap_ = 1.0;
    double percent_ = 90.0;
};

struct Expected {
    double start_offset; // seconds after T0
    // Whole seconds from the first to the last sample of the stretch.
    std::int64_t duration;
    StateCode state;
};

void expect_sessions(const SampleSeries& series, const std::vector<Expected>& expected,
                     const std::string& name) {
    const auto sessions = get_history_sessions(series);
    // The indexed cut must equal the full walk before any expected value is checked.
    EXPECT_EQ(sessions, get_history_sessions_full_scan(series)) << name;
    ASSERT_EQ(sessions.size(), expected.size()) << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sessions[i].start_time, plus(T0, expected[i].start_offset)) << name << " #" << i;
        EXPECT_EQ(sessions[i].duration_seconds, expected[i].duration) << name << " #" << i;
        EXPECT_EQ(sessions[i].state_code, expected[i].state) << name << " #" << i;
    }
}

TEST(HistorySessions, CutsFinishedStretchesNewestFirst) {
    constexpr auto B = STATE_ON_BATTERY;
    constexpr auto C = STATE_CHARGING;
    constexpr auto F = STATE_FULL;
    struct Case {
        std::string name;
        SeriesBuilder built;
        std::vector<Expected> sessions;
    };
    std::vector<Case> cases;
    cases.push_back({"no sample", SeriesBuilder{}, {}});
    cases.push_back({"one sample", std::move(SeriesBuilder{}.run(B, 1)), {}});
    // With no later state change, a stretch is still in progress and yields no session.
    cases.push_back(
        {"one state, no gap: still in progress", std::move(SeriesBuilder{}.run(B, 900)), {}});
    // 601 samples 1 s apart span 600 s; the charging stretch after them is unfinished.
    cases.push_back({"10 min on battery, then charging",
                     std::move(SeriesBuilder{}.run(B, 601).run(C, 30)),
                     {{0, 600, B}}});
    cases.push_back(
        {"59.9 s is dropped", std::move(SeriesBuilder{}.run(B, 2, 59.9).run(C, 5)), {}});
    // 61 samples span exactly 60 s, which makes 60 s the shortest battery stretch kept.
    cases.push_back(
        {"exactly 60 s is kept", std::move(SeriesBuilder{}.run(B, 61).run(C, 5)), {{0, 60, B}}});
    // Charging runs 0–120, full is at 121 and charging resumes from 122. The lone full sample
    // becomes a 0 s session and is kept, though a 59.9 s battery stretch is not.
    cases.push_back({"a single full sample splits the charging around it",
                     std::move(SeriesBuilder{}.run(C, 121).run(F, 1).run(C, 200)),
                     {{121, 0, F}, {0, 120, C}}});
    // The 3600 s pause ends the first stretch like a state change: its 600 samples give 599 s, and
    // the stretch after the pause is unfinished.
    cases.push_back({"an hour's pause parts a stretch",
                     std::move(SeriesBuilder{}.run(B, 600).gap(3600).run(B, 600)),
                     {{0, 599, B}}});
    // Each 100-sample stretch lasts 99 s, not 100, because the step to the next state's first
    // sample is not counted.
    cases.push_back({"newest first across states",
                     std::move(SeriesBuilder{}.run(C, 100).run(B, 100).run(F, 100).run(B, 3)),
                     {{200, 99, F}, {100, 99, B}, {0, 99, C}}});
    // The 200 s step back does not end the stretch. Its last battery sample falls at −52 s, so the
    // duration is negative.
    cases.push_back({"a clock step back inside a stretch: negative, dropped",
                     std::move(SeriesBuilder{}.run(B, 100).gap(-200).run(B, 50).run(C, 3)),
                     {}});
    for (const Case& c : cases) expect_sessions(c.built.series, c.sessions, c.name);
}

TEST(HistorySessions, HighDrainMarkingSplitsAStretch) {
    SeriesBuilder b;
    b.run(STATE_ON_BATTERY, 1200);
    // Samples 900 to 1099 are re-marked; samples 1100 to 1199 stay on battery and remain
    // unfinished.
    for (std::size_t i = 900; i < 1100; ++i) b.series.set_state(i, STATE_HIGH_DRAIN);
    expect_sessions(b.series, {{900, 199, STATE_HIGH_DRAIN}, {0, 899, STATE_ON_BATTERY}},
                    "marked 900..1099");
    // The newest session is the marked one, and its percents come from its own first and last
    // samples.
    const auto s = get_history_sessions(b.series).front();
    EXPECT_EQ(s.start_percent, b.series.percent(900));
    EXPECT_EQ(s.end_percent, b.series.percent(1099));
}

// The indexed cut against the full walk, on series that grow by sampling runs
// and by loaded samples, with gaps, steps back, state changes, markings,
// arbitrary state edits and clears.
TEST(HistorySessions, IndexedCutMatchesTheFullWalk) {
    // Fixed seeds make every failure reproducible from the seed and operation in the message.
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        std::mt19937_64 rng(seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        SampleSeries series;
        Sampler sampler(series);
        LocalTime t = at(0, 0);
        double percent = 80.0;
        StateCode loaded_state = STATE_ON_BATTERY;
        bool plugged = false;
        // Every third seed steps in whole seconds; the other seeds add up to 39999 µs of jitter to
        // each ordinary step.
        const bool whole_seconds = seed % 3 == 0;
        // Some series are sparse enough that the median, not the 300 s
        // floor, sets the threshold.
        const double base = seed % 4 == 1 ? 55.0 + static_cast<double>(seed) : 1.0;
        for (int op = 0; op < 700; ++op) {
            const double r = unit(rng);
            double step = base + (whole_seconds ? 0.0 : std::floor(unit(rng) * 40'000) / 1e6);
            // About 3 % of steps are pauses of 301 to 7300 s, 2 % step back by up to 899 s, 2 %
            // stand still, 2 % add 60 to 659 s, and 2 % land exactly on the current threshold.
            if (r < 0.03)
                step = 301.0 + std::floor(unit(rng) * 7000);
            else if (r < 0.05)
                step = -std::floor(unit(rng) * 900);
            else if (r < 0.07)
                step = 0.0;
            else if (r < 0.09)
                step = 60.0 + std::floor(unit(rng) * 600);
            else if (r < 0.11)
                step = series.session_index().gap_threshold(); // joined, just
            t = plus(t, step);
            // Percent mostly falls by 0.05 to 0.15 points; otherwise it rises by 0.3.
            percent += unit(rng) < 0.8 ? -0.05 - unit(rng) * 0.1 : 0.3;
            if (unit(rng) < 0.02) plugged = !plugged;
            const double kind = unit(rng);
            // About 60 % of operations are sampling runs, which notify on even operations. About
            // 35 % are loaded samples, 4 % are state edits, and the rest are clears; a state edit
            // drawn for an empty series becomes a clear.
            if (kind < 0.6) {
                PowerStatus reading = plugged
                                          ? testing::on_mains(percent, unit(rng) < 0.3 ? 0 : 9000)
                                          : testing::on_battery(percent);
                sampler.begin_sample(reading, t);
                sampler.finish_sample(op % 2 == 0);
            } else if (kind < 0.95) {
                if (unit(rng) < 0.05)
                    loaded_state = loaded_state ? STATE_CHARGING : STATE_ON_BATTERY;
                series.append(t, percent, loaded_state);
            } else if (kind < 0.99 && !series.empty()) {
                const auto i =
                    static_cast<std::size_t>(unit(rng) * static_cast<double>(series.size()));
                // Writes any code from 0 to 3 at a random index.
                series.set_state(i, static_cast<StateCode>(static_cast<int>(unit(rng) * 4)));
            } else {
                series.clear();
            }

            std::vector<LocalTime> times;
            for (std::size_t i = 0; i < series.size(); ++i) times.push_back(series.time(i));
            // Checked after every single operation, so the index must keep up with each append,
            // edit and clear as it happens.
            ASSERT_EQ(series.session_index().gap_threshold(), gap_threshold(times))
                << "seed " << seed << " op " << op;
            ASSERT_EQ(get_history_sessions(series), get_history_sessions_full_scan(series))
                << "seed " << seed << " op " << op;
        }
    }
}

} // namespace
} // namespace cellora
