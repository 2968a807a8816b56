/*
 * Tests the health card texts. health_row_texts turns daily capacity rows and a live reading into
 * the health percent, cycle count and 30-day loss strings. full_charge_text turns recent discharge
 * sessions into a full-charge runtime. Rows and sessions use whole-minute times in 2025, so every
 * expected percent and duration is exact.
 */
#include "analysis/health_cards.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

namespace cellora {
namespace {

LocalTime at(int month, int day, int hour, int minute = 0) {
    return from_civil({2025, month, day, hour, minute, 0, 0});
}

// Days of a battery that loses 50 mWh of 50000 a day: 0.1 health points a
// day, 3.0 points per 30 days.
std::vector<HealthRow> wearing_days(int count, std::optional<std::int64_t> cycles = std::nullopt) {
    // Row i holds 45000 − 50 i mWh against 50000, a health of 90 − 0.1 i percent, dated i days
    // after 1 March, so add_seconds and to_civil roll the date over month ends.
    std::vector<HealthRow> rows;
    for (int i = 0; i < count; ++i) {
        const CivilTime day = to_civil(add_seconds(at(3, 1, 0), i * 86400.0));
        rows.push_back({{day.year, day.month, day.day}, 45000 - 50 * i, 50000, cycles});
    }
    return rows;
}

} // namespace

// Readable failures: the three texts rather than their bytes.
void PrintTo(const HealthRowTexts& texts, std::ostream* out) {
    *out << '{' << texts.health << ", " << texts.cycles << ", " << texts.monthly_loss << '}';
}

namespace {

HistorySession session(LocalTime start, double minutes, double from, double to, StateCode state) {
    // The duration is cut to whole seconds, and the end is the start plus those seconds.
    const auto seconds = static_cast<std::int64_t>(minutes * 60.0);
    return {start, add_seconds(start, static_cast<double>(seconds)), from, to, state, seconds};
}

TEST(HealthCards, TextsOfTheRowsAndTheLatestReading) {
    // The live reading's first figure is the full capacity: 40123 of 50000 shows 80.2 %, and 0
    // there leaves the row's 40000. Fourteen rows end at 44350, which is 88.7 %, and span 13 days;
    // a fifteenth row makes 14 days, and the loss, 0.1 a day times 30, appears as 3.0 %.
    const struct {
        const char* name;
        std::vector<HealthRow> rows;
        LiveCapacities live;
        LocalDate today;
        HealthRowTexts texts;
    } cases[] = {
        {"nothing known", {}, {}, {2025, 5, 1}, {"-", "-", "-"}},
        {"one day from the log, no reading",
         {{{2025, 5, 1}, 40000, 50000, 12}},
         {},
         {2025, 5, 1},
         {"80.0%", "12", "-"}},
        {"the latest reading wins over the log",
         {{{2025, 5, 1}, 40000, 50000, std::nullopt}},
         {40123, 50000},
         {2025, 5, 1},
         {"80.2%", "-", "-"}},
        {"a reading without a full capacity leaves the log's",
         {{{2025, 5, 1}, 40000, 50000, std::nullopt}},
         {0, 50000},
         {2025, 5, 1},
         {"80.0%", "-", "-"}},
        {"13 days give no loss yet", wearing_days(14), {}, {2025, 3, 14}, {"88.7%", "-", "-"}},
        {"14 days give the loss", wearing_days(15), {}, {2025, 3, 15}, {"88.6%", "-", "3.0%"}},
        {"the newest cycle count that is known",
         [] {
             // Cycle counts run 40, 41, then none, so the newest known count is 41; the last row's
             // 44900 of 50000 gives 89.8 %.
             std::vector<HealthRow> rows = wearing_days(3, 40);
             rows[1].cycle_count = 41;
             rows[2].cycle_count.reset();
             return rows;
         }(),
         {},
         {2025, 3, 3},
         {"89.8%", "41", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(health_row_texts(c.rows, c.live, c.today), c.texts);
    }
}

TEST(HealthCards, ARecalibrationGainKeepsItsMinusSign) {
    std::vector<HealthRow> rows = wearing_days(31);
    // Mirrors each capacity about 45000, so it grows 50 mWh a day and the 30-day loss comes out
    // negative.
    for (HealthRow& row : rows)
        row.full_charged_capacity_mwh = 2 * 45000 - *row.full_charged_capacity_mwh;
    EXPECT_EQ(health_row_texts(rows, {}, {2025, 3, 31}).monthly_loss, "-3.0%");
}

TEST(HealthCards, FullChargeEnduranceFromTheMedianSpeed) {
    const LocalTime now = at(5, 31, 12);
    // Speeds of 10, 20 and 8 points an hour: the median 10 lasts 10 hours.
    const std::vector<HistorySession> sessions{
        session(at(5, 30, 9), 120, 90, 70, STATE_ON_BATTERY),
        session(at(5, 29, 9), 30, 90, 80, STATE_HIGH_DRAIN),
        session(at(5, 28, 9), 150, 90, 70, STATE_ON_BATTERY),
        // Not counted: charging, too short, or ended before the last 30 days.
        session(at(5, 27, 9), 60, 20, 80, STATE_CHARGING),
        session(at(5, 26, 9), 9, 90, 80, STATE_ON_BATTERY),
        session(at(4, 1, 9), 60, 90, 10, STATE_ON_BATTERY),
    };
    EXPECT_EQ(full_charge_text(sessions, now), "10小时0分");
    // Hours and minutes are cut, not rounded: 100 / 7.5 = 13 h 20 min.
    EXPECT_EQ(
        full_charge_text(
            std::vector<HistorySession>{session(at(5, 30, 9), 120, 90, 75, STATE_ON_BATTERY)}, now),
        "13小时20分");
    // With no sessions the text is a dash.
    EXPECT_EQ(full_charge_text({}, now), "-");
}

} // namespace
} // namespace cellora
