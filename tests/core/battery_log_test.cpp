/*
 * Checks the battery log's CSV round trip. format_percent and format_log_row write rows under
 * LOG_HEADER, LogWriter creates or appends files and flushes each row, and the loaders read rows
 * back into a SampleSink by column name. The byte, general and file loaders must agree row for
 * row. Bad lines are skipped one at a time, while invalid UTF-8, an open quote or an oversized
 * field ends the load and keeps what came before.
 */
#include "core/battery_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "support/temp_dir.h"

namespace cellora {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

struct Sample {
    CivilTime time;
    double percent;
    int state;
    bool operator==(const Sample&) const = default;
};

// Keeps each time as civil fields so expectations can be written as dates.
struct CollectingSink : SampleSink {
    std::vector<Sample> samples;
    void append_sample(LocalTime time, double percent, std::uint8_t state) override {
        samples.push_back({to_civil(time), percent, state});
    }
};

std::filesystem::path fixture(const char* name) {
    return std::filesystem::path(CELLORA_TEST_DATA) / name;
}

// Expects the shortest text that reads back to the same double, always with a decimal point and
// never an exponent: 1e-05 gives 0.00001, and -0.0 keeps its sign.
TEST(LogFormat, PercentIsTheShortestRoundTripTextWithADecimalPoint) {
    const std::pair<double, const char*> cases[] = {
        {85.0, "85.0"},
        {100.0, "100.0"},
        {5.0, "5.0"},
        {85.71428571428571, "85.71428571428571"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e-05, "0.00001"},
        {-0.0, "-0.0"},
        {101.5, "101.5"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(format_percent(value), text) << text;
    // Every text parses back to the exact value it came from.
    for (const auto& [value, text] : cases) EXPECT_EQ(std::stod(format_percent(value)), value);
}

TEST(LogFormat, RowsMatchTheGoldenFile) {
    const LocalTime t = from_civil({2024, 5, 1, 14, 3, 27, 900000}); // cut to :27
    // The second row is one second later with -1 and true as its last two arguments; together they
    // must match the golden file byte for byte.
    const std::string rows = std::string(LOG_HEADER) + format_log_row(t, 85.0, 9840, false) +
                             format_log_row(add_seconds(t, 1), 85.71428571428571, -1, true);
    EXPECT_EQ(rows, read_bytes(fixture("log_rows_golden.csv")));
}

// The create_fresh test shows 120 and false written as the row's last two fields, 120 and 0.
PowerStatus reading(double percent) {
    return PowerStatus{percent, 120, false, std::nullopt};
}

TEST(LogWriter, NewOrEmptyFilesGetTheHeaderOthersDoNot) {
    TempDir dir;
    const LocalTime t = from_civil({2024, 5, 1, 14, 3, 27});
    const std::string row = format_log_row(t, reading(50.0));
    struct Case {
        const char* name;
        std::optional<std::string> before;
        std::string after;
    };
    // Only a missing or empty file gets the header. A last line without an end gets CRLF first,
    // and a lone CR gets its LF, so the new row always starts a line.
    const Case cases[] = {
        {"missing", std::nullopt, std::string(LOG_HEADER) + row},
        {"empty", "", std::string(LOG_HEADER) + row},
        {"no header but not empty", "whatever\r\n", "whatever\r\n" + row},
        {"last line cut off", "h\r\n2024-05-01T14:0", "h\r\n2024-05-01T14:0\r\n" + row},
        {"cut between CR and LF", "h\r\n1,2,3,4\r", "h\r\n1,2,3,4\r\n" + row},
    };
    for (const Case& c : cases) {
        const auto path = dir / c.name;
        if (c.before) write_bytes(path, *c.before);
        {
            // The block closes the writer, and the check after it shows that closing adds no
            // bytes.
            auto writer = LogWriter::open_append(path);
            writer.append_row(t, reading(50.0));
            // Flushed at once: the bytes are on disk while the writer is open.
            EXPECT_EQ(read_bytes(path), c.after) << c.name;
        }
        EXPECT_EQ(read_bytes(path), c.after) << c.name;
    }
}

TEST(LogWriter, CreateFreshDiscardsTheOldContent) {
    TempDir dir;
    write_bytes(dir / "log.csv", "old\r\nrows\r\n");
    auto writer = LogWriter::create_fresh(dir / "log.csv");
    // The file holds only the header before any row is written.
    EXPECT_EQ(read_bytes(dir / "log.csv"), LOG_HEADER);
    writer.append_row(from_civil({2024, 5, 1, 0, 0, 1}), reading(1.0));
    EXPECT_EQ(read_bytes(dir / "log.csv"),
              std::string(LOG_HEADER) + "2024-05-01T00:00:01,1.0,120,0\r\n");
}

TEST(LogWriter, AnUnopenableFileIsAnErrorWithTheSystemsReason) {
    TempDir dir;
    try {
        LogWriter::open_append(dir / "missing-folder" / "log.csv");
        FAIL() << "expected LogError";
    } catch (const LogError& e) {
        // The folder does not exist, so opening fails; the message starts with [Errno and names
        // the path in quotes.
        EXPECT_EQ(std::string(e.what()).rfind("[Errno ", 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("log.csv'"), std::string::npos) << e.what();
    }
}

TEST(LogLoader, ReadsColumnsByNameAndSkipsBadLinesOneByOne) {
    CollectingSink sink;
    // Eight lines load. A row earlier in time than the one before it stays in file order.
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

// The rows cover CRLF, LF and lone CR ends; a leading zero, an exponent and a negative percent; a
// padded plug field and a quoted comma; a missing and an extra field; fractional seconds and hour
// 24; a huge percent and a plug value of 10; a stub; and a last line with no end.
TEST(LogLoader, FileMemoryAndGeneralReaderLoadsAgree) {
    // Writer-layout rows of every shape the shortcuts see or must refuse.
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
                              "2024-05-01T14:03:43,57,1,1";
    CollectingSink from_memory, general, from_file;
    load_history_from_bytes(bytes, from_memory);
    load_history_from_bytes_general(bytes, general);
    EXPECT_EQ(from_memory.samples, general.samples);
    EXPECT_EQ(from_memory.samples.size(), 16u); // all but the hour 24 and the stub
    TempDir dir;
    write_bytes(dir / "log.csv", bytes);
    load_history_from_csv(dir / "log.csv", from_file);
    EXPECT_EQ(from_file.samples, general.samples);
}

TEST(LogLoader, EdgeFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t count;
    };
    const std::string h(LOG_HEADER);
    const std::string row = "2024-05-01T14:03:27,50.0,1,0\r\n";
    // Without a header the first row is read as column names, so no needed column exists and
    // nothing loads. A two-column header is enough, and a byte-order mark before it is skipped. Of
    // two percent columns the later one, 7, is read, so the x does not spoil the row. Bad UTF-8,
    // an open quote or a 200000-digit field stops the load at that line.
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
        {"invalid UTF-8 ends the load there",
         h + row + row + "2024-05-01T14:03:29,\xff,1,0\r\n" + row, 2},
        {"a truncated UTF-8 sequence too", h + row + "x\xe7\x94\r\n" + row, 1},
        {"an unterminated quote ends the load", h + row + "\"2024-05-01T14:03:29,1,1,0\r\n" + row,
         1},
        {"a field past the reader's limit ends the load",
         h + row + std::string(200000, '9') + "\r\n" + row, 1},
    };
    for (const Case& c : cases) {
        CollectingSink sink;
        EXPECT_EQ(load_history_from_bytes(c.bytes, sink), c.count) << c.name;
        EXPECT_EQ(sink.samples.size(), c.count) << c.name;
    }
}

TEST(LogLoader, PercentsReadBackBitForBit) {
    // Shortest round-trip texts of many doubles, from whole numbers to tiny
    // fractions and 17-digit values near 100, through the fast reader.
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> spread(0.0, 110.0);
    // Among the fixed values are the smallest subnormal and the largest finite double. Every third
    // random value is rounded to hundredths, and the rest are divided by 1, 1001, ... up to 6001
    // to reach small fractions.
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
        values.push_back(i % 3 == 0 ? std::round(v * 100) / 100 : v / (1 + i % 7 * 1000.0));
    }
    std::string bytes(LOG_HEADER);
    const LocalTime t = from_civil({2025, 1, 1});
    for (double v : values) bytes += format_log_row(t, v, 1, false);
    ASSERT_GT(bytes.size(), std::size_t{1} << 20);
    CollectingSink sink;
    ASSERT_EQ(load_history_from_bytes(bytes, sink), values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(sink.samples[i].percent, values[i]) << format_percent(values[i]);
}

TEST(LogLoader, AnUnreadableLineInALaterChunkKeepsEverythingBeforeIt) {
    std::string bytes(LOG_HEADER);
    const std::string row = "2024-05-01T14:03:27,50.5,1,0\r\n";
    // Each row is 30 bytes, so 200000 rows make 6000000 bytes, past 4 MiB. The bad line after them
    // ends the load, and the ten good rows after it are lost too.
    for (int i = 0; i < 200'000; ++i) bytes += row; // past the 4 MiB a helper thread parses
    bytes += "2024-05-01T14:03:27,\xc3\x28,1,0\r\n";
    for (int i = 0; i < 10; ++i) bytes += row;
    CollectingSink sink;
    EXPECT_EQ(load_history_from_bytes(bytes, sink), 200'000u);
    EXPECT_EQ(sink.samples.size(), 200'000u);
}

TEST(LogLoader, MissingFileLoadsNothing) {
    TempDir dir;
    CollectingSink sink;
    EXPECT_EQ(load_history_from_csv(dir / "none.csv", sink), 0u);
}

TEST(LogLoader, RowsAcrossReadChunksLoadWhole) {
    // More than one read buffer (4 MiB), so lines straddle the chunk seams.
    TempDir dir;
    std::string bytes(LOG_HEADER);
    // Rows start an hour before the year's end, one second apart, so sample 3600 is the first of
    // the new year. The plug flag is true on every third row and reads back as state 0; the other
    // rows read as 1.
    LocalTime t = from_civil({2025, 12, 31, 23, 0, 0});
    const int rows = 150'000;
    for (int i = 0; i < rows; ++i) {
        bytes += format_log_row(t, 100.0 - i * 1e-4 - 1.0 / 3.0, i, i % 3 == 0);
        t = add_seconds(t, 1.0);
    }
    ASSERT_GT(bytes.size(), std::size_t{4} << 20);
    write_bytes(dir / "big.csv", bytes);
    CollectingSink sink;
    ASSERT_EQ(load_history_from_csv(dir / "big.csv", sink), static_cast<std::size_t>(rows));
    for (int i : {0, 1, 3600, rows / 2, rows - 1}) {
        EXPECT_EQ(from_civil(sink.samples[i].time),
                  add_seconds(from_civil({2025, 12, 31, 23, 0, 0}), i));
        EXPECT_EQ(sink.samples[i].percent, 100.0 - i * 1e-4 - 1.0 / 3.0);
        EXPECT_EQ(sink.samples[i].state, i % 3 == 0 ? 0 : 1);
    }
}

} // namespace
} // namespace cellora
