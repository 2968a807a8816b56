// A lock held by a process that is killed is free for the next start: the
// kernel lets go of it with the process, whatever way the process ends.
#include "platform/instance_lock.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

} // namespace
} // namespace cellora
