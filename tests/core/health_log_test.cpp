/*
 * A health row is a date, full charge and design capacity in mWh, and cycle count, joined by
 * commas and ended by CRLF, with a missing value left as an empty field. parse_health_row reads a
 * line without its end back into the same row. health_row_of makes a row from a reading only when
 * its full charge capacity is present and not zero. load_health_log keeps the well-formed rows in
 * file order and skips the rest.
 */
#include "core/health_log.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace cellora {
namespace {

using testing::TempDir;
using testing::write_bytes;

TEST(HealthLogFormat, RowsAreCrLfWithNullsAsEmptyFieldsAndReadBack) {
    const HealthRow rows[] = {
        {{2024, 5, 1}, 45210, 50000, 312},
        {{2024, 5, 2}, 45200, std::nullopt, std::nullopt},
        {{999, 12, 31}, 1, 0, 0},
    };
    EXPECT_EQ(format_health_row(rows[0]), "2024-05-01,45210,50000,312\r\n");
    EXPECT_EQ(format_health_row(rows[1]), "2024-05-02,45200,,\r\n");
    // The year is padded to four digits; zero design and cycle values stay 0, never empty.
    EXPECT_EQ(format_health_row(rows[2]), "0999-12-31,1,0,0\r\n");
    for (const HealthRow& row : rows) {
        std::string line = format_health_row(row);
        // Drops the CRLF, since parse_health_row takes a line without its end.
        line.resize(line.size() - 2);
        EXPECT_EQ(parse_health_row(line), row) << line;
    }
}

TEST(HealthLogFormat, TheDayOfALocalTime) {
    // A time one microsecond before midnight stays on its day, and a time before 1970 still maps
    // to its own date.
    EXPECT_EQ(local_date(from_civil({2024, 2, 29, 23, 59, 59, 999999})), (LocalDate{2024, 2, 29}));
    EXPECT_EQ(local_date(from_civil({2024, 3, 1, 0, 0, 0})), (LocalDate{2024, 3, 1}));
    EXPECT_EQ(local_date(from_civil({1969, 12, 31, 12, 0, 0})), (LocalDate{1969, 12, 31}));
    // The health log sits in the same folder as the battery log, under its own name.
    EXPECT_EQ(health_log_path("dir/battery_log.csv"),
              std::filesystem::path("dir/battery_health.csv"));
    EXPECT_EQ(health_log_path("battery_log.csv"), std::filesystem::path("battery_health.csv"));
}

TEST(HealthLogFormat, ARowNeedsAFullChargeCapacityThatIsNotZero) {
    PowerStatus reading{80.0, 100, false, DetailedStatus{}};
    reading.detail->designed_capacity_mwh = 50000;
    reading.detail->cycle_count = 7;
    // Design capacity and cycles alone make no row.
    EXPECT_EQ(health_row_of({2024, 5, 1}, reading), std::nullopt);
    reading.detail->full_charged_capacity_mwh = 0;
    EXPECT_EQ(health_row_of({2024, 5, 1}, reading), std::nullopt);
    reading.detail->full_charged_capacity_mwh = 45000;
    EXPECT_EQ(health_row_of({2024, 5, 1}, reading), (HealthRow{{2024, 5, 1}, 45000, 50000, 7}));
    // A reading without detail makes no row either.
    EXPECT_EQ(health_row_of({2024, 5, 1}, PowerStatus{80.0, 100, false, std::nullopt}),
              std::nullopt);
}

TEST(HealthLogLoader, SkipsDamagedLinesAndKeepsFileOrder) {
    TempDir dir;
    const auto path = dir / "battery_health.csv";
    write_bytes(path, std::string(HEALTH_LOG_HEADER) + "\r\n" +
                          "2024-05-01,45210,50000,312\r\n"
                          "2024-05-02,45200,,\r\n"                      // nulls
                          "2024-02-30,45000,50000,1\r\n"                // no such day
                          "2024-5-03,45000,50000,1\r\n"                 // not the date's form
                          "2024-05-03,-45000,50000,1\r\n"               // negative
                          "2024-05-03,45000.5,50000,1\r\n"              // not a whole number
                          "2024-05-03,45000,50000\r\n"                  // a field short
                          "2024-05-03,99999999999999999999,50000,1\r\n" // past int64
                          " 2024-05-03,45000,50000,1\r\n"
                          "\r\n"
                          "2024-04-30,45300,50000,310,later column\n" // LF only, older date
                          + std::string(4, '\0') +
                          "\r\n"
                          "2024-05-04,45100,50000,313\r" // lone CR
                          "2024-05-05,45000,50000,3");   // last line without its end
    // The LF-only line with an extra column is kept, and so are the lone-CR line and the unended
    // last line. 30 April stays third, in file order, not sorted by date.
    const std::vector<HealthRow> expected = {
        {{2024, 5, 1}, 45210, 50000, 312},  {{2024, 5, 2}, 45200, std::nullopt, std::nullopt},
        {{2024, 4, 30}, 45300, 50000, 310}, {{2024, 5, 4}, 45100, 50000, 313},
        {{2024, 5, 5}, 45000, 50000, 3},
    };
    EXPECT_EQ(load_health_log(path), expected);
}

TEST(HealthLogLoader, AMissingFileHasNoRowsAndAnUnreadableOneThrows) {
    TempDir dir;
    // A missing file and an empty file both give no rows.
    EXPECT_TRUE(load_health_log(dir / "battery_health.csv").empty());
    write_bytes(dir / "empty.csv", "");
    EXPECT_TRUE(load_health_log(dir / "empty.csv").empty());
    // A folder in the file's place exists and cannot be read as one.
    std::filesystem::create_directory(dir / "folder.csv");
    // Only a path that exists but cannot be read throws.
    EXPECT_THROW(load_health_log(dir / "folder.csv"), std::runtime_error);
}

} // namespace
} // namespace cellora
