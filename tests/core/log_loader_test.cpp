/*
 * Tests the history loader through its three ways in: a file read in blocks, bytes held in memory,
 * and a general reader that the in-memory load is checked against. Each test builds log text,
 * often with format_log_row so rows match what the writer makes. It hands that text to a loader
 * with a CollectingSink, then compares the collected samples and the returned counts. Damaged
 * lines, odd line ends, missing headers and huge blocks of junk must cost only their own line, and
 * every way in must agree on every sample.
 */
#include "core/log_loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/log_format.h"
#include "log_test_support.h"
#include "support/temp_dir.h"

namespace cellora {
namespace {

using testing::CollectingSink;
using testing::fixture;
using testing::Sample;
using testing::TempDir;
using testing::write_bytes;

TEST(LogLoader, ReadsColumnsByNameAndSkipsBadLinesOneByOne) {
    CollectingSink sink;
    // The loader returns how many samples it passed on, 8 for this fixture. The expected list
    // shows state 0 for a plugged row and 1 otherwise.
    EXPECT_EQ(load_history_from_csv(fixture("log_mixed.csv"), sink), 8u);
    const std::vector<Sample> expected = {
        {{2024, 5, 1, 14, 3, 27, 0}, 85.5, 1}, {{2024, 5, 1, 14, 3, 28, 250000}, 84.0, 0},
        {{2024, 5, 1, 14, 3, 32, 0}, 81.0, 1}, // empty plug field: on battery
        {{2024, 5, 1, 14, 3, 33, 0}, 80.0, 1}, // "1.0" is no whole number
        {{2024, 5, 1, 14, 3, 34, 0}, 79.0, 0}, // any non-zero number is plugged
        {{2024, 5, 1, 14, 3, 20, 0}, 78.0, 1}, // out of order, and the column is missing
        {{2024, 5, 1, 14, 3, 35, 0}, 77.5, 1}, // quoted fields
        {{2024, 5, 1, 14, 3, 37, 0}, 76.0, 0}, // blanks around numbers
    };
    EXPECT_EQ(sink.samples, expected);
}

// The in-memory load, the general reader alone and the file's load (read in
// blocks, with damage cut across block seams) must all see the same samples.
void expect_all_loads_agree(const std::string& bytes, std::size_t count) {
    // One sink for each way in. The general reader's count is not checked, only that its samples
    // equal the in-memory ones. The file load goes through a real file in a temporary folder, so
    // block reading takes part.
    CollectingSink from_memory, general, from_file;
    EXPECT_EQ(load_history_from_bytes(bytes, from_memory), count);
    EXPECT_EQ(from_memory.samples.size(), count);
    load_history_from_bytes_general(bytes, general);
    EXPECT_EQ(from_memory.samples, general.samples);
    TempDir dir;
    write_bytes(dir / "log.csv", bytes);
    EXPECT_EQ(load_history_from_csv(dir / "log.csv", from_file), count);
    EXPECT_EQ(from_file.samples, general.samples);
}

TEST(LogLoader, TheWritersShortcutReadsWhatTheGeneralReaderReads) {
    // Writer-layout rows of every shape the shortcut sees or must refuse.
    const std::string bytes = std::string(LOG_HEADER) +
                              "2024-05-01T14:03:27,85.0,9840,0\r\n"
                              "2024-05-01T14:03:28,85.71428571428571,-1,1\n"
                              "2024-05-01T14:03:29,099.50,12,7\r\n"
                              "2024-05-01T14:03:30,1e2,1,0\r\n"
                              "2024-05-01T14:03:31,-3.5,1, 1 \r\n"
                              "2024-05-01T14:03:32,50,\"1,2\",0\r\n"
                              "2024-05-01T14:03:33,50,1\r\n"
                              "2024-05-01T14:03:34,50,1,0,extra\r\n"
                              "2024-05-01T14:03:35,50,1,0\r2024-05-01T14:03:36,51,1,1\r\n"
                              "2024-05-01T14:03:37.5,52,1,1\r\n"
                              "2024-05-01T24:03:38,53,1,1\r\n"
                              "2024-05-01T14:03:39,12345678901234567890.5,1,1\r\n"
                              "2024-05-01T14:03:40,54,1,10\r\n"
                              "2024-05-01T14:03:41,55,1,1\n"
                              "2024-05-01T14:03:42,56,123\n5,6\n" // no plug field, then a stub
                              "2024-05-01T14:03:43,电,1,1\r\n"
                              "2024-05-01T14:03:44,57,1,1";
    // The lone CR ends the 14:03:35 line before the 14:03:36 one, so 19 lines follow the header.
    // Fractional seconds, an exponent, a negative or 20-digit percent, a quoted, blank-padded or
    // missing field and an extra column all still load.
    expect_all_loads_agree(bytes, 16); // all but the hour 24, the stub and the 电
}

TEST(LogLoader, EdgeFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t count;
    };
    const std::string h(LOG_HEADER);
    const std::string row = "2024-05-01T14:03:27,50.0,1,0\r\n";
    // With no header, the first row is taken as the names and holds no timestamp or percent
    // column, so nothing loads. In the duplicate column case the x is passed over and 7 is read. 2
    // << 20 is a 2 MiB line.
    const Case cases[] = {
        {"empty file", "", 0},
        {"header only", h, 0},
        {"no header: the first row names the columns", row + row, 0},
        {"LF line ends and no final line end",
         "timestamp,percent\n2024-05-01T14:03:27,1\n2024-05-01T14:03:28,2", 2},
        {"lone CR line ends", "timestamp,percent\r2024-05-01T14:03:27,1\r2024-05-01T14:03:28,2\r",
         2},
        {"byte-order mark before the header", "\xEF\xBB\xBF" + h + row, 1},
        {"a later column of the same name wins",
         "timestamp,percent,percent\r\n2024-05-01T14:03:27,x,7\r\n", 1},
        {"non-ASCII UTF-8 is fine", h + row + "2024-05-01T14:03:28,51.0,1,电\r\n" + row, 3},
        {"a header past the longest line names nothing", std::string(2 << 20, 'x') + "\r\n" + row,
         0},
        {"a header that is not UTF-8 names nothing", "timestamp,percent\xff\r\n" + row, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_all_loads_agree(c.bytes, c.count);
    }
}

TEST(LogLoader, ADamagedLineCostsOnlyItself) {
    const std::string h(LOG_HEADER);
    const std::string row = "2024-05-01T14:03:27,50.0,1,0\r\n";
    struct Case {
        const char* name;
        std::string damage;
    };
    const Case cases[] = {
        {"a byte that is not UTF-8", "2024-05-01T14:03:29,\xff,1,0\r\n"},
        {"a UTF-8 sequence cut off", "x\xe7\x94\r\n"},
        {"a quote left open", "\"2024-05-01T14:03:29,1,1,0\r\n"},
        {"a field past the reader's limit", std::string(200000, '9') + "\r\n"},
        {"a 10 MB line of digits", "2024-05-01T14:03:29," + std::string(10 << 20, '5') + "\r\n"},
        {"10 MB of NUL bytes", std::string(10 << 20, '\0') + "\r\n"},
        {"damage that ends in a lone CR", std::string(3 << 20, '\0') + "\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two good rows come before the damage and two after it. The expected 4 means the damage
        // neither loads nor swallows a neighbour, even at 10 MiB or when it ends in a lone CR.
        expect_all_loads_agree(h + row + row + c.damage + row + row, 4);
    }
}

TEST(LogLoader, DamageAcrossReadChunksCostsOnlyItself) {
    // Rows, damage, rows, more damage, rows: several read blocks (4 MiB), so
    // the damage is cut at block seams and spans whole blocks.
    std::string bytes(LOG_HEADER);
    std::size_t rows = 0;
    LocalTime t = from_civil({2025, 12, 31, 23, 0, 0});
    const auto add_rows = [&](int n) {
        for (int i = 0; i < n; ++i, ++rows) {
            // i % 7 is an integer before the division, so percents cycle 50, 50.333…, up to 52.0
            // at i = 6, and the plug flag alternates row by row.
            bytes += format_log_row(t, 50.0 + i % 7 / 3.0, 10, i % 2 == 0);
            t = add_seconds(t, 1.0);
        }
    };
    add_rows(100'000);
    bytes += std::string(9 << 20, '\0') + "\n";
    add_rows(3);
    bytes += "x\xff" + std::string(5 << 20, ',') + "\r\n";
    add_rows(100'000);
    // rows counted every added row: 100,000 + 3 + 100,000 = 200,003.
    expect_all_loads_agree(bytes, rows);
}

TEST(LogLoader, PercentsReadBackBitForBit) {
    // Shortest round-trip texts of many doubles, from whole numbers to tiny
    // fractions and 17-digit values near 100, through the fast reader.
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> spread(0.0, 110.0);
    std::vector<double> values = {0.0,
                                  100.0,
                                  99.99999999999999,
                                  1e-7,
                                  9007199254740993e-14,
                                  0.30000000000000004,
                                  5e-324,
                                  1.7976931348623157e308};
    for (int i = 0; i < 120'000; ++i) {
        const double v = spread(random);
        // Every third value is rounded to hundredths. The others are divided by 1, 1001, 2001 and
        // so on up to 6001, giving small fractions with long shortest texts.
        values.push_back(i % 3 == 0 ? std::round(v * 100) / 100 : v / (1 + i % 7 * 1000.0));
    }
    std::string bytes(LOG_HEADER);
    const LocalTime t = from_civil({2025, 1, 1});
    for (double v : values) bytes += format_log_row(t, v, 1, false);
    ASSERT_GT(bytes.size(), std::size_t{1} << 20);
    CollectingSink sink;
    ASSERT_EQ(load_history_from_bytes(bytes, sink), values.size());
    // Exact equality, not nearness: each text must parse back to the very same double, and a
    // failure prints the text that was written.
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(sink.samples[i].percent, values[i]) << format_percent(values[i]);
}

TEST(LogLoader, MissingFileLoadsNothing) {
    TempDir dir;
    CollectingSink sink;
    // A missing file is no error here; the load just reports 0 samples.
    EXPECT_EQ(load_history_from_csv(dir / "none.csv", sink), 0u);
}

TEST(LogLoader, RowsAcrossReadChunksLoadWhole) {
    // More than one read buffer (4 MiB), so lines straddle the chunk seams.
    TempDir dir;
    std::string bytes(LOG_HEADER);
    LocalTime t = from_civil({2025, 12, 31, 23, 0, 0});
    const int rows = 150'000;
    for (int i = 0; i < rows; ++i) {
        // Percents fall by 1e-4 a row from 100 - 1/3, so each is a long fraction. Every third row
        // is plugged and must read back as state 0.
        bytes += format_log_row(t, 100.0 - i * 1e-4 - 1.0 / 3.0, i, i % 3 == 0);
        t = add_seconds(t, 1.0);
    }
    ASSERT_GT(bytes.size(), std::size_t{4} << 20);
    write_bytes(dir / "big.csv", bytes);
    CollectingSink sink;
    ASSERT_EQ(load_history_from_csv(dir / "big.csv", sink), static_cast<std::size_t>(rows));
    // Spot checks at the first rows, one hour in (3600 s), the middle and the last row. Row i's
    // time is the start plus i seconds.
    for (int i : {0, 1, 3600, rows / 2, rows - 1}) {
        EXPECT_EQ(from_civil(sink.samples[i].time),
                  add_seconds(from_civil({2025, 12, 31, 23, 0, 0}), i));
        EXPECT_EQ(sink.samples[i].percent, 100.0 - i * 1e-4 - 1.0 / 3.0);
        EXPECT_EQ(sink.samples[i].state, i % 3 == 0 ? 0 : 1);
    }
}

} // namespace
} // namespace cellora
