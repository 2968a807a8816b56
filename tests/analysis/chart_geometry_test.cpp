/*
 * Tests the chart geometry helpers on synthetic times built from lists of spacings. A gap
 * threshold is derived from the spacings. That same threshold then drives both the segments with
 * their fill chunks and the NaN-broken line, so the cases check that both split at the same gaps.
 * Further tests cover NaN percents acting as breaks, a segment's colour taken from its later
 * point, the tick interval taken from a span's minutes, and the history and forecast x windows
 * against a fixed test clock.
 */
#include "analysis/chart_geometry.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "analysis_fixtures.h"

namespace cellora {
namespace {

using testing::at;
using testing::plus;
using testing::TestClock;

// Every series starts here, so the case spacings alone fix each point's time.
const LocalTime T0 = at(9, 0);

// Each spacing in seconds is added to the previous time, so a negative one steps the clock back,
// and an empty list still yields the single point T0.
std::vector<LocalTime> times_with_spacings(const std::vector<double>& spacings) {
    std::vector<LocalTime> out{T0};
    for (double d : spacings) out.push_back(plus(out.back(), d));
    return out;
}

// Percents fall by one from 90 per point, e.g. 90, 89, 88 for three points, so every value is
// distinct.
std::vector<double> percents_for(std::size_t n) {
    std::vector<double> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(90.0 - static_cast<double>(i));
    return out;
}

TEST(ChartGeometry, GapThresholdFromTheMedianSpacing) {
    struct Case {
        std::vector<double> spacings;
        double threshold;
    };
    // The expected thresholds are five times the median spacing but never below 300 s: {60, 60,
    // 60, 60, 300} has median 60 and gives 300, {100, 200} has median 150 and gives 750, and {0.2,
    // 0.3} gives 1.25, which is raised to 300.
    const Case cases[] = {
        {{1, 1, 1000}, 300.0},         {{60, 60, 60, 60, 300}, 300.0},
        {{100, 100, 100, 100}, 500.0}, {{100, 200}, 750.0}, // even count: mean of the middle two
        {{200, 120, 100, 200}, 800.0},                      // sorted 100 120 200 200
        {{-50, 100, 100}, 500.0}, // a clock step backwards is a spacing too
        {{0.2, 0.3}, 300.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gap_threshold(times_with_spacings(c.spacings)), c.threshold)
            << ::testing::PrintToString(c.spacings);
    // No times and a single time both have no spacing and fall back to the 300 s floor.
    EXPECT_EQ(gap_threshold({}), 300.0);
    EXPECT_EQ(gap_threshold(times_with_spacings({})), 300.0);
}

TEST(ChartGeometry, SegmentsFillsAndBreaksAgreeOnGaps) {
    struct Case {
        std::string name;
        std::vector<double> spacings;
        std::size_t segments;
        std::vector<std::size_t> chunk_sizes;
        std::vector<double> break_offsets; // seconds after the point before the gap
    };
    // Segments count consecutive pairs less the gaps, chunks hold only runs of two or more points,
    // and each break lies half a gap after the point before it. In the isolated-point case the
    // median spacing of 1 s gives a 300 s threshold, so both 2000 s spacings are gaps: seven pairs
    // give five segments, and the chunks hold 4 and 3 points while the lone point is in none. A
    // spacing of exactly 300 s is not a gap; 300.5 s is.
    const Case cases[] = {
        {"no points", {}, 0, {}, {}},
        {"1 s, 1 s, 1000 s", {1, 1, 1000}, 2, {3}, {500}},
        {"a gap of an odd number of microseconds: its half goes to even",
         {1, 1, 1000.000003},
         2,
         {3},
         {500.000002}},
        {"five spacings of 60 s then 300 s", {60, 60, 60, 60, 300}, 5, {6}, {}},
        {"five spacings of 60 s then 300.5 s", {60, 60, 60, 60, 300.5}, 4, {5}, {150.25}},
        {"two points far apart", {50000}, 1, {2}, {}},
        {"three points far apart", {5000, 10000}, 2, {3}, {}},
        {"a point isolated between two gaps", {1, 1, 1, 2000, 2000, 1, 1}, 5, {4, 3}, {1000, 1000}},
    };
    for (const Case& c : cases) {
        // The no-points case has no times at all.
        const auto times =
            c.name == "no points" ? std::vector<LocalTime>{} : times_with_spacings(c.spacings);
        const auto percents = percents_for(times.size());
        const std::vector<StateCode> states(times.size(), STATE_ON_BATTERY);
        // The threshold comes from gap_threshold itself, so these expectations rest on the rule
        // checked above.
        const double threshold = gap_threshold(times);

        const HistorySegments h = build_history_segments(times, percents, states, threshold);
        EXPECT_EQ(h.segments.size(), c.segments) << c.name;
        EXPECT_EQ(h.colors.size(), c.segments) << c.name;
        std::vector<std::size_t> chunk_sizes;
        for (const FillChunk& f : h.fill_chunks) {
            EXPECT_EQ(f.times.size(), f.percents.size()) << c.name;
            chunk_sizes.push_back(f.times.size());
        }
        EXPECT_EQ(chunk_sizes, c.chunk_sizes) << c.name;
        for (const Segment& s : h.segments)
            EXPECT_LE(seconds_between(s.from.time, s.to.time), threshold) << c.name;

        const BrokenLine line = insert_gap_breaks(times, percents, threshold);
        // The broken line keeps every point and adds exactly one NaN point per gap.
        ASSERT_EQ(line.times.size(), times.size() + c.break_offsets.size()) << c.name;
        std::size_t breaks = 0;
        for (std::size_t i = 0; i < line.times.size(); ++i) {
            if (!std::isnan(line.percents[i])) continue;
            ASSERT_LT(breaks, c.break_offsets.size()) << c.name;
            // A break always sits after the point before its gap, so it is never first and i - 1
            // is in range; a 1000 s gap puts it 500 s later.
            EXPECT_EQ(line.times[i], plus(line.times[i - 1], c.break_offsets[breaks])) << c.name;
            ++breaks;
        }
        EXPECT_EQ(breaks, c.break_offsets.size()) << c.name;
    }
}

// A percent read back as NaN (the log changed under the series) is a break
// like a gap: no piece and no fill holds one or crosses it.
TEST(ChartGeometry, AMissingPercentBreaksPiecesAndFills) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto times = times_with_spacings({1, 1, 1, 1, 1, 1, 1});
    // Only indices 1–2 and 4–5 are valid neighbours, and the 84 at index 7 follows a NaN and forms
    // no piece.
    const std::vector<double> percents{nan, 90, 89, nan, 87, 86, nan, 84};
    const std::vector<StateCode> states(times.size(), STATE_ON_BATTERY);
    const HistorySegments h = build_history_segments(times, percents, states, 300.0);
    EXPECT_EQ(h.segments, (std::vector<Segment>{{{times[1], 90}, {times[2], 89}},
                                                {{times[4], 87}, {times[5], 86}}}));
    EXPECT_EQ(h.colors.size(), 2u);
    EXPECT_EQ(h.fill_chunks, (std::vector<FillChunk>{{{times[1], times[2]}, {90, 89}},
                                                     {{times[4], times[5]}, {87, 86}}}));
    // With every percent NaN there is nothing to fill.
    EXPECT_TRUE(build_history_segments(times, std::vector<double>(times.size(), nan), states, 300.0)
                    .fill_chunks.empty());
}

TEST(ChartGeometry, APieceTakesTheColourOfItsLaterEnd) {
    const auto times = times_with_spacings({1, 1, 1, 1});
    const auto percents = percents_for(5);
    // Segment i takes the colour of states[i + 1]: charging, high drain, full, then on battery, so
    // charging and full share one colour string.
    const std::vector<StateCode> states{STATE_ON_BATTERY, STATE_CHARGING, STATE_HIGH_DRAIN,
                                        STATE_FULL, STATE_ON_BATTERY};
    const HistorySegments h = build_history_segments(times, percents, states, 300.0);
    EXPECT_EQ(h.colors,
              (std::vector<std::string_view>{"#28a745", "#dc3545", "#28a745", "#007bff"}));
    EXPECT_EQ(h.segments[1], (Segment{{times[1], 89.0}, {times[2], 88.0}}));

    // Three states for five points: the pieces ending at indices 3 and 4 have no state and get the
    // same string as on battery.
    const std::vector<StateCode> short_states{STATE_CHARGING, STATE_CHARGING, STATE_CHARGING};
    const HistorySegments s = build_history_segments(times, percents, short_states, 300.0);
    EXPECT_EQ(s.colors,
              (std::vector<std::string_view>{"#28a745", "#28a745", "#007bff", "#007bff"}));
}

TEST(ChartGeometry, TickSpacingIsAFifthOfTheMinutesHalvesToEven) {
    const struct {
        double minutes;
        std::int64_t interval;
    } cases[] = {{15, 3},    {20, 4},    {22.5, 4},      {27.5, 6},      {60, 12},
                 {62.5, 12}, {67.5, 14}, {24 * 60, 288}, {72 * 60, 864}, {2, 1},
                 {0, 1},     {-30, 1},   {7.5, 2},       {12.5, 2}};
    // Expected intervals are the minutes over five, rounded half to even and at least 1: 22.5
    // gives 4.5 and so 4, 27.5 gives 5.5 and so 6, 12.5 gives 2.5 and so 2, while 2, 0 or a
    // negative span give 1.
    for (const auto& c : cases)
        EXPECT_EQ(tick_interval_minutes(T0, plus(T0, c.minutes * 60.0)), c.interval) << c.minutes;
}

TEST(ChartGeometry, TimeWindows) {
    const auto minutes = TickStep::of_minutes;
    // The clock reads 20:00 while now is 12:00, so a window at 20:00 shows it was placed on the
    // clock's time, which these cases expect only when there are no points.
    TestClock clock(at(20, 0));
    const LocalTime wall = at(20, 0);
    const LocalTime now = at(12, 0);
    EXPECT_EQ(history_x_window({}, now, clock), (XWindow{plus(wall, -900), wall, minutes(2)}));
    EXPECT_EQ(forecast_x_window({}, now, at(13, 0), clock),
              (XWindow{wall, plus(wall, 900), minutes(2)}));

    const std::vector<LocalTime> one{now};
    // A single point gets a 900 s window reaching right from it, while span_900 is already 900 s
    // long and keeps its bounds.
    EXPECT_EQ(history_x_window(one, now, clock), (XWindow{now, plus(now, 900), minutes(2)}));

    const std::vector<LocalTime> span_900{plus(now, -900), now};
    EXPECT_EQ(history_x_window(span_900, now, clock), (XWindow{plus(now, -900), now, minutes(2)}));
    const std::vector<LocalTime> span_hour{plus(now, -3600), now};
    EXPECT_EQ(history_x_window(span_hour, now, clock),
              (XWindow{plus(now, -3600), now, minutes(10)}));

    // The forecast window ends at a later predicted end, else at now, and
    // reaches left when short.
    for (const auto& end :
         {std::optional<LocalTime>{}, std::optional{now}, std::optional{plus(now, -60)}})
        EXPECT_EQ(forecast_x_window(one, now, end, clock),
                  (XWindow{plus(now, -900), now, minutes(2)}));
    // With an end 30 minutes ahead, the window runs from the first point to that end.
    EXPECT_EQ(forecast_x_window(span_hour, now, plus(now, 1800), clock),
              (XWindow{plus(now, -3600), plus(now, 1800), minutes(15)}));
    const std::vector<LocalTime> sixty_hours_old{plus(now, -60 * 3600.0), now};
    EXPECT_EQ(forecast_x_window(sixty_hours_old, now, plus(now, 72 * 3600.0), clock),
              (XWindow{plus(now, -60 * 3600.0), plus(now, 72 * 3600.0), minutes(1440)}));

    // A clock set back: now lies before the first point.
    const std::vector<LocalTime> ahead{plus(now, 600), plus(now, 700)};
    // The history window keeps the points ahead and stretches right to 900 s, while the forecast
    // window ends at now and reaches left, leaving those points outside.
    EXPECT_EQ(history_x_window(ahead, now, clock),
              (XWindow{plus(now, 600), plus(now, 1500), minutes(2)}));
    EXPECT_EQ(forecast_x_window(ahead, now, std::nullopt, clock),
              (XWindow{plus(now, -900), now, minutes(2)}));

    // A range that leaves older samples out starts the window where it
    // starts, not at its first shown point; short, the window still grows.
    const LocalTime day_ago = plus(now, -86400);
    const std::vector<LocalTime> thinned{plus(day_ago, 200), plus(now, -100)};
    // The window ends at now, although the last shown point is 100 s earlier.
    EXPECT_EQ(history_x_window(thinned, now, clock, day_ago),
              (XWindow{day_ago, now, minutes(180)}));
    EXPECT_EQ(forecast_x_window(thinned, now, plus(now, 3600), clock, plus(now, -3 * 3600.0)),
              (XWindow{plus(now, -3 * 3600.0), plus(now, 3600), minutes(30)}));
    // A range start 300 s back leaves only 360 s up to the end, so the window is stretched left to
    // 900 s and starts at now - 840.
    EXPECT_EQ(forecast_x_window(one, now, plus(now, 60), clock, plus(now, -300)),
              (XWindow{plus(now, -840), plus(now, 60), minutes(2)}));
}

} // namespace
} // namespace cellora
