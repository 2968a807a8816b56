// The lock file of a data folder, on every system: one holder at a time, its
// text readable to the others, free again once the holder lets go.
#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace cellora {
namespace {

using platform::InstanceLock;
using testing::TempDir;

TEST(InstanceLock, OneHolderAtATimeWhoseTextOthersCanRead) {
    const TempDir dir;
    const auto file = dir / "cellora.lock";
    EXPECT_EQ(InstanceLock::read_text(file), "");
    {
        const auto first = InstanceLock::try_acquire(file, "console");
        ASSERT_NE(first, nullptr);
        // Another open of the file, as another process makes, is refused.
        EXPECT_EQ(InstanceLock::try_acquire(file, "window"), nullptr);
        EXPECT_EQ(InstanceLock::read_text(file), "console\n");
    }
    // Let go: the next holder takes it and its shorter text replaces the old.
    const auto next = InstanceLock::try_acquire(file, "window");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(InstanceLock::read_text(file), "window\n");
}

TEST(InstanceLock, AFileThatCannotBeOpenedIsAnError) {
    const TempDir dir;
    std::filesystem::create_directory(dir / "cellora.lock");
    EXPECT_THROW(InstanceLock::try_acquire(dir / "cellora.lock", "window"), std::system_error);
    EXPECT_THROW(InstanceLock::try_acquire(dir / "missing" / "cellora.lock", "window"),
                 std::system_error);
}

} // namespace
} // namespace cellora
