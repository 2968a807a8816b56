// A lock held by a process that is killed is free for the next start: the
// kernel lets go of it with the process, whatever way the process ends. And
// what else may stand under the lock's name on a POSIX system.
#include "platform/instance_lock.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/single_instance.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace cellora {
namespace {

using platform::InstanceLock;

TEST(InstanceLockLinux, AKilledHoldersLockIsTakenOver) {
    const testing::TempDir dir;
    const auto file = dir / "cellora.lock";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const auto lock = InstanceLock::try_acquire(file, "window");
        const char byte = lock ? 1 : 0;
        [[maybe_unused]] auto n = ::write(ready[1], &byte, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(byte, 1) << "the child could not take the lock";
    EXPECT_EQ(InstanceLock::try_acquire(file, "console"), nullptr);

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // The crashed holder's text is still there; the lock is not.
    EXPECT_EQ(InstanceLock::read_text(file), "window\n");
    const auto taken = InstanceLock::try_acquire(file, "console");
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(InstanceLock::read_text(file), "console\n");
}

class InWorkingFolder {
public:
    explicit InWorkingFolder(const std::filesystem::path& folder)
        : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InWorkingFolder() { std::filesystem::current_path(old_); }
    InWorkingFolder(const InWorkingFolder&) = delete;
    InWorkingFolder& operator=(const InWorkingFolder&) = delete;

private:
    std::filesystem::path old_;
};

// A link (refused by O_NOFOLLOW) or a pipe under the lock's name: the spare
// holds the folder, and nothing waits on the pipe.
TEST(InstanceLockLinux, ALinkOrAPipeInTheLocksPlaceLeavesTheFolderGuardedByTheSpare) {
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "link" : "pipe");
        const testing::TempDir dir;
        const auto lock_file = dir / INSTANCE_LOCK_FILE;
        if (link) {
            testing::write_bytes(dir / "elsewhere", "");
            std::filesystem::create_symlink(dir / "elsewhere", lock_file);
        } else {
            ASSERT_EQ(::mkfifo(lock_file.c_str(), 0600), 0);
        }
        const InWorkingFolder in(dir.path());
        {
            const FolderLock console = lock_working_folder(HOLDER_CONSOLE);
            ASSERT_EQ(console.outcome, FolderLock::Outcome::Held);
            EXPECT_EQ(working_folder_holder(), HOLDER_CONSOLE);
            EXPECT_EQ(lock_working_folder(HOLDER_WINDOW).outcome, FolderLock::Outcome::Busy);
        }
        EXPECT_EQ(lock_working_folder(HOLDER_WINDOW).outcome, FolderLock::Outcome::Held);
        EXPECT_EQ(testing::read_bytes(dir / "elsewhere"), "") << "written through the link";
    }
}

TEST(InstanceLockLinux, WhereNeitherFileCanBeLockedTheRefusalSaysWhy) {
    const testing::TempDir dir;
    std::filesystem::create_directory(dir / INSTANCE_LOCK_FILE);
    std::filesystem::create_directory(dir / SPARE_LOCK_FILE);
    const InWorkingFolder in(dir.path());
    EXPECT_EQ(lock_working_folder(HOLDER_WINDOW).refusal,
              "无法锁定数据文件夹中的 cellora.lock，Cellora 不启动，以免两个程序同时记录: " +
                  std::filesystem::current_path().string() + " (它是一个文件夹)");
}

} // namespace
} // namespace cellora
