// The log writer on what only POSIX file systems do: a file deleted while it
// is open lives on unnamed, and a symbolic link can stand for the log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/log_writer.h"
#include "support/temp_dir.h"

namespace cellora {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

const LocalTime T0 = from_civil({2024, 5, 1, 14, 3, 27});

PowerStatus reading(double percent) {
    return PowerStatus{percent, 120, false, std::nullopt};
}

TEST(LogWriterLinux, ALogDeletedWhileOpenIsStartedAnewWithItsHeader) {
    TempDir dir;
    const auto path = dir / "battery_log.csv";
    auto writer = LogWriter::open_append(path);
    writer.append_row(T0, reading(60.0));
    std::filesystem::remove(path);
    writer.append_row(add_seconds(T0, 1), reading(59.0));
    writer.append_row(add_seconds(T0, 2), reading(58.0));
    EXPECT_EQ(read_bytes(path), std::string(LOG_HEADER) + "2024-05-01T14:03:28,59.0,120,0\r\n" +
                                    "2024-05-01T14:03:29,58.0,120,0\r\n");
}

TEST(LogWriterLinux, PuttingTheHeaderInFrontKeepsALinkALinkAndTheFilesMode) {
    TempDir dir;
    std::filesystem::create_directories(dir / "elsewhere");
    const auto target = dir / "elsewhere" / "log.csv";
    write_bytes(target, "timestamp,perc");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const auto link = dir / "battery_log.csv";
    std::filesystem::create_symlink(target, link);

    auto writer = LogWriter::open_append(link);
    writer.append_row(T0, reading(60.0));

    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_bytes(target), std::string(LOG_HEADER) + "2024-05-01T14:03:27,60.0,120,0\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The row went into the file that the link names now, and no temporary
    // file was left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "elsewhere"),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
} // namespace cellora
