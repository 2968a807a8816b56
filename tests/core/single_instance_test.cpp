/*
 * Tests the per-folder instance lock. lock_working_folder locks a file in the current working
 * folder for a named holder. A second request while the first lock lives reports Busy, and
 * working_folder_holder reads back who holds it. When a folder takes the lock file's name, the
 * spare name is locked instead, and when both names are folders the start is refused with a
 * message naming the folder. instance_key turns a folder path into a 16-digit lowercase hex key.
 */
#include "core/single_instance.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/program_paths.h"
#include "support/temp_dir.h"

namespace cellora {
namespace {

namespace fs = std::filesystem;

// Switches the process's working folder for its own lifetime and restores the previous one when
// destroyed, since the lock functions act on the current folder; copying is deleted so the restore
// runs once.
class InWorkingFolder {
public:
    explicit InWorkingFolder(const fs::path& folder) : old_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~InWorkingFolder() { fs::current_path(old_); }
    InWorkingFolder(const InWorkingFolder&) = delete;
    InWorkingFolder& operator=(const InWorkingFolder&) = delete;

private:
    fs::path old_;
};

TEST(SingleInstance, TheWorkingFoldersLockTellsWhoHoldsIt) {
    const testing::TempDir dir;
    const InWorkingFolder in(dir.path());
    // With no lock file written yet, no holder is reported.
    EXPECT_EQ(working_folder_holder(), "");
    {
        const FolderLock console = lock_working_folder(HOLDER_CONSOLE);
        ASSERT_EQ(console.outcome, FolderLock::Outcome::Held);
        EXPECT_EQ(working_folder_holder(), HOLDER_CONSOLE);
        const FolderLock window = lock_working_folder(HOLDER_WINDOW);
        EXPECT_EQ(window.outcome, FolderLock::Outcome::Busy);
        EXPECT_EQ(window.lock, nullptr);
    }
    // The console's lock was released when `console` left the block above, so the window now gets
    // the lock.
    EXPECT_EQ(lock_working_folder(HOLDER_WINDOW).outcome, FolderLock::Outcome::Held);
    // Half a holder's text (a start caught mid-write) names no one.
    testing::write_bytes(dir / INSTANCE_LOCK_FILE, "wind");
    EXPECT_EQ(working_folder_holder(), "");
}

// A folder in cellora.lock's place let every start run beside the others.
// Now the spare name beside it keeps one program per folder, and a folder
// where neither can be locked refuses the start, saying where and why.
TEST(SingleInstance, ALockFileThatIsAFolderIsReplacedByTheSpareNeverIgnored) {
    const testing::TempDir dir;
    fs::create_directory(dir / INSTANCE_LOCK_FILE);
    const InWorkingFolder in(dir.path());
    {
        const FolderLock console = lock_working_folder(HOLDER_CONSOLE);
        ASSERT_EQ(console.outcome, FolderLock::Outcome::Held);
        EXPECT_EQ(working_folder_holder(), HOLDER_CONSOLE);
        EXPECT_EQ(lock_working_folder(HOLDER_WINDOW).outcome, FolderLock::Outcome::Busy);
    }
    EXPECT_EQ(lock_working_folder(HOLDER_WINDOW).outcome, FolderLock::Outcome::Held);

    // With a folder at the spare name as well, neither name can be locked.
    fs::remove(dir / SPARE_LOCK_FILE);
    fs::create_directory(dir / SPARE_LOCK_FILE);
    const FolderLock refused = lock_working_folder(HOLDER_WINDOW);
    EXPECT_EQ(refused.outcome, FolderLock::Outcome::Refused);
    EXPECT_EQ(refused.lock, nullptr);
    // Only the start of the refusal is fixed; after the folder's path, a reason follows in
    // parentheses.
    const std::string start =
        "无法锁定数据文件夹中的 cellora.lock，Cellora 不启动，以免两个程序同时记录: " +
        path_to_utf8(fs::current_path()) + " (";
    EXPECT_TRUE(refused.refusal.starts_with(start)) << refused.refusal;
}

TEST(SingleInstance, EachFolderHasItsOwnKey) {
    // The key is 16 lowercase hex digits, the same for the same path and different for another
    // path, including a non-ASCII one.
    const std::string key = instance_key("/home/a/cellora");
    EXPECT_EQ(key.size(), 16u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(instance_key("/home/a/cellora"), key);
    EXPECT_NE(instance_key("/home/b/cellora"), key);
    EXPECT_NE(instance_key(u8"/home/a/电池"), key);
}

} // namespace
} // namespace cellora
