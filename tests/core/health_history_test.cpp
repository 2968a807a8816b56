/*
 * HealthHistory loads the health log when it is built, keeps its rows in memory, adds rows through
 * record and clears them through clear. Each subscriber's callback runs on every change until its
 * Subscription is cancelled. Recording a day already held is no change and notifies no one. A path
 * that cannot be read, or an empty path, leaves writing() false, and then record adds no row.
 */
#include "core/health_history.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace cellora {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// HEALTH_LOG_HEADER carries no line end, so a file starts with it plus CRLF.
const std::string HEADER = std::string(HEALTH_LOG_HEADER) + "\r\n";

// A reading with the given full charge capacity, a design capacity of 50000 and no cycle count.
PowerStatus reading(std::int64_t full) {
    PowerStatus status{80.0, 3600, false, DetailedStatus{}};
    status.detail->full_charged_capacity_mwh = full;
    status.detail->designed_capacity_mwh = 50000;
    return status;
}

TEST(HealthHistory, KeepsTheLoadedAndWrittenRowsAndTellsEveryChange) {
    TempDir dir;
    const auto path = dir / "battery_health.csv";
    // The "damaged" line is skipped on load, leaving one row.
    write_bytes(path, HEADER + "2024-05-01,45210,50000,312\r\ndamaged\r\n");
    HealthHistory history(path);
    ASSERT_TRUE(history.writing());
    EXPECT_EQ(history.rows(), (std::vector<HealthRow>{{{2024, 5, 1}, 45210, 50000, 312}}));

    int told = 0;
    Subscription subscription = history.subscribe([&] { ++told; });
    history.record(from_civil({2024, 5, 1, 20, 0, 0}), reading(45000)); // the day is in the file
    EXPECT_EQ(told, 0);
    history.record(from_civil({2024, 5, 2, 8, 0, 0}), reading(45000));
    EXPECT_EQ(told, 1);
    // reading() sets no cycle count, so the new row's last field is empty.
    EXPECT_EQ(history.rows().back(), (HealthRow{{2024, 5, 2}, 45000, 50000, std::nullopt}));

    history.clear();
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(history.rows().empty());
    // Clearing also rewrites the file to the header alone.
    EXPECT_EQ(read_bytes(path), HEADER);

    subscription.cancel();
    history.record(from_civil({2024, 5, 2, 9, 0, 0}), reading(44900));
    EXPECT_EQ(told, 2);
    // 2 May was cleared, so this reading adds a row again, yet the cancelled subscription leaves
    // told at 2.
    EXPECT_EQ(history.rows().size(), 1u);
}

TEST(HealthHistory, AnUnreadableFileIsNeitherShownNorWritten) {
    TempDir dir;
    const auto path = dir / "battery_health.csv";
    std::filesystem::create_directory(path);
    HealthHistory history(path);
    EXPECT_FALSE(history.writing());
    history.record(from_civil({2024, 5, 2, 8, 0, 0}), reading(45000));
    EXPECT_TRUE(history.rows().empty());
    // Nor is an empty path, which turns the log off.
    EXPECT_FALSE(HealthHistory({}).writing());
}

} // namespace
} // namespace cellora
