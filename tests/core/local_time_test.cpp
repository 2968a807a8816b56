/*
 * from_civil turns a date and time with microseconds into a LocalTime counting microseconds (us)
 * from 1970-01-01 00:00, and to_civil turns it back. format_iso_seconds prints to whole seconds,
 * and parse_iso_local accepts only the log's form. seconds_between and add_seconds are plain
 * arithmetic on those microseconds, with no time-zone or daylight-saving shift.
 */
#include "core/local_time.h"

#include <gtest/gtest.h>

namespace cellora {
namespace {

TEST(LocalTime, CivilRoundTripAcrossCalendarEdges) {
    const CivilTime cases[] = {
        {1970, 1, 1, 0, 0, 0, 0},        {1969, 12, 31, 23, 59, 59, 999999},
        {2000, 2, 29, 12, 0, 0, 500000}, {2024, 5, 1, 14, 3, 27, 900000},
        {2100, 3, 1, 0, 0, 1, 0},        {9999, 12, 31, 23, 59, 59, 0},
    };
    // The cases cover the epoch, the microsecond before it, a leap day, 2100 (not a leap year) and
    // year 9999.
    for (const CivilTime& c : cases) EXPECT_EQ(to_civil(from_civil(c)), c) << c.year;
    // One day after the epoch is 86400 seconds, so 1970-01-01 00:00 is zero.
    EXPECT_EQ(from_civil({1970, 1, 2}).us, 86'400 * US_PER_SECOND);
}

TEST(LocalTime, FormatCutsTheFractionInsteadOfRounding) {
    // .999999 is cut, so :27 stays :27.
    EXPECT_EQ(format_iso_seconds(from_civil({2024, 5, 1, 14, 3, 27, 999999})),
              "2024-05-01T14:03:27");
    EXPECT_EQ(format_iso_seconds(from_civil({905, 1, 9, 3, 4, 5, 0})), "0905-01-09T03:04:05");
}

TEST(LocalTime, ParsesTheLogFormAndRejectsTheRest) {
    struct Case {
        const char* text;
        std::optional<CivilTime> expected;
    };
    // Either a T or a space may separate date and time. A fraction of any length is accepted, with
    // digits past six cut (.1234567 gives 123456). An empty fraction, missing seconds, any zone
    // suffix, impossible dates and hour 24 are rejected.
    const Case cases[] = {
        {"2024-05-01T14:03:27", CivilTime{2024, 5, 1, 14, 3, 27, 0}},
        {"2024-05-01 14:03:27", CivilTime{2024, 5, 1, 14, 3, 27, 0}},
        {"2024-05-01T14:03:27.9", CivilTime{2024, 5, 1, 14, 3, 27, 900000}},
        {"2024-05-01T14:03:27.1234567", CivilTime{2024, 5, 1, 14, 3, 27, 123456}},
        {"2024-02-29T00:00:00", CivilTime{2024, 2, 29, 0, 0, 0, 0}},
        {"2023-02-29T00:00:00", std::nullopt},
        {"2024-13-01T00:00:00", std::nullopt},
        {"2024-05-01T24:00:00", std::nullopt},
        {"2024-05-01T14:03", std::nullopt},
        {"2024-05-01T14:03:27.", std::nullopt},
        {"2024-05-01T14:03:27+02:00", std::nullopt},
        {"2024-05-01T14:03:27Z", std::nullopt},
        {"not a time at all!!", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_iso_local(c.text);
        // ASSERT, so a wrongly accepted text stops before *c.expected is read while empty.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(to_civil(*parsed), *c.expected) << c.text;
        }
    }
}

TEST(LocalTime, DifferencesAreWallClockSeconds) {
    const LocalTime a = from_civil({2024, 3, 30, 23, 59, 0});
    const LocalTime b = from_civil({2024, 3, 31, 0, 1, 30});
    // 23:59:00 to 00:01:30 the next day is 60 + 90 = 150 seconds.
    EXPECT_DOUBLE_EQ(seconds_between(a, b), 150.0);
    EXPECT_EQ(add_seconds(a, 150.0), b);
    // A negative amount moves back: -0.5 s is 500000 microseconds.
    EXPECT_EQ(add_seconds(a, -0.5).us, a.us - 500000);
}

} // namespace
} // namespace cellora
