/*
 * Checks the battery-health figures against hand-worked numbers: health from full and design
 * capacity, the newest cycle count, the monthly loss fitted over the last ninety days, full-charge
 * hours from the median discharge speed of the month's sessions, and the hours-and-minutes text.
 * Each test builds rows or sessions with the two helpers below and compares the results case by
 * case, with TODAY on the same day that at() uses.
 */
#include "analysis/battery_health.h"
#include "analysis/forecast.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis_fixtures.h"

namespace cellora {
namespace {

using testing::at;
using testing::plus;

const LocalDate TODAY{2025, 5, 1};
constexpr double DAY = 86400.0;

// The first capacity is the full charged one and the second the design one, as health_percent's
// 49300 / 50000 = 98.6 shows.
HealthRow row(LocalDate d, std::optional<std::int64_t> full, std::optional<std::int64_t> design,
              std::optional<std::int64_t> cycles = std::nullopt) {
    return {d, full, design, cycles};
}

// The end is start plus the length, and the same length is stored again as the last field, so the
// two always agree.
HistorySession session(LocalTime start, std::int64_t seconds, double from, double to,
                       StateCode state) {
    return {start, plus(start, static_cast<double>(seconds)), from, to, state, seconds};
}

TEST(BatteryHealth, HealthPercentNeedsBothCapacities) {
    EXPECT_DOUBLE_EQ(*health_percent(49300, 50000), 98.6);
    // A full capacity above design gives 104, not a value capped at 100.
    EXPECT_DOUBLE_EQ(*health_percent(52000, 50000), 104.0);
    // A zero or missing capacity on either side gives no value rather than a zero or infinite
    // health.
    EXPECT_FALSE(health_percent(49300, 0));
    EXPECT_FALSE(health_percent(0, 50000));
    EXPECT_FALSE(health_percent(std::nullopt, 50000));
    EXPECT_FALSE(health_percent(49300, std::nullopt));
}

TEST(BatteryHealth, CycleCountOfTheNewestRowThatHasOne) {
    const std::vector<HealthRow> rows = {
        row({2025, 4, 1}, 50000, 50000, 10), row({2025, 4, 3}, 50000, 50000, 12),
        row({2025, 4, 2}, 50000, 50000, 11), // out of order in the file
        row({2025, 4, 4}, 50000, 50000),     // the newest has none
    };
    // The newest row with a count is 04-03 at 12, found by date rather than by position in the
    // list; the newer 04-04 row without a count is passed over.
    EXPECT_EQ(latest_cycle_count(rows), 12);
    EXPECT_FALSE(latest_cycle_count(std::vector<HealthRow>{row({2025, 4, 1}, 50000, 50000)}));
    EXPECT_FALSE(latest_cycle_count({}));
}

// Worked by hand: days 0, 7 and 14 at 100, 99 and 98.6 points have the means
// 7 and 99.2, Sxy = -7·0.8 + 7·(-0.6) = -9.8 and Sxx = 98, so a slope of -0.1
// points a day: 3.0 points per 30 days.
TEST(BatteryHealth, MonthlyLossIsTheFittedSlopeOverTheLastNinetyDays) {
    struct Case {
        std::string name;
        std::vector<HealthRow> rows;
        std::optional<double> loss;
    };
    const std::vector<HealthRow> three = {row({2025, 4, 17}, 50000, 50000),
                                          row({2025, 4, 24}, 49500, 50000),
                                          row({2025, 5, 1}, 49300, 50000)};
    // with() puts the extra rows before the three-row base, so each such case should still give
    // 3.0 unless the added row is counted.
    auto with = [&](std::vector<HealthRow> extra) {
        extra.insert(extra.end(), three.begin(), three.end());
        return extra;
    };
    // Swapping the two capacities gives -3.0, so a gain shows as a negative loss. Rows without a
    // usable health are dropped before the span is measured: here only 04-20 to 05-01, 11 days, is
    // left, too few.
    const Case cases[] = {
        {"three rows over 14 days", three, 3.0},
        {"two rows 14 days apart",
         {row({2025, 4, 17}, 50000, 50000), row({2025, 5, 1}, 49300, 50000)},
         3.0},
        {"a recalibration's gain keeps its sign",
         {row({2025, 4, 17}, 49300, 50000), row({2025, 5, 1}, 50000, 50000)},
         -3.0},
        {"13 days are too few",
         {row({2025, 4, 18}, 50000, 50000), row({2025, 5, 1}, 49300, 50000)},
         std::nullopt},
        {"a row 90 days back is out of the window", with({row({2025, 1, 31}, 10000, 50000)}), 3.0},
        {"rows without a health neither count nor span",
         {row({2025, 4, 10}, std::nullopt, 50000), row({2025, 4, 11}, 40000, 0),
          row({2025, 4, 20}, 50000, 50000), row({2025, 5, 1}, 49300, 50000)},
         std::nullopt},
        {"a row after today is left out", with({row({2025, 5, 2}, 10000, 50000)}), 3.0},
        {"one row", {row({2025, 5, 1}, 49300, 50000)}, std::nullopt},
        {"none", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto loss = monthly_health_loss(c.rows, TODAY);
        ASSERT_EQ(loss.has_value(), c.loss.has_value()) << c.name;
        if (loss) {
            EXPECT_NEAR(*loss, *c.loss, 1e-9) << c.name;
        }
    }
    // The window's first day, 89 days back, still counts: 2025-02-01 at 100
    // and today at 97 give 3 points in 89 days.
    const std::vector<HealthRow> edge = {row({2025, 2, 1}, 50000, 50000),
                                         row({2025, 5, 1}, 48500, 50000)};
    EXPECT_NEAR(*monthly_health_loss(edge, TODAY), 3.0 / 89.0 * 30.0, 1e-9);
}

// Speeds of 20, 30, 12 and 25 points an hour: the median 22.5 gives a full
// charge of 100 / 22.5 = 4.444 h, 4 h 26.7 min.
TEST(BatteryHealth, FullChargeHoursFromTheMedianSpeedOfTheMonthsSessions) {
    const LocalTime now = at(12, 0);
    // Speeds 20, 30 (15 points in half an hour), 12 (2 points in ten minutes) and 25; the last
    // session ends 29 days before now, inside the month.
    const std::vector<HistorySession> counted = {
        session(at(8, 0), 3600, 100.0, 80.0, STATE_ON_BATTERY),
        session(at(9, 0), 1800, 80.0, 65.0, STATE_HIGH_DRAIN),
        session(at(10, 0), 600, 50.0, 48.0, STATE_ON_BATTERY),
        session(plus(now, -29 * DAY - 3600), 3600, 75.0, 50.0, STATE_ON_BATTERY),
    };
    std::vector<HistorySession> all = counted;
    // Left out: 599 seconds is one short of the 600 that count, charging and full sessions are not
    // discharges, and the last lies wholly more than 30 days back.
    all.push_back(session(at(11, 0), 599, 50.0, 0.0, STATE_ON_BATTERY)); // too short
    all.push_back(session(at(6, 0), 3600, 20.0, 90.0, STATE_CHARGING));
    all.push_back(session(at(5, 0), 3600, 100.0, 100.0, STATE_FULL));
    all.push_back(session(plus(now, -30 * DAY - 3601), 3600, 100.0, 0.0, STATE_ON_BATTERY));
    const auto hours = full_charge_hours(all, now);
    ASSERT_TRUE(hours);
    EXPECT_NEAR(*hours, 100.0 / 22.5, 1e-9);
    // 4.444 h is 4 h 26.67 min; the minutes are cut, not rounded, to 26.
    EXPECT_EQ(format_hours_minutes(hours), "4小时26分");

    const std::vector<HistorySession> odd(counted.begin(), counted.begin() + 3);
    // The first three speeds, 20, 30 and 12, have the median 20, so 100 / 20 = 5 h.
    EXPECT_NEAR(*full_charge_hours(odd, now), 5.0, 1e-9);

    EXPECT_FALSE(full_charge_hours({}, now));
    const std::vector<HistorySession> stuck = {
        session(at(8, 0), 3600, 80.0, 80.0, STATE_ON_BATTERY)};
    // A session that loses nothing has speed 0, and no value comes back instead of infinite hours.
    EXPECT_FALSE(full_charge_hours(stuck, now));
}

TEST(BatteryHealth, HoursAndMinutesAreCutAsTheForecastLineCutsThem) {
    // 0.999 h is 59.94 minutes, cut to 59; a missing or infinite value shows as "-".
    const std::pair<std::optional<double>, const char*> cases[] = {
        {std::nullopt, "-"},
        {5.0, "5小时0分"},
        {100.0 / 22.5, "4小时26分"},
        {0.999, "0小时59分"},
        {59.0 / 60.0, "0小时59分"},
        {26.5, "26小时30分"},
        {std::numeric_limits<double>::infinity(), "-"},
    };
    for (const auto& [hours, text] : cases) EXPECT_EQ(format_hours_minutes(hours), text);
}

TEST(BatteryHealth, MedianOfAnEvenCountIsTheMeanOfTheMiddleTwo) {
    EXPECT_FALSE(median({}));
    EXPECT_DOUBLE_EQ(*median({3.0}), 3.0);
    EXPECT_DOUBLE_EQ(*median({30.0, 12.0, 20.0}), 20.0);
    // The input is unsorted: sorted it is 12, 20, 25, 30, and (20 + 25) / 2 = 22.5.
    EXPECT_DOUBLE_EQ(*median({30.0, 12.0, 25.0, 20.0}), 22.5);
}

} // namespace
} // namespace cellora
