/*
 * Tests the log's text format and the LogWriter that appends rows to the history file. Format
 * tests pin the percent text and whole rows against a golden fixture. Writer tests prepare a file
 * in a temporary folder, append rows through a writer, and compare the bytes on disk and what
 * load_history_from_csv makes of them. They cover files found in odd states, a file moved or
 * replaced under an open writer, other programs appending or truncating, and writes that fail part
 * way, simulated by FailingFile around a real append file.
 */
#include "core/log_format.h"
#include "core/log_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>

#include "core/log_loader.h"
#include "log_test_support.h"
#include "platform/system.h"
#include "support/temp_dir.h"

namespace cellora {
namespace {

using testing::CollectingSink;
using testing::fixture;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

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
    // Whole values keep a decimal point and negative zero keeps its sign. Every text must parse
    // back with stod to the same double.
    for (const auto& [value, text] : cases) EXPECT_EQ(format_percent(value), text) << text;
    for (const auto& [value, text] : cases) EXPECT_EQ(std::stod(format_percent(value)), value);
}

TEST(LogFormat, RowsMatchTheGoldenFile) {
    const LocalTime t = from_civil({2024, 5, 1, 14, 3, 27, 900000}); // cut to :27
    const std::string rows = std::string(LOG_HEADER) + format_log_row(t, 85.0, 9840, false) +
                             format_log_row(add_seconds(t, 1), 85.71428571428571, -1, true);
    EXPECT_EQ(rows, read_bytes(fixture("log_rows_golden.csv")));
}

PowerStatus reading(double percent) {
    // A status whose row text shows 120 in the third column and 0 for the plug field, as the
    // CreateFresh test's expected text bears out.
    return PowerStatus{percent, 120, false, std::nullopt};
}

const LocalTime T0 = from_civil({2024, 5, 1, 14, 3, 27});

// The expected text of a row stamped second seconds after T0. A negative second, as in the
// replacement case, dates it before T0.
std::string row(int second, double percent) {
    return format_log_row(add_seconds(T0, second), reading(percent));
}

std::size_t loaded_samples(const std::filesystem::path& path) {
    CollectingSink sink;
    return load_history_from_csv(path, sink);
}

// Counts the folder's entries, so a test can see whether the writer left any file beside the log.
std::size_t entries_in(const std::filesystem::path& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

TEST(LogWriter, MakesEveryFileItFindsReadyForRowsThatLoad) {
    const std::string h(LOG_HEADER);
    const std::string old = "2024-05-01T14:00:00,60.0,-1,0\r\n";
    struct Case {
        const char* name;
        std::optional<std::string> before;
        std::string ready; // the file before the new row
        std::size_t loaded;
    };
    // A missing or cut header gets ours put first, and whatever was there is kept. A last line
    // without its line end is closed with CRLF, so only whole rows load: "no header" gives 3
    // because both old rows now sit under our header.
    const Case cases[] = {
        {"missing", std::nullopt, h, 1},
        {"empty", "", h, 1},
        {"our header and a row", h + old, h + old, 2},
        {"more columns after ours", "timestamp,percent,secsleft,power_plugged,note\r\n" + old,
         "timestamp,percent,secsleft,power_plugged,note\r\n" + old, 2},
        {"last line cut off", h + old + "2024-05-01T14:0", h + old + "2024-05-01T14:0\r\n", 2},
        {"cut between CR and LF", h + old.substr(0, old.size() - 1), h + old, 2},
        // A power cut while the log was being made: our own header, cut off.
        {"header cut off", "timestamp,perc", h, 1},
        {"header cut before its line end", "timestamp,percent,secsleft,power_plugged", h, 1},
        // What an older version made of it: the cut header mended, rows after it.
        {"cut header mended, rows after it", "timestamp,perc\r\n" + old,
         h + "timestamp,perc\r\n" + old, 2},
        {"no header: rows from the first line", old + old, h + old + old, 3},
        {"another program's column order", "percent,timestamp\r\n50.0,2024-05-01T13:00:00\r\n",
         h + "percent,timestamp\r\n50.0,2024-05-01T13:00:00\r\n", 1},
        {"NUL bytes where the header was", std::string(100, '\0') + "\r\n" + old,
         h + std::string(100, '\0') + "\r\n" + old, 2},
        {"nothing but NUL bytes", std::string(5000, '\0'), h + std::string(5000, '\0') + "\r\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "log.csv";
        if (c.before) write_bytes(path, *c.before);
        {
            // The writer lives in this block, so loading and counting the folder happen only after
            // it is closed.
            auto writer = LogWriter::open_append(path);
            writer.append_row(add_seconds(T0, 1), reading(50.0));
            // On disk at once, while the writer is open.
            EXPECT_EQ(read_bytes(path), c.ready + row(1, 50.0));
        }
        EXPECT_EQ(loaded_samples(path), c.loaded);
        EXPECT_EQ(entries_in(dir.path()), 1u); // no temporary file left behind
    }
}

TEST(LogWriter, CreateFreshDiscardsTheOldContent) {
    TempDir dir;
    write_bytes(dir / "log.csv", "old\r\nrows\r\n");
    auto writer = LogWriter::create_fresh(dir / "log.csv");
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
        // The message must start with an errno tag and quote the path, ending in log.csv.
        EXPECT_EQ(std::string(e.what()).rfind("[Errno ", 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("log.csv'"), std::string::npos) << e.what();
    }
}

TEST(LogWriter, FollowsItsPathWhenTheOpenFileIsMovedAwayOrReplaced) {
    const std::string h(LOG_HEADER);
    struct Case {
        const char* name;
        std::optional<std::string> replacement; // put in the log's place, else nothing is
        std::string after;                      // at the path after the next row
    };
    const Case cases[] = {
        {"moved away", std::nullopt, h + row(2, 52.0)},
        {"replaced by another log", h + row(-5, 70.0), h + row(-5, 70.0) + row(2, 52.0)},
        {"replaced by a file without our header", "junk", h + "junk\r\n" + row(2, 52.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "log.csv";
        auto writer = LogWriter::open_append(path);
        writer.append_row(add_seconds(T0, 1), reading(51.0));
        // Renamed while the writer holds the file open. The next row must land at the path, in a
        // new file with our header when nothing was put there, and the moved file keeps its one
        // row.
        std::filesystem::rename(path, dir / "moved.csv");
        if (c.replacement) {
            write_bytes(dir / "new.csv", *c.replacement);
            std::filesystem::rename(dir / "new.csv", path);
        }
        writer.append_row(add_seconds(T0, 2), reading(52.0));
        EXPECT_EQ(read_bytes(path), c.after);
        EXPECT_EQ(read_bytes(dir / "moved.csv"), h + row(1, 51.0));
        // The row after that goes on in the new file.
        writer.append_row(add_seconds(T0, 3), reading(53.0));
        EXPECT_EQ(read_bytes(path), c.after + row(3, 53.0));
    }
}

// Another program writes into the open log between two rows. The next row
// starts on a line of its own, and an emptied log gets its header first, so
// the row loads and nothing reads as a wrong sample.
TEST(LogWriter, AnotherProgramsAppendOrTruncateNeverGluesOrHidesTheNextRow) {
    const std::string h(LOG_HEADER);
    const std::string first = row(1, 51.0);
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> meddle;
        std::string before_next; // the file as the next row finds it ready
    };
    // append copies its bytes into the step it returns, and opens in binary append mode so no line
    // end is translated.
    const auto append = [](std::string bytes) {
        return [bytes](const std::filesystem::path& path) {
            std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
        };
    };
    const auto cut_to = [](std::uintmax_t size) {
        return
            [size](const std::filesystem::path& path) { std::filesystem::resize_file(path, size); };
    };
    // h.size() + 12 keeps the header and 12 bytes of the first row, which the writer closes with
    // CRLF. 9 falls inside the header, which the writer then rewrites whole.
    const Case cases[] = {
        {"bytes without a line end", append("note"), h + first + "note\r\n"},
        {"a whole line", append("note\r\n"), h + first + "note\r\n"},
        {"cut inside the row", cut_to(h.size() + 12), h + first.substr(0, 12) + "\r\n"},
        {"emptied (copy and truncate)", cut_to(0), h},
        {"cut inside the header", cut_to(9), h},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "log.csv";
        auto writer = LogWriter::open_append(path);
        writer.append_row(add_seconds(T0, 1), reading(51.0));
        c.meddle(path);
        writer.append_row(add_seconds(T0, 2), reading(52.0));
        EXPECT_EQ(read_bytes(path), c.before_next + row(2, 52.0));
        // And no further line end once the writer knows where it left off.
        writer.append_row(add_seconds(T0, 3), reading(53.0));
        EXPECT_EQ(read_bytes(path), c.before_next + row(2, 52.0) + row(3, 53.0));

        CollectingSink sink;
        load_history_from_csv(path, sink);
        // At least the two new rows must load, whatever else the meddling left.
        EXPECT_GE(sink.samples.size(), 2u);
        if (sink.samples.size() < 2) continue; // the other cases still run
        // The second to last sample is the 52.0 row, so it was neither glued to the meddled bytes
        // nor lost.
        EXPECT_EQ(sink.samples[sink.samples.size() - 2].percent, 52.0);
        EXPECT_EQ(from_civil(sink.samples.back().time), add_seconds(T0, 3));
    }
}

// A real file whose next write lands only in part and then fails, as on a
// full disk, and whose cutting back can be refused too.
class FailingFile final : public platform::AppendFile {
public:
    struct Plan {
        // The test owns the plan and changes it between rows; FailingFile holds only a reference
        // to it.
        std::optional<std::size_t> land; // bytes of the next write that land before it fails
        bool refuse_cut = false;
    };
    FailingFile(std::unique_ptr<platform::AppendFile> file, Plan& plan)
        : file_(std::move(file)), plan_(plan) {}

    // With no plan the write passes through. With one, only the first land bytes go in, the plan
    // is cleared so just this write fails, and ENOSPC is returned with the count that really
    // landed.
    platform::WriteResult append(std::string_view bytes) override {
        if (!plan_.land) return file_->append(bytes);
        const std::size_t land = std::min(*plan_.land, bytes.size());
        plan_.land.reset();
        const platform::WriteResult landed = file_->append(bytes.substr(0, land));
        return {landed.written, ENOSPC};
    }
    std::optional<std::uint64_t> size() override { return file_->size(); }
    int truncate(std::uint64_t length) override {
        // EIO refuses the cut, so the partial bytes stay in the file, which the third case needs.
        return plan_.refuse_cut ? EIO : file_->truncate(length);
    }
    int sync() override { return file_->sync(); }
    platform::FileIdentity identity() const override { return file_->identity(); }

private:
    std::unique_ptr<platform::AppendFile> file_;
    Plan& plan_;
};

TEST(LogWriter, AFailedOrShortWriteDropsTheRowAndKeepsEveryOtherRowReadable) {
    const std::string h(LOG_HEADER);
    struct Case {
        const char* name;
        FailingFile::Plan plan;
        std::string after; // after a good row, the failed one and another good one
    };
    const std::string cut = row(2, 80.0).substr(0, 12);
    // {0,false}: nothing is written. {12,false}: 12 bytes land and are cut away. {12,true}: the
    // cut is refused, so the 12 bytes stay, closed by CRLF before the 79.0 row.
    const Case cases[] = {
        {"nothing lands", {0, false}, h + row(1, 81.0) + row(3, 79.0)},
        {"part lands and is cut away", {12, false}, h + row(1, 81.0) + row(3, 79.0)},
        {"part lands and stays: the next row starts a line of its own",
         {12, true},
         h + row(1, 81.0) + cut + "\r\n" + row(3, 79.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "log.csv";
        FailingFile::Plan plan;
        // Each real append file the writer opens is wrapped in a FailingFile that shares this
        // test's plan.
        auto writer = LogWriter::open_append(path, [&plan](const std::filesystem::path& p) {
            return std::make_unique<FailingFile>(platform::open_append_file(p), plan);
        });
        writer.append_row(add_seconds(T0, 1), reading(81.0));
        // Set only after the first row, so that row lands whole.
        plan = c.plan;
        try {
            writer.append_row(add_seconds(T0, 2), reading(80.0));
            FAIL() << "expected LogError";
        } catch (const LogError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("[Errno " + std::to_string(ENOSPC) + "]", 0), 0u)
                << e.what();
        }
        writer.append_row(add_seconds(T0, 3), reading(79.0));
        EXPECT_EQ(read_bytes(path), c.after);

        // Never a glued row that reads as a wrong sample.
        CollectingSink sink;
        load_history_from_csv(path, sink);
        // Exactly two samples: the failed 80.0 row gives none, and the fragment left in the third
        // case does not load.
        ASSERT_EQ(sink.samples.size(), 2u);
        EXPECT_EQ(sink.samples[0].percent, 81.0);
        EXPECT_EQ(sink.samples[1].percent, 79.0);
        EXPECT_EQ(from_civil(sink.samples[1].time), add_seconds(T0, 3));
    }
}

} // namespace
} // namespace cellora
