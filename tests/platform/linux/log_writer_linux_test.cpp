// The log writer on what only POSIX file systems do: a file deleted while it
// is open lives on unnamed, a symbolic link can stand for the log, and a
// named pipe can take its name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/log_format.h"
#include "core/log_loader.h"
#include "core/log_writer.h"
#include "core/sample_sink.h"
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

// Runs `check` in a child process: what hangs there cannot hang the test.
// The child's exit status, or nothing when it was still running after the
// budget (and was killed).
std::optional<int> in_child(const std::function<int()>& check) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(check());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct NoSamples : SampleSink {
    void append_sample(LocalTime, double, std::uint8_t) override {}
};

// A pipe named battery_log.csv held both modes in open(), deaf to every
// signal. It is refused at once, with or without a reader at its other end.
TEST(LogWriterLinux, APipeUnderTheLogsNameIsRefusedWithoutWaiting) {
    for (const bool reader : {false, true}) {
        SCOPED_TRACE(reader ? "a reader at the other end" : "no reader");
        TempDir dir;
        const auto path = dir / "battery_log.csv";
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        const int other_end = reader ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        const auto status = in_child([&] {
            try {
                LogWriter::open_append(path);
                return 1;
            } catch (const LogError& e) {
                if (e.error_number() != ENXIO) return 2;
            }
            NoSamples sink;
            return load_history_from_csv(path, sink) == 0 ? 0 : 3;
        });
        if (other_end >= 0) ::close(other_end);
        ASSERT_TRUE(status.has_value()) << "the open waited for the pipe";
        EXPECT_EQ(*status, 0) << "1: opened, 2: another error, 3: rows loaded";
    }
}

} // namespace
} // namespace cellora
