/*
 * Runs three linked calls in the order a chart would. tick_step picks a round TickStep in minutes
 * or months for a window. time_ticks lays ticks on whole multiples of that step inside the window.
 * time_tick_labels names each tick as a clock time, as a date at midnight, or as a year and month
 * when the step is in months.
 */
#include "analysis/time_ticks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cellora {
namespace {

// Builds a local time from civil fields with zero microseconds; at() fixes the day to 2025-05-01.
LocalTime on(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return from_civil({year, month, day, hour, minute, second, 0});
}
LocalTime at(int hour, int minute, int second = 0) {
    return on(2025, 5, 1, hour, minute, second);
}

constexpr TickStep minutes(std::int64_t n) {
    return TickStep::of_minutes(n);
}
constexpr TickStep months(int n) {
    return TickStep::of_months(n);
}

// The spans the charts show, from a few minutes to a year: the step, every
// tick and every label. Only a midnight names its date; months name their year.
TEST(TimeTicks, RoundStepsAndLabelsThatNameTheirDay) {
    struct Case {
        const char* name;
        LocalTime left, right;
        TickStep step;
        std::vector<LocalTime> ticks;
        std::vector<std::string> labels;
    };
    // In the 10 min case, the first 2-minute mark after 14:03:27 is 14:04 and 14:14 lies past
    // 14:13:27, so there are five ticks. From 20:15:15 the first 3-hour tick is 21:00. Over 365
    // days the 2-month ticks keep to odd months from January, so they run July 2024 to May 2025.
    const std::vector<Case> cases{
        {"10 min",
         at(14, 3, 27),
         at(14, 13, 27),
         minutes(2),
         {at(14, 4), at(14, 6), at(14, 8), at(14, 10), at(14, 12)},
         {"14:04", "14:06", "14:08", "14:10", "14:12"}},
        {"3 h",
         at(9, 10),
         at(12, 10),
         minutes(30),
         {at(9, 30), at(10, 0), at(10, 30), at(11, 0), at(11, 30), at(12, 0)},
         {"09:30", "10:00", "10:30", "11:00", "11:30", "12:00"}},
        {"23 h across midnight",
         at(14, 20),
         on(2025, 5, 2, 13, 20),
         minutes(180),
         {at(15, 0), at(18, 0), at(21, 0), on(2025, 5, 2), on(2025, 5, 2, 3), on(2025, 5, 2, 6),
          on(2025, 5, 2, 9), on(2025, 5, 2, 12)},
         {"15:00", "18:00", "21:00", "05-02", "03:00", "06:00", "09:00", "12:00"}},
        // The 24-hour range starting in the evening: 21:00 is no date, and
        // the date comes three hours later, at its midnight.
        {"24 h from 20:15",
         on(2026, 12, 15, 20, 15, 15),
         on(2026, 12, 16, 20, 15, 15),
         minutes(180),
         {on(2026, 12, 15, 21), on(2026, 12, 16), on(2026, 12, 16, 3), on(2026, 12, 16, 6),
          on(2026, 12, 16, 9), on(2026, 12, 16, 12), on(2026, 12, 16, 15), on(2026, 12, 16, 18)},
         {"21:00", "12-16", "03:00", "06:00", "09:00", "12:00", "15:00", "18:00"}},
        {"2 d",
         at(10, 30),
         on(2025, 5, 3, 10, 30),
         minutes(360),
         {at(12, 0), at(18, 0), on(2025, 5, 2), on(2025, 5, 2, 6), on(2025, 5, 2, 12),
          on(2025, 5, 2, 18), on(2025, 5, 3), on(2025, 5, 3, 6)},
         {"12:00", "18:00", "05-02", "06:00", "12:00", "18:00", "05-03", "06:00"}},
        {"30 d: weeks from Monday",
         on(2025, 4, 1, 12),
         on(2025, 5, 1, 12),
         minutes(7 * 1440),
         {on(2025, 4, 7), on(2025, 4, 14), on(2025, 4, 21), on(2025, 4, 28)},
         {"04-07", "04-14", "04-21", "04-28"}},
        {"365 d: every other month from January, across the year's end",
         on(2024, 5, 1, 12),
         on(2025, 5, 1, 12),
         months(2),
         {on(2024, 7, 1), on(2024, 9, 1), on(2024, 11, 1), on(2025, 1, 1), on(2025, 3, 1),
          on(2025, 5, 1)},
         {"2024-07", "2024-09", "2024-11", "2025-01", "2025-03", "2025-05"}},
        {"3 years: half years",
         on(2023, 2, 10, 8),
         on(2026, 2, 10, 8),
         months(6),
         {on(2023, 7, 1), on(2024, 1, 1), on(2024, 7, 1), on(2025, 1, 1), on(2025, 7, 1),
          on(2026, 1, 1)},
         {"2023-07", "2024-01", "2024-07", "2025-01", "2025-07", "2026-01"}},
        {"the last quarter hour of a day stays within it",
         at(23, 44, 59),
         at(23, 59, 59),
         minutes(2),
         {at(23, 46), at(23, 48), at(23, 50), at(23, 52), at(23, 54), at(23, 56), at(23, 58)},
         {"23:46", "23:48", "23:50", "23:52", "23:54", "23:56", "23:58"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tick_step(c.left, c.right), c.step);
        const std::vector<LocalTime> ticks = time_ticks(c.left, c.right, c.step);
        EXPECT_EQ(ticks, c.ticks);
        // Labels take the window and step as well as the ticks, since the window's length decides
        // whether a day without a midnight tick is named.
        EXPECT_EQ(time_tick_labels(ticks, c.left, c.right, c.step), c.labels);
    }
}

// Ticks that a round step never gives: a window of more than a day without a
// midnight tick names the day at its first tick; a shorter one does not.
TEST(TimeTicks, AWindowOverADayWithoutMidnightNamesItsFirstDay) {
    // Twelve-hour ticks from 05:00 to 19:00 the next day span a 38-hour window with no midnight
    // tick, so the first label carries its date.
    const std::vector<LocalTime> ticks{at(6, 0), at(18, 0), on(2025, 5, 2, 6), on(2025, 5, 2, 18)};
    EXPECT_EQ(time_tick_labels(ticks, at(5, 0), on(2025, 5, 2, 19), minutes(720)),
              (std::vector<std::string>{"05-01 06:00", "18:00", "06:00", "18:00"}));
    // Cut to 05:00-19:00, 14 hours, the same two ticks carry no date.
    EXPECT_EQ(time_tick_labels(std::span(ticks).first(2), at(5, 0), at(19, 0), minutes(720)),
              (std::vector<std::string>{"06:00", "18:00"}));
    // Exactly a day is not more than a day.
    EXPECT_EQ(
        time_tick_labels(std::span(ticks).first(2), at(5, 0), on(2025, 5, 2, 5), minutes(720)),
        (std::vector<std::string>{"06:00", "18:00"}));
    // No ticks give no labels.
    EXPECT_TRUE(time_tick_labels({}, at(5, 0), on(2025, 5, 3), minutes(720)).empty());
}

// Up to a day the old rule (a fifth of the minutes, halves to even) stays
// where it gives a round step; elsewhere the finest round step with at most
// eight intervals.
TEST(TimeTicks, StepForEverySpan) {
    // Worked: for 15 minutes a fifth is 3, which is not round, so the finest round step with at
    // most 8 intervals is taken: 2 (7.5 intervals). For 60 a fifth is 12, so 10; for 1440 it is
    // 288, so 180, exactly 8. At 1441, 180 would give just over 8, so 360. Sixty days fit 14-day
    // steps (about 4.3) but not weekly ones (about 8.6). Twenty years stop at 12 months, though
    // that leaves 20 intervals. Zero and negative spans get 1 minute.
    const struct {
        double span_minutes;
        TickStep step;
    } cases[] = {
        {0, minutes(1)},
        {-30, minutes(1)},
        {5, minutes(1)},
        {15, minutes(2)},
        {25, minutes(5)},
        {50, minutes(10)},
        {60, minutes(10)},
        {75, minutes(15)},
        {150, minutes(30)},
        {300, minutes(60)},
        {1440, minutes(180)},
        {1441, minutes(360)},
        {7 * 1440, minutes(1440)},
        {15 * 1440, minutes(2880)},
        {60 * 1440, minutes(20160)},
        {100 * 1440, minutes(20160)},
        {200 * 1440, months(1)},
        {3 * 365 * 1440, months(6)},
        {20 * 365 * 1440, months(12)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tick_step(at(0, 0), add_seconds(at(0, 0), c.span_minutes * 60.0)), c.step)
            << c.span_minutes;
}

TEST(TimeTicks, TicksSitOnWholeMultiplesAndAreBounded) {
    struct Case {
        const char* name;
        LocalTime left, right;
        TickStep step;
        std::vector<LocalTime> expected;
    };
    // Before the epoch the multiples still count from zero, so the first minute mark at or after
    // -150 s is -120 s. Two-week ticks keep to every other Monday, which here skips 04-07. A month
    // tick exactly on the left edge, 03-01, counts.
    const std::vector<Case> cases{
        {"edges included",
         at(10, 0),
         at(10, 15),
         minutes(3),
         {at(10, 0), at(10, 3), at(10, 6), at(10, 9), at(10, 12), at(10, 15)}},
        {"inverted window", at(11, 0), at(10, 0), minutes(3), {}},
        {"no step counts as one minute",
         at(10, 0),
         at(10, 2),
         minutes(0),
         {at(10, 0), at(10, 1), at(10, 2)}},
        {"before 1970",
         LocalTime{-150 * US_PER_SECOND},
         LocalTime{0},
         minutes(1),
         {LocalTime{-120 * US_PER_SECOND}, LocalTime{-60 * US_PER_SECOND}, LocalTime{0}}},
        {"two weeks from a Monday",
         on(2025, 4, 1),
         on(2025, 5, 15),
         minutes(14 * 1440),
         {on(2025, 4, 14), on(2025, 4, 28), on(2025, 5, 12)}},
        {"half years from January",
         on(2023, 12, 31),
         on(2025, 1, 1),
         months(6),
         {on(2024, 1, 1), on(2024, 7, 1), on(2025, 1, 1)}},
        {"a month starting exactly at the edge",
         on(2025, 3, 1),
         on(2025, 4, 30),
         months(1),
         {on(2025, 3, 1), on(2025, 4, 1)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(time_ticks(c.left, c.right, c.step), c.expected) << c.name;

    // A runaway window never floods the painter.
    EXPECT_EQ(time_ticks(LocalTime{0}, add_seconds(LocalTime{0}, 1e9), minutes(1)).size(),
              MAX_TIME_TICKS);
    // One-minute ticks over 1e9 s would number about 16.7 million, and monthly ones over 2000
    // years 24000; both lists stop at MAX_TIME_TICKS.
    EXPECT_EQ(time_ticks(on(1000, 1, 1), on(3000, 1, 1), months(1)).size(), MAX_TIME_TICKS);
}

} // namespace
} // namespace cellora
