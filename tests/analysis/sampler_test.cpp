/*
 * Drives Sampler over a SampleSeries. begin_sample appends the reading to the series at once, and
 * finish_sample classifies it and returns a SampleRun. The rate comes from the sampler's memory of
 * its own previous run, not from the series, so loaded or cleared samples leave it alone. PlotView
 * reads the series in place up to 300 samples and keeps every step-th one beyond that.
 */
#include "analysis/sampler.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "analysis_fixtures.h"

namespace cellora {
namespace {

using testing::at;
using testing::on_battery;
using testing::on_mains;
using testing::plus;

// Each sample needs both halves in this order. A second finish_sample without a new begin_sample
// throws std::logic_error.
SampleRun run(Sampler& sampler, const PowerStatus& reading, LocalTime now) {
    sampler.begin_sample(reading, now);
    return sampler.finish_sample(true);
}

TEST(Sampler, InstantaneousRateSpansConsecutiveRunsOfThisSampler) {
    SampleSeries series;
    series.append(at(11, 59, 59), 99.0, STATE_ON_BATTERY); // loaded: never the previous sample
    Sampler sampler(series);

    EXPECT_FALSE(run(sampler, on_battery(80.0), at(12, 0)).rate_per_hour);
    // 80.0 to 79.5 in 30 s is -0.5% per half minute, so -60%/h.
    EXPECT_DOUBLE_EQ(*run(sampler, on_battery(79.5), at(12, 0, 30)).rate_per_hour, -60.0);
    // Mains or not, the rate spans the two runs.
    EXPECT_DOUBLE_EQ(*run(sampler, on_mains(80.0), at(12, 1)).rate_per_hour, 60.0);
    // A clock that did not move forward gives none, but still moves the memory.
    EXPECT_FALSE(run(sampler, on_battery(80.0), at(12, 1)).rate_per_hour);
    // The clock went back from 12:01 to 12:00:30, so this run has no rate, yet the reading becomes
    // the memory: the next run measures 70 to 69 over 60 s, -60%/h.
    EXPECT_FALSE(run(sampler, on_battery(70.0), at(12, 0, 30)).rate_per_hour);
    EXPECT_DOUBLE_EQ(*run(sampler, on_battery(69.0), at(12, 1, 30)).rate_per_hour, -60.0);
}

TEST(Sampler, AppendsOneClassifiedSampleBeforeTheLogWrite) {
    SampleSeries series;
    Sampler sampler(series);
    sampler.begin_sample(on_mains(100.0, 0), at(12, 0, 0, 250'000));
    // Between the two halves the caller writes the log line; the sample is
    // already in the series by then.
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(series.time(0), at(12, 0, 0, 250'000));
    EXPECT_EQ(series.percent(0), 100.0);
    const SampleRun r = sampler.finish_sample(true);
    EXPECT_EQ(r.state, STATE_FULL);
    EXPECT_EQ(series.state(0), STATE_FULL);
    EXPECT_EQ(r.now, at(12, 0, 0, 250'000));
    EXPECT_EQ(r.plot_view.size(), 1u);
    EXPECT_EQ(r.forecast.line, "电池已充满");
    EXPECT_THROW(sampler.finish_sample(true), std::logic_error);
}

TEST(Sampler, AClearEmptiesTheSeriesButKeepsTheMemories) {
    SampleSeries series;
    Sampler sampler(series);
    // 601 one-second runs, each losing 1/60 %, set the fast-drain warning time; the last run is
    // 80% at 12:10:00.
    for (int s = 0; s <= 600; ++s) run(sampler, on_battery(90.0 - s / 60.0), plus(at(12, 0), s));
    ASSERT_TRUE(sampler.last_fast_warning_time());
    const LocalTime warned = *sampler.last_fast_warning_time();

    series.clear();
    // The memory outlives the clear: 80% at 12:10 to 70% at 12:11 is -10% a minute, -600%/h. The
    // new series starts no high-drain stretch, and the warning time is kept.
    const SampleRun first = run(sampler, on_battery(70.0), at(12, 11));
    EXPECT_EQ(series.size(), 1u);
    EXPECT_FALSE(first.high_drain_start);
    ASSERT_TRUE(first.rate_per_hour); // from the last run before the clear
    EXPECT_DOUBLE_EQ(*first.rate_per_hour, -600.0);
    EXPECT_EQ(sampler.last_fast_warning_time(), warned);
}

TEST(Sampler, PlotViewIsTheSeriesUpTo300SamplesThenEveryStepth) {
    SampleSeries series;
    Sampler sampler(series);
    // 299 preloaded samples plus one run make exactly 300, and the pointer check shows the view
    // shares the series' storage.
    for (int i = 0; i < 299; ++i) series.append(plus(at(8, 0), i), 50.0, STATE_CHARGING);
    SampleRun r = run(sampler, on_mains(50.0), plus(at(8, 0), 299));
    ASSERT_EQ(series.size(), 300u);
    EXPECT_TRUE(r.plot_view.reads_series());
    EXPECT_EQ(r.plot_view.times().data(), series.leading_times(300).data());
    EXPECT_EQ(r.plot_view.size(), 300u);

    // At 301 samples the step is 2, keeping indices 0, 2, ..., 300: 151 points that include the
    // newest.
    r = run(sampler, on_mains(50.0), plus(at(8, 0), 300));
    EXPECT_FALSE(r.plot_view.reads_series());
    EXPECT_EQ(r.plot_view.step(), 2u);
    EXPECT_EQ(r.plot_view.size(), 151u);
    EXPECT_EQ(r.plot_view.times().back(), series.time(300));
}

TEST(PlotView, ThinningTable) {
    const struct {
        std::size_t length, step, points;
        bool has_newest;
    } cases[] = {{0, 1, 0, false},    {300, 1, 300, true},  {301, 2, 151, true},
                 {599, 2, 300, true}, {600, 3, 200, false}, {900, 4, 225, false}};
    SampleSeries series;
    // The series grows from case to case, and each sample's percent equals its index, so
    // percents()[i] must be i * step. The newest sample shows only when length - 1 is a multiple
    // of step: 599 keeps 598, while 600 stops at 597.
    for (const auto& c : cases) {
        while (series.size() < c.length)
            series.append(plus(at(0, 0), static_cast<double>(series.size())),
                          static_cast<double>(series.size()), STATE_ON_BATTERY);
        const PlotView view(series);
        EXPECT_EQ(view.step(), c.step) << c.length;
        ASSERT_EQ(view.size(), c.points) << c.length;
        for (std::size_t i = 0; i < view.size(); ++i)
            ASSERT_EQ(view.percents()[i], static_cast<double>(i * c.step)) << c.length;
        if (c.length > 0) {
            EXPECT_EQ(view.times().back() == series.time(c.length - 1), c.has_newest) << c.length;
        }
    }
}

} // namespace
} // namespace cellora
