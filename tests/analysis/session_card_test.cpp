/*
 * Checks session_card_texts, which turns one HistorySession, an optional full capacity and today's
 * date into the card's rate, duration, time range, state word, colour and percent texts. The last
 * check covers date_of.
 */
#include "analysis/session_card.h"

#include <string>

#include <gtest/gtest.h>

#include "analysis_fixtures.h"

namespace cellora {
namespace {

using testing::at;
using testing::plus;

const CalendarDate TODAY{2025, 5, 1};

// The session ends the given number of seconds after start, and its stored duration is the same
// count.
HistorySession session(LocalTime start, std::int64_t seconds, double from, double to,
                       StateCode state) {
    return {start, plus(start, static_cast<double>(seconds)), from, to, state, seconds};
}

TEST(SessionCard, RateIsAPowerWithAFullCapacityElseASpeed) {
    struct Case {
        std::string name;
        HistorySession s;
        std::optional<std::int64_t> capacity;
        std::string rate_text;
        std::string rate_label;
    };
    const HistorySession two_hours = session(at(8, 0), 7200, 80.0, 60.0, STATE_ON_BATTERY);
    const HistorySession charging = session(at(8, 0), 7200, 60.0, 80.0, STATE_CHARGING);
    const HistorySession single = session(at(8, 0), 0, 100.0, 100.0, STATE_FULL);
    // Worked: 80 to 60% of 50000 mWh is 10000 mWh over 2 h, which is 5.0 W. With no capacity or a
    // zero one, the same drop is 20% over 2 h, 10.0%/h. A zero-length session falls back to a
    // speed even with a capacity.
    const Case cases[] = {
        {"80 to 60 in 2 h, 50000 mWh", two_hours, 50000, "5.0 W", "平均功率"},
        {"no capacity known", two_hours, std::nullopt, "10.0%/h", "平均速度"},
        {"capacity 0", two_hours, 0, "10.0%/h", "平均速度"},
        {"charging has no sign either", charging, 50000, "5.0 W", "平均功率"},
        {"a single sample", single, 50000, "0.0%/h", "平均速度"},
    };
    for (const Case& c : cases) {
        const SessionCardTexts t = session_card_texts(c.s, c.capacity, TODAY);
        EXPECT_EQ(t.rate_text, c.rate_text) << c.name;
        EXPECT_EQ(t.rate_label, c.rate_label) << c.name;
    }
}

TEST(SessionCard, DurationDropsLeftoverSeconds) {
    // Only whole minutes are shown, truncated: 59 s is 0分 and 3599 s is 59分. From 3600 s hours
    // lead, and 26 h 5 min 59 s loses its 59 s.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0分"},     {59, "0分"},        {60, "1分"},
        {3599, "59分"}, {3600, "1小时0分"}, {26 * 3600 + 5 * 60 + 59, "26小时5分"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(session_card_texts(session(at(8, 0), seconds, 50, 40, STATE_ON_BATTERY),
                                     std::nullopt, TODAY)
                      .duration_text,
                  text)
            << seconds;
}

TEST(SessionCard, TimeRangeDatesOnlyAStartBeforeToday) {
    const LocalTime yesterday_2330 = from_civil({2025, 4, 30, 23, 30, 0});
    // The start on 04-30 is before today, so it gets its date; the end, 00:45 the next day, shows
    // only its time.
    EXPECT_EQ(session_card_texts(session(yesterday_2330, 75 * 60, 90, 70, STATE_ON_BATTERY),
                                 std::nullopt, TODAY)
                  .time_range,
              "04-30 23:30 - 00:45");
    // Seconds are dropped, not rounded: 09:05:59 plus 70 minutes prints as 09:05 - 10:15.
    EXPECT_EQ(session_card_texts(session(at(9, 5, 59), 70 * 60, 90, 70, STATE_ON_BATTERY),
                                 std::nullopt, TODAY)
                  .time_range,
              "09:05 - 10:15");
    // With today set to 05-02, a session starting on 05-01 is dated.
    EXPECT_EQ(session_card_texts(session(at(9, 5), 60, 90, 70, STATE_ON_BATTERY), std::nullopt,
                                 CalendarDate{2025, 5, 2})
                  .time_range,
              "05-01 09:05 - 09:06");
}

TEST(SessionCard, StateWordColourAndPercentText) {
    struct Case {
        StateCode state;
        const char* word;
        const char* color;
    };
    // Charging and full share one colour; high drain and on battery share the other.
    const Case cases[] = {{STATE_CHARGING, "充电", "#28a745"},
                          {STATE_FULL, "已充满", "#28a745"},
                          {STATE_HIGH_DRAIN, "高耗电", "#dc3545"},
                          {STATE_ON_BATTERY, "放电", "#dc3545"}};
    for (const Case& c : cases) {
        const SessionCardTexts t =
            session_card_texts(session(at(8, 0), 600, 80.25, 80.35, c.state), 50000, TODAY);
        EXPECT_EQ(t.state_word, c.word);
        EXPECT_EQ(t.color, c.color);
        // 80.25 is exact in binary and goes to even; 80.35 lies just below.
        EXPECT_EQ(t.percent_text, "80.2% → 80.3%");
    }
    // The last microsecond of a day still belongs to that day.
    EXPECT_EQ(date_of(at(23, 59, 59, 999'999)), TODAY);
}

} // namespace
} // namespace cellora
