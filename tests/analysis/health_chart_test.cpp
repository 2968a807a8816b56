/*
 * Checks how daily capacity rows become the battery-health chart. health_chart_days counts the
 * usable days, and health_chart builds a full-charge line, a design line and a time window.
 * capacity_axis picks the vertical range and step, and capacity_steps_for_height sets how many
 * steps a plot of a given height may take. Rows come from the row helper and expected points from
 * midnight, so each point is expected at the start of its local date; the window's ticks are read
 * back through time_ticks.
 */
#include "analysis/health_chart.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace cellora {
namespace {

// All time fields are zero: this is the instant at which every point of that date is expected.
LocalTime midnight(int year, int month, int day) {
    return from_civil({year, month, day, 0, 0, 0, 0});
}

// Design defaults to 50000, so most rows vary only the full-charge value; the last HealthRow field
// is always left empty here.
HealthRow row(LocalDate date, std::optional<std::int64_t> full,
              std::optional<std::int64_t> design = 50000) {
    return HealthRow{date, full, design, std::nullopt};
}

// Only days with a real full-charge capacity count; the chart waits for two.
TEST(HealthChart, CountsDaysWithAFullCapacityAndWaitsForTwo) {
    // Each case gives its rows and the number of distinct dates whose full capacity is neither
    // null nor zero.
    const struct {
        const char* name;
        std::vector<HealthRow> rows;
        int days;
    } cases[] = {
        {"none", {}, 0},
        {"one", {row({2025, 5, 1}, 48000)}, 1},
        {"a null and a zero are no days",
         {row({2025, 5, 1}, 48000), row({2025, 5, 2}, std::nullopt), row({2025, 5, 3}, 0)},
         1},
        {"a day twice counts once", {row({2025, 5, 1}, 48000), row({2025, 5, 1}, 47000)}, 1},
        {"two", {row({2025, 5, 1}, 48000), row({2025, 5, 2}, 47990)}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(health_chart_days(c.rows), c.days);
        // The chart exists exactly when the counted days reach MIN_HEALTH_CHART_DAYS, so the count
        // and the optional are checked together.
        EXPECT_EQ(health_chart(c.rows).has_value(), c.days >= MIN_HEALTH_CHART_DAYS);
    }
}

TEST(HealthChart, OnePointPerDayInDateOrderWithTheDesignLineOfItsOwn) {
    // Out of order, a repeated day (its first row wins), a day without a
    // design capacity and one without a full capacity.
    const std::vector<HealthRow> rows{
        row({2025, 5, 3}, 47900),
        row({2025, 5, 1}, 48000),
        row({2025, 5, 3}, 40000),
        row({2025, 5, 2}, 47950, std::nullopt),
        row({2025, 5, 4}, std::nullopt, 50000),
    };
    const std::optional<HealthChart> chart = health_chart(rows);
    ASSERT_TRUE(chart.has_value());
    // Points are sorted by date. Day 3 keeps 47900 from its first row rather than 40000, and day 4
    // is left out because its full capacity is null.
    EXPECT_EQ(chart->full, (std::vector<CapacityPoint>{{midnight(2025, 5, 1), 48000},
                                                       {midnight(2025, 5, 2), 47950},
                                                       {midnight(2025, 5, 3), 47900}}));
    // The design line is built apart from the full line: day 2 drops out for its null design
    // value, while day 4, which lacks only the full value, stays.
    EXPECT_EQ(chart->design, (std::vector<CapacityPoint>{{midnight(2025, 5, 1), 50000},
                                                         {midnight(2025, 5, 3), 50000},
                                                         {midnight(2025, 5, 4), 50000}}));
    // The window spans the days of the full-charge line.
    EXPECT_EQ(chart->window.left, midnight(2025, 5, 1));
    // Day 4 lies on the design line only, so it does not widen the window.
    EXPECT_EQ(chart->window.right, midnight(2025, 5, 3));
}

// Daily rows never get ticks between days; longer spans take the round
// steps of the other charts.
TEST(HealthChart, TicksFallOnDaysOrCoarserRoundSteps) {
    // Both rows have full capacities. The optional is dereferenced on the assumption that two days
    // are enough for a chart.
    const auto window_of = [](LocalDate first, LocalDate last) {
        return health_chart(std::vector<HealthRow>{row(first, 48000), row(last, 47000)})->window;
    };
    const XWindow two_days = window_of({2025, 5, 1}, {2025, 5, 2});
    // At the minimum step, two days give exactly their two midnights.
    EXPECT_EQ(two_days.tick_step, MIN_HEALTH_TICK_STEP);
    EXPECT_EQ(time_ticks(two_days),
              (std::vector<LocalTime>{midnight(2025, 5, 1), midnight(2025, 5, 2)}));

    const XWindow week = window_of({2025, 5, 1}, {2025, 5, 6});
    EXPECT_EQ(week.tick_step, MIN_HEALTH_TICK_STEP);
    // May 1 to May 6 is six dates, so six ticks means one tick per day and none in between.
    EXPECT_EQ(time_ticks(week).size(), 6u);

    for (const auto& [first, last] : {std::pair{LocalDate{2025, 1, 1}, LocalDate{2025, 5, 1}},
                                      std::pair{LocalDate{2024, 5, 1}, LocalDate{2025, 5, 1}}}) {
        const XWindow long_span = window_of(first, last);
        // Spans of four months and of a year use tick_step over the two day starts.
        EXPECT_EQ(long_span.tick_step, tick_step(start_of(first), start_of(last)));
        const std::vector<LocalTime> ticks = time_ticks(long_span);
        EXPECT_GE(ticks.size(), 4u);
        EXPECT_LE(ticks.size(), 9u);
        // Whatever coarser step is chosen, each tick must still land on midnight.
        for (LocalTime tick : ticks) EXPECT_EQ(to_civil(tick).hour, 0);
    }
}

TEST(HealthChart, CapacityAxisTakesTheFinestRoundStepThatFits) {
    // Every value is placed at the same instant, because only the capacities matter to the axis.
    const auto points = [](std::vector<double> mwh) {
        std::vector<CapacityPoint> out;
        for (double v : mwh) out.push_back({midnight(2025, 5, 1), v});
        return out;
    };
    // Traces of the other cases: with 3 steps allowed, the wearing data takes 40000–55000 in steps
    // of 5000. The flat 50000 line still gets 1000 of room. For 10–2000, the low end would fall to
    // −30 and is clamped to 0, topping out at 2250 with nine steps of 250.
    const struct {
        const char* name;
        std::vector<double> full, design;
        int max_steps;
        double low, high, step;
    } cases[] = {
        // 45000–50000 with 1000 of room each side (2 % of the top value).
        {"a wearing battery", {47000, 45000}, {50000}, 9, 44000, 51000, 1000},
        {"a short plot", {47000, 45000}, {50000}, 3, 40000, 55000, 5000},
        {"a flat line gets room", {50000, 50000}, {50000}, 9, 49000, 51000, 250},
        {"never below zero", {10, 2000}, {}, 9, 0, 2250, 250},
        {"steps are clamped to at least one", {47000, 45000}, {50000}, 0, 40000, 60000, 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CapacityAxis axis = capacity_axis(points(c.full), points(c.design), c.max_steps);
        EXPECT_EQ(axis.low, c.low);
        EXPECT_EQ(axis.high, c.high);
        EXPECT_EQ(axis.step, c.step);
        ASSERT_FALSE(axis.ticks.empty());
        EXPECT_EQ(axis.ticks.front(), c.low);
        EXPECT_EQ(axis.ticks.back(), c.high);
        // Ticks minus one is the step count. A max_steps of 0 is compared as 1, as in the clamp
        // case, where a single step of 20000 spans 40000–60000.
        EXPECT_LE(static_cast<int>(axis.ticks.size()) - 1, std::max(c.max_steps, 1));
    }
}

// With 8 as the second argument, the change from 2 to 3 steps falls exactly at height 48. A zero
// height or a zero second argument still gives 1, and large heights stop at MAX_CAPACITY_STEPS.
TEST(HealthChart, StepsForAPlotHeight) {
    EXPECT_EQ(capacity_steps_for_height(0.0, 8.0), 1);
    EXPECT_EQ(capacity_steps_for_height(47.9, 8.0), 2);
    EXPECT_EQ(capacity_steps_for_height(48.0, 8.0), 3);
    EXPECT_EQ(capacity_steps_for_height(1000.0, 8.0), MAX_CAPACITY_STEPS);
    EXPECT_EQ(capacity_steps_for_height(100.0, 0.0), 1);
}

} // namespace
} // namespace cellora
