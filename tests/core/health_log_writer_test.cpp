/*
 * HealthLogWriter appends at most one row per local day to the health log: the first reading of a
 * day with a usable full charge capacity is written and returned, and later readings that day
 * return nullopt. It is built with the rows already loaded, and it writes no day up to the latest
 * one held. It creates the file with its header only when a first row is due, and ends a cut-off
 * last line before appending. It writes to its path again after the open file is moved. A failed
 * write throws LogError, cutting away any partial row so the next reading can still write that
 * day. An optional third argument supplies the function that opens the file.
 */
#include "core/health_log_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "log_test_support.h"
#include "support/temp_dir.h"

namespace cellora {
namespace {

using testing::fixture;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

const std::string HEADER = std::string(HEALTH_LOG_HEADER) + "\r\n";

// Full charge, design and cycles set separately; design defaults to 50000 and cycles to empty.
PowerStatus reading(std::optional<std::int64_t> full, std::optional<std::int64_t> design = 50000,
                    std::optional<std::int64_t> cycles = std::nullopt) {
    PowerStatus status{80.0, 3600, false, DetailedStatus{}};
    status.detail->full_charged_capacity_mwh = full;
    status.detail->designed_capacity_mwh = design;
    status.detail->cycle_count = cycles;
    return status;
}

// A local time in May 2024.
LocalTime at(int day, int hour, int minute = 0) {
    return from_civil({2024, 5, day, hour, minute, 0});
}

TEST(HealthLogWriter, WritesTheFirstUsableReadingOfEachDayOnce) {
    TempDir dir;
    const auto path = dir / "battery_health.csv";
    HealthLogWriter writer(path, {});
    // Nothing at all until a row is due: no file for a machine that never
    // reads a capacity.
    EXPECT_EQ(writer.record(at(1, 0, 5), PowerStatus{80.0, -1, true, std::nullopt}), std::nullopt);
    EXPECT_EQ(writer.record(at(1, 0, 6), reading(0)), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(path));

    EXPECT_EQ(writer.record(at(1, 9), reading(45210, 50000, 312)),
              (HealthRow{{2024, 5, 1}, 45210, 50000, 312}));
    // On disk at once, while the writer is open.
    EXPECT_EQ(read_bytes(path), HEADER + "2024-05-01,45210,50000,312\r\n");
    // Same day, so nothing, even though the capacity changed.
    EXPECT_EQ(writer.record(at(1, 23, 59), reading(44000, 50000, 313)), std::nullopt);
    // A reading without full capacity does not use up 2 May; the 08:00 reading writes it, with
    // design and cycles empty.
    EXPECT_EQ(writer.record(at(2, 0, 1), reading(std::nullopt)), std::nullopt);
    EXPECT_TRUE(writer.record(at(2, 8), reading(45190, std::nullopt, std::nullopt)));
    // A day without a reading is simply missing.
    EXPECT_TRUE(writer.record(at(4, 8), reading(45180, 50000, 313)));
    // The golden file holds exactly the rows for 1, 2 and 4 May.
    EXPECT_EQ(read_bytes(path), read_bytes(fixture("health_log_golden.csv")));
}

TEST(HealthLogWriter, NoDayTheFileHoldsIsWrittenAgain) {
    struct Case {
        const char* name;
        LocalTime reading_at;
        bool written;
    };
    // The file holds 1 and 4 May, out of order as a hand edit may leave them.
    const Case cases[] = {
        {"restart on the latest day", at(4, 22), false},
        {"clock set back to a day the file lacks", at(3, 10), false},
        {"clock set back before every row", from_civil({2024, 4, 30, 10, 0, 0}), false},
        {"the next day", at(5, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "battery_health.csv";
        const std::string before =
            HEADER + "2024-05-04,45180,50000,313\r\n2024-05-01,45210,50000,312\r\n";
        write_bytes(path, before);
        HealthLogWriter writer(path, load_health_log(path));
        EXPECT_EQ(writer.record(c.reading_at, reading(45000)).has_value(), c.written);
        // reading(45000) has design 50000 and no cycles, so the new line is
        // "2024-05-05,45000,50000,".
        EXPECT_EQ(read_bytes(path), c.written ? before + "2024-05-05,45000,50000,\r\n" : before);
    }
}

TEST(HealthLogWriter, MakesTheFileItFindsReadyForRows) {
    const std::string row1 = "2024-05-01,45210,50000,312\r\n";
    const std::string row2 = "2024-05-02,45000,50000,\r\n";
    struct Case {
        const char* name;
        std::string before;
        std::string ready; // the file before the new row
    };
    // An empty file gets the header. An unended last line gets CRLF, and a lone CR gets its LF, so
    // the new row starts on its own line. LF line ends are left as they are.
    const Case cases[] = {
        {"empty", "", HEADER},
        {"last line cut off", HEADER + row1 + "2024-05-0", HEADER + row1 + "2024-05-0\r\n"},
        {"cut between CR and LF", HEADER + row1.substr(0, row1.size() - 1), HEADER + row1},
        {"LF line ends", std::string(HEALTH_LOG_HEADER) + "\n",
         std::string(HEALTH_LOG_HEADER) + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "battery_health.csv";
        write_bytes(path, c.before);
        HealthLogWriter writer(path, load_health_log(path));
        ASSERT_TRUE(writer.record(at(2, 9), reading(45000)));
        EXPECT_EQ(read_bytes(path), c.ready + row2);
        // The reloaded file ends with the new row, so the damaged line before it does not hide it.
        EXPECT_EQ(load_health_log(path).back(),
                  (HealthRow{{2024, 5, 2}, 45000, 50000, std::nullopt}));
    }
}

TEST(HealthLogWriter, FollowsItsPathWhenTheOpenFileIsMovedAway) {
    TempDir dir;
    const auto path = dir / "battery_health.csv";
    HealthLogWriter writer(path, {});
    ASSERT_TRUE(writer.record(at(1, 9), reading(45210)));
    // The open file is renamed; the next row goes to a new file at the old path, with its own
    // header.
    std::filesystem::rename(path, dir / "moved.csv");
    ASSERT_TRUE(writer.record(at(2, 9), reading(45200)));
    EXPECT_EQ(read_bytes(dir / "moved.csv"), HEADER + "2024-05-01,45210,50000,\r\n");
    EXPECT_EQ(read_bytes(path), HEADER + "2024-05-02,45200,50000,\r\n");
}

TEST(HealthLogWriter, AFailedWriteIsTriedAgainByTheNextReading) {
    TempDir dir;
    const auto path = dir / "later" / "battery_health.csv";
    HealthLogWriter writer(path, {});
    // The parent folder does not exist yet, so the write fails.
    EXPECT_THROW(writer.record(at(1, 9), reading(45210)), LogError);
    std::filesystem::create_directory(dir / "later");
    // The day is still due, and the later reading writes its own value, 45211.
    EXPECT_TRUE(writer.record(at(1, 9, 1), reading(45211)));
    EXPECT_EQ(read_bytes(path), HEADER + "2024-05-01,45211,50000,\r\n");
}

// A real file whose next write lands only in part and then fails, as on a
// full disk.
class ShortWriteFile final : public platform::AppendFile {
public:
    // land is shared by reference with the test. When it holds n, the next append writes only the
    // first n bytes, clears land, and reports ENOSPC with the bytes that landed. Every other call
    // goes to the real file.
    ShortWriteFile(std::unique_ptr<platform::AppendFile> file, std::optional<std::size_t>& land)
        : file_(std::move(file)), land_(land) {}
    platform::WriteResult append(std::string_view bytes) override {
        if (!land_) return file_->append(bytes);
        const platform::WriteResult landed = file_->append(bytes.substr(0, *land_));
        land_.reset();
        return {landed.written, ENOSPC};
    }
    std::optional<std::uint64_t> size() override { return file_->size(); }
    int truncate(std::uint64_t length) override { return file_->truncate(length); }
    int sync() override { return file_->sync(); }
    platform::FileIdentity identity() const override { return file_->identity(); }

private:
    std::unique_ptr<platform::AppendFile> file_;
    // A reference: the test's optional must outlive this file.
    std::optional<std::size_t>& land_;
};

TEST(HealthLogWriter, AShortWriteIsCutAwayAndTheDayWrittenByTheNextReading) {
    TempDir dir;
    const auto path = dir / "battery_health.csv";
    std::optional<std::size_t> land;
    HealthLogWriter writer(path, {}, [&land](const std::filesystem::path& p) {
        return std::make_unique<ShortWriteFile>(platform::open_append_file(p), land);
    });
    ASSERT_TRUE(writer.record(at(1, 9), reading(45210)));
    // Only 7 bytes of the 2 May row land before the failure; the file afterwards holds just the
    // first row.
    land = 7;
    EXPECT_THROW(writer.record(at(2, 9), reading(45200)), LogError);
    EXPECT_EQ(read_bytes(path), HEADER + "2024-05-01,45210,50000,\r\n");
    // 2 May is still due, so the 09:01 reading writes it.
    ASSERT_TRUE(writer.record(at(2, 9, 1), reading(45199)));
    EXPECT_EQ(read_bytes(path), HEADER + "2024-05-01,45210,50000,\r\n2024-05-02,45199,50000,\r\n");
}

TEST(HealthLogWriter, ClearingEmptiesTheFileAndTheDayIsDueAgain) {
    TempDir dir;
    const auto path = dir / "battery_health.csv";
    write_bytes(path, HEADER + "2024-05-01,45210,50000,312\r\n");
    HealthLogWriter writer(path, load_health_log(path));
    // Clearing leaves the header alone, and 1 May is due again.
    writer.clear();
    EXPECT_EQ(read_bytes(path), HEADER);
    ASSERT_TRUE(writer.record(at(1, 10), reading(45100)));
    EXPECT_EQ(read_bytes(path), HEADER + "2024-05-01,45100,50000,\r\n");
}

} // namespace
} // namespace cellora
