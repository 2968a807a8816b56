#include "analysis/chart_range.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "analysis/forecast_window.h"
#include "analysis/stride_cache.h"
#include "analysis_fixtures.h"

namespace cellora {
namespace {

using testing::at;
using testing::plus;

SampleSeries series_of(const std::vector<LocalTime>& times) {
    SampleSeries series;
    for (std::size_t i = 0; i < times.size(); ++i)
        series.append(times[i], 50.0 + static_cast<double>(i), STATE_ON_BATTERY);
    return series;
}

std::vector<LocalTime> times_of(const RangeView& view) {
    const auto times = view.points().times;
    return {times.begin(), times.end()};
}

TEST(ChartRange, RangesReachBackADayAWeekAMonthOrToTheStart) {
    EXPECT_EQ(range_seconds(ChartRange::Day), 86'400.0);
    EXPECT_EQ(range_seconds(ChartRange::Week), 7 * 86'400.0);
    EXPECT_EQ(range_seconds(ChartRange::Month), 30 * 86'400.0);
    EXPECT_EQ(range_seconds(ChartRange::All), std::nullopt);
}

// The range is a tail of the log in file order: it begins at the first sample
// at or after its start, the first of equal times; samples after it whose
// clock went back stay in, samples before it never come in.
TEST(ChartRange, TheRangeBeginsAtTheFirstSampleAtOrAfterItsStartInFileOrder) {
    const std::vector<LocalTime> times{at(10, 0), at(10, 1), at(10, 1),
                                       at(10, 2), at(9, 30), at(9, 31), // the clock went back
                                       at(10, 3)};
    const SampleSeries series = series_of(times);
    struct Case {
        const char* name;
        std::optional<LocalTime> start;
        std::size_t first;
        bool cut;
    };
    const Case cases[] = {
        {"no start: the whole series", std::nullopt, 0, false},
        {"before every sample", at(9, 0), 0, false},
        {"between the step back and the first sample", at(9, 45), 0, false},
        {"equal times: the first of them", at(10, 1), 1, true},
        {"after the equal times", at(10, 1, 30), 3, true},
        {"after the samples that went back", at(10, 2, 30), 6, true},
        {"after the newest sample", at(10, 4), 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RangeView view(series, c.start);
        EXPECT_EQ(view.first(), c.first);
        EXPECT_EQ(view.cut().has_value(), c.cut);
        if (c.cut) {
            EXPECT_EQ(view.cut(), c.start);
        }
        EXPECT_EQ(times_of(view), std::vector<LocalTime>(times.begin() + c.first, times.end()));
        EXPECT_EQ(view.points().percents.size(), times.size() - c.first);
        if (c.first < times.size()) {
            EXPECT_EQ(view.points().percents.front(), 50.0 + static_cast<double>(c.first));
        }
    }
}

TEST(ChartRange, ALongRangeIsThinnedOnIndicesThatStayWhileItSlides) {
    std::vector<LocalTime> times;
    for (int i = 0; i < 1000; ++i) times.push_back(plus(at(0, 0), i));
    const SampleSeries series = series_of(times);

    // 750 samples: every third, on multiples of three.
    const RangeView view(series, times[250]);
    ASSERT_EQ(view.points().size(), 250u);
    EXPECT_EQ(view.points().times.front(), times[252]);
    EXPECT_EQ(view.points().times.back(), times[999]);
    EXPECT_EQ(times_of(RangeView(series, times[251])), times_of(view));

    // Without a start: the plot view's own points.
    const PlotView whole(series);
    const RangeView all(series, std::nullopt);
    EXPECT_EQ(times_of(all), std::vector<LocalTime>(whole.times().begin(), whole.times().end()));
}

TEST(ChartRange, ASteadyStepStaysWhileTheRangesLengthSwaysByAFewPercent) {
    const struct {
        std::size_t step, steady;
    } cases[] = {{1, 1},   {4, 4},     {5, 5},     {7, 7},     {8, 8},     {9, 10},   {15, 16},
                 {29, 32}, {200, 224}, {225, 256}, {238, 256}, {256, 256}, {257, 320}};
    for (const auto& c : cases) EXPECT_EQ(steady_step(c.step), c.steady) << c.step;

    // The forecast chart's range follows the predicted empty time: over a
    // length that moves between 70,000 and 76,000 samples, the plot view's
    // rule moves the step among 234 to 254, the steady one keeps 256, and so
    // the samples chosen (at least 240 of them) stay the same ones.
    std::vector<LocalTime> times;
    for (int i = 0; i < 100'000; ++i) times.push_back(plus(at(0, 0), i));
    const SampleSeries series = series_of(times);
    std::vector<std::size_t> steps;
    for (std::size_t length = 70'000; length <= 76'000; length += 1'000) {
        const RangeView view(series, times[times.size() - length], nullptr, RangeStep::Steady);
        const auto shown = view.points().times;
        ASSERT_GE(shown.size(), 240u);
        ASSERT_LE(shown.size(), 300u);
        steps.push_back(static_cast<std::size_t>(shown[1].us - shown[0].us) / 1'000'000);
        EXPECT_EQ(shown.back(), times[99'840]) << length; // the last multiple of 256
        const RangeView plain(series, times[times.size() - length]);
        EXPECT_LE(plain.points().size(), 300u);
    }
    EXPECT_TRUE(std::ranges::all_of(steps, [](std::size_t step) { return step == 256; }));
}

// The charts draw run after run through the samples they kept, while the
// series grows far into its packed blocks and the range's start moves on or
// reaches back (the forecast chart's follows the predicted empty time): every
// run shows what a fresh read of the series shows.
TEST(ChartRange, KeptSamplesShowWhatAFreshReadShows) {
    SampleSeries series;
    StrideCache range_strides;
    StrideCache plot_strides;
    StrideCache steady_strides;
    std::mt19937_64 random(3);
    std::size_t back = 20'000; // samples the range reaches back
    const auto same = [](const PlotPoints& a, const PlotPoints& b) {
        return std::ranges::equal(a.times, b.times) && std::ranges::equal(a.percents, b.percents) &&
               std::ranges::equal(a.states, b.states);
    };
    for (int run = 0; run < 60; ++run) {
        const std::size_t more = run == 0 ? 150'000 : 1 + random() % 3'000;
        for (std::size_t k = 0; k < more; ++k) {
            const auto i = static_cast<double>(series.size());
            series.append(plus(at(0, 0), i), std::fmod(i * 0.37, 100.0),
                          series.size() % 5'000 < 2'500 ? STATE_ON_BATTERY : STATE_CHARGING);
        }
        if (random() % 4 == 0) back = 1'000 + random() % 140'000;
        const LocalTime from = plus(at(0, 0), static_cast<double>(series.size() - back));
        ASSERT_TRUE(same(RangeView(series, from, &range_strides).points(),
                         RangeView(series, from).points()))
            << "run " << run << ", " << back << " back";
        ASSERT_TRUE(same(PlotView(series, &plot_strides).points(), PlotView(series).points()))
            << "run " << run;
        ASSERT_TRUE(same(RangeView(series, from, &steady_strides, RangeStep::Steady).points(),
                         RangeView(series, from, nullptr, RangeStep::Steady).points()))
            << "run " << run << ", " << back << " back, steady step";
    }
}

TEST(ForecastWindow, ThreeTimesTheForecastAtLeastAnHourWithinTheRange) {
    const LocalTime now = at(12, 0);
    const double hour = 3600.0;
    const struct {
        const char* name;
        std::optional<LocalTime> end;
        std::optional<double> range;
        double seconds;
    } cases[] = {
        {"no forecast", std::nullopt, std::nullopt, hour},
        {"an end already passed", plus(now, -600), std::nullopt, hour},
        {"ten minutes ahead", plus(now, 600), std::nullopt, hour},
        {"half an hour ahead", plus(now, 1800), std::nullopt, 1.5 * hour},
        {"the longest forecast, whole history", plus(now, 72 * hour), std::nullopt, 216 * hour},
        {"the longest forecast within a day", plus(now, 72 * hour), 24 * hour, 24 * hour},
        {"five hours within a week", plus(now, 5 * hour), 7 * 24 * hour, 15 * hour},
    };
    for (const auto& c : cases)
        EXPECT_EQ(forecast_history_seconds(now, c.end, c.range), c.seconds) << c.name;
}

} // namespace
} // namespace cellora
