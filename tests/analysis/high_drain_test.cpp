/*
 * Checks the high-drain rule that the Sampler applies. classify_reading maps a reading to a state
 * code. finish_sample compares the newest percent with the oldest sample lying no more than 300 s
 * before it; when the drop reaches 4.0, it marks that window's on-battery samples as
 * STATE_HIGH_DRAIN and may return a notice. Each test loads past samples, then calls begin_sample
 * with the newest reading and time and finish_sample with the notification setting, in that order;
 * the run appends the newest sample. A fixture keeps one sampler across many runs, so the notice
 * throttle it holds can be observed.
 */
#include "analysis/high_drain.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "analysis/sampler.h"
#include "analysis_fixtures.h"

namespace cellora {
namespace {

using testing::at;
using testing::on_battery;
using testing::on_mains;
using testing::plus;

// A past sample to load: its time, its battery percent and the state it is stored with.
struct LoadedSample {
    LocalTime time;
    double percent;
    StateCode state;
};

// Samples every second from `from` up to (not including) `to`.
std::vector<LoadedSample> every_second(LocalTime from, LocalTime to,
                                       const std::function<double(double)>& percent_at_minute,
                                       const std::function<StateCode(LocalTime)>& state_at = {}) {
    std::vector<LoadedSample> out;
    for (LocalTime t = from; t < to; t = plus(t, 1.0)) {
        // Minutes are counted from 12:00, not from `from`, so earlier samples get negative
        // minutes; for example, 11:50 is minute −10.
        const double minute = seconds_between(at(12, 0), t) / 60.0;
        // Without a state function, every sample is on battery.
        out.push_back({t, percent_at_minute(minute), state_at ? state_at(t) : STATE_ON_BATTERY});
    }
    return out;
}

TEST(HighDrain, ClassifiesByMainsAndAnExactZeroChargeRate) {
    EXPECT_EQ(classify_reading(on_battery(50.0)), STATE_ON_BATTERY);
    EXPECT_EQ(classify_reading(on_mains(50.0)), STATE_CHARGING);
    // A mains reading with a charge rate of exactly 0 is full, while 12000 mW at 99 % counts as
    // charging.
    EXPECT_EQ(classify_reading(on_mains(100.0, 0)), STATE_FULL);
    EXPECT_EQ(classify_reading(on_mains(99.0, 12000)), STATE_CHARGING);
    PowerStatus null_rate = on_mains(100.0);
    null_rate.detail = DetailedStatus{};
    // An empty detail block has no charge rate, so mains at 100 % still reads as charging.
    EXPECT_EQ(classify_reading(null_rate), STATE_CHARGING);
    PowerStatus battery_zero_rate = on_battery(50.0);
    battery_zero_rate.detail = DetailedStatus{};
    battery_zero_rate.detail->charge_rate_mw = 0;
    // Off mains, a zero rate changes nothing.
    EXPECT_EQ(classify_reading(battery_zero_rate), STATE_ON_BATTERY);
}

// The newest sample is taken by a sampling run at 12:10:00 on battery unless
// the case says otherwise; the samples before it come from the log.
TEST(HighDrain, WindowsOfTheWorkedExamples) {
    const LocalTime newest = at(12, 10);
    // The result is flat at from_pct until from_minute, then a straight line down to to_pct at
    // 12:10. For example, linear(5, 84.0, 80.0) gives 82.0 at minute 7.5.
    auto linear = [](double from_minute, double from_pct, double to_pct) {
        return [=](double m) {
            if (m <= from_minute) return from_pct;
            return from_pct + (to_pct - from_pct) * (m - from_minute) / (10.0 - from_minute);
        };
    };
    struct Case {
        std::string name;
        std::vector<LoadedSample> loaded;
        PowerStatus reading;
        std::optional<LocalTime> window_start;
    };
    // Before 12:08, samples alternate between full and charging by the parity of their whole
    // second. From 12:08 on, they are on battery.
    const auto on_mains_before_1208 = [](LocalTime t) {
        if (t >= at(12, 8)) return STATE_ON_BATTERY;
        return (t.us / US_PER_SECOND) % 2 ? STATE_FULL : STATE_CHARGING;
    };
    // In order: 84.0 at 12:05:00 against 80.0 is a drop of 4.0. With 83.9 the drop is 3.9, and the
    // 70.0 dip in between is never looked at. In the sleep case, the last loaded sample at
    // 12:04:00 is over 300 s old. Mains states inside the window do not stop the test, but a mains
    // reading skips it. Samples at 12:20, dated after the newest, start the window with a drop of
    // 10.
    const Case cases[] = {
        {"drop of exactly 4.0 from exactly 300 s before",
         every_second(at(12, 3), newest, linear(5, 84.0, 80.0)), on_battery(80.0), at(12, 5)},
        {"drop of 3.9 despite a deeper dip in between",
         every_second(at(12, 3), newest,
                      [](double m) { return m <= 5 ? 83.9 : (m < 9 ? 70.0 : 80.5); }),
         on_battery(80.0), std::nullopt},
        {"the machine slept: the window holds the newest sample alone",
         every_second(at(12, 0), at(12, 4, 1), [](double) { return 95.0; }), on_battery(80.0),
         std::nullopt},
        {"mains removed at 12:08:00 inside the window",
         every_second(at(12, 3), newest, linear(5, 99.0, 95.0), on_mains_before_1208),
         on_battery(95.0), at(12, 5)},
        {"mains connected: nothing is tested",
         every_second(at(12, 3), newest, linear(5, 99.0, 80.0)), on_mains(80.0), std::nullopt},
        {"samples dated after the newest one count as inside",
         every_second(at(12, 20), at(12, 21), [](double) { return 90.0; }), on_battery(80.0),
         at(12, 20)},
    };
    for (const Case& c : cases) {
        SampleSeries series;
        for (const auto& s : c.loaded) series.append(s.time, s.percent, s.state);
        Sampler sampler(series);
        sampler.begin_sample(c.reading, newest);
        const SampleRun run = sampler.finish_sample(true);

        // A start index is reported exactly when the case expects a window.
        ASSERT_EQ(run.high_drain_start.has_value(), c.window_start.has_value()) << c.name;
        // Without a window, the boundary is set past every time, so no sample counts as marked.
        const LocalTime marked_from = c.window_start
                                          ? series.time(*run.high_drain_start)
                                          : LocalTime{std::numeric_limits<std::int64_t>::max()};
        if (c.window_start) {
            EXPECT_EQ(marked_from, *c.window_start) << c.name;
        }
        for (std::size_t i = 0; i < c.loaded.size(); ++i) {
            const StateCode before = c.loaded[i].state;
            // Only on-battery samples at or after the start become high drain; full and charging
            // samples keep their codes.
            const bool marked = before == STATE_ON_BATTERY && c.loaded[i].time >= marked_from;
            ASSERT_EQ(series.state(i), marked ? STATE_HIGH_DRAIN : before) << c.name << " #" << i;
        }
        const StateCode newest_state = classify_reading(c.reading);
        // The newest sample keeps its classified state unless a window was found and that state is
        // on battery.
        EXPECT_EQ(series.state(series.size() - 1),
                  c.window_start && newest_state == STATE_ON_BATTERY ? STATE_HIGH_DRAIN
                                                                     : newest_state)
            << c.name;
        // None of these cases meets the notice rule, which also looks at the window before this
        // one.
        EXPECT_FALSE(run.notice) << c.name;
    }
}

TEST(HighDrain, JustOverFiveMinutesIsOutsideTheWindow) {
    SampleSeries series;
    // This sample sits 300.000001 s before 12:10, one microsecond outside the window, even though
    // its 84.0 would give a drop of 4.0.
    series.append(at(12, 4, 59, 999'999), 84.0, STATE_ON_BATTERY);
    // This sample is inside the window, but 83.95 to 80.0 is only a drop of 3.95.
    series.append(at(12, 5, 0, 500'000), 83.95, STATE_ON_BATTERY);
    Sampler sampler(series);
    sampler.begin_sample(on_battery(80.0), at(12, 10));
    EXPECT_FALSE(sampler.finish_sample(true).high_drain_start);
    EXPECT_EQ(series.state(0), STATE_ON_BATTERY);
}

// 1 % per minute from 11:50 on: every window of five minutes drops 5 points.
class HighDrainNoticeRuns : public ::testing::Test {
protected:
    // Loads one sample per second from 11:50:00 to 12:09:59, starting at 100 % and falling one
    // point per minute.
    void SetUp() override {
        for (const auto& s : every_second(at(11, 50), at(12, 10), percent_at))
            series.append(s.time, s.percent, s.state);
    }
    static double percent_at(double minute) { return 90.0 - minute; }
    // The reading's percent follows the same line, so every window drops 5. Runs share the series
    // and the sampler, so each run also adds a sample.
    SampleRun run_at(LocalTime t, bool notify) {
        sampler.begin_sample(on_battery(percent_at(seconds_between(at(12, 0), t) / 60.0)), t);
        return sampler.finish_sample(notify);
    }

    SampleSeries series;
    // The sampler is built on the series declared above it. Members are initialised in declaration
    // order, so these two must stay in this order.
    Sampler sampler{series};
};

TEST_F(HighDrainNoticeRuns, ShowsOnceThenWaitsStrictlyMoreThan1200Seconds) {
    std::vector<LocalTime> shown;
    // Every run here has a window, so only the throttle decides when a notice shows.
    for (LocalTime t = at(12, 10); t <= at(12, 30, 1); t = plus(t, 1.0)) {
        const SampleRun run = run_at(t, true);
        ASSERT_TRUE(run.high_drain_start);
        if (run.notice) {
            EXPECT_EQ(run.notice->title, "电池耗电提示");
            EXPECT_EQ(run.notice->message, "高耗电提示");
            shown.push_back(t);
        }
    }
    // 12:30:00 is exactly 1200 s after the first notice and stays silent; 12:30:01 is the first
    // run past that point.
    EXPECT_EQ(shown, (std::vector<LocalTime>{at(12, 10), at(12, 30, 1)}));
    // The recorded time is that of the last notice shown.
    EXPECT_EQ(sampler.last_fast_warning_time(), at(12, 30, 1));
}

TEST_F(HighDrainNoticeRuns, SettingOffStillMarksButNeverNotifies) {
    const SampleRun off = run_at(at(12, 10), false);
    ASSERT_TRUE(off.high_drain_start);
    EXPECT_EQ(series.state(*off.high_drain_start), STATE_HIGH_DRAIN);
    EXPECT_FALSE(off.notice);
    // With notify off, no warning time is recorded, so the throttle has not started.
    EXPECT_FALSE(sampler.last_fast_warning_time());
    // Switched on, the next run notifies at once: no notice has been shown yet.
    EXPECT_TRUE(run_at(at(12, 10, 1), true).notice);
}

TEST(HighDrainNoticeRule, NeedsAPreviousWindowThatDroppedToo) {
    struct Case {
        std::string name;
        LocalTime first_loaded;
        double percent_at_1200;
        bool notice;
    };
    // Loaded: a flat or falling stretch before 12:05, then 84.0 at 12:05:00
    // falling to 80.0 at 12:10:00.
    const Case cases[] = {
        {"88 at 12:00, 84 at 12:05, 80 at 12:10", at(12, 0), 88.0, true},
        {"previous window dropped 3.9", at(12, 0), 87.9, false},
        {"the window starts at the first sample", at(12, 5), 0.0, false},
    };
    for (const Case& c : cases) {
        SampleSeries series;
        // The percent runs from percent_at_1200 at 12:00 down to 84.0 at 12:05, then to 80.0 at
        // 12:10; with 88.0, minute 2.5 gives 86.0. In the third case loading starts at 12:05,
        // where the formula gives 84.0 whatever percent_at_1200 is.
        for (const auto& s : every_second(c.first_loaded, at(12, 10), [&](double m) {
                 return m <= 5 ? c.percent_at_1200 - (c.percent_at_1200 - 84.0) * m / 5.0
                               : 84.0 - 4.0 * (m - 5.0) / 5.0;
             }))
            series.append(s.time, s.percent, s.state);
        Sampler sampler(series);
        sampler.begin_sample(on_battery(80.0), at(12, 10));
        const SampleRun run = sampler.finish_sample(true);
        // The current window always drops 4.0, so every case marks; only the notice differs.
        ASSERT_TRUE(run.high_drain_start) << c.name;
        EXPECT_EQ(run.notice.has_value(), c.notice) << c.name;
    }
}

} // namespace
} // namespace cellora
