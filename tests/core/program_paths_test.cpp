#include "core/program_paths.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace cellora {
namespace {

using testing::TempDir;

TEST(ProgramPaths, ResourcesComeFromTheInstalledShareFolderWhenThereIsOne) {
    TempDir dir;
    std::filesystem::create_directories(dir / "bin");
    EXPECT_EQ(resource_dir(dir / "bin"), dir / "bin");
    std::filesystem::create_directories(dir / "share" / "cellora");
    EXPECT_EQ(resource_dir(dir / "bin"), dir / "share" / "cellora");
}

TEST(ProgramPaths, AnUnwritableProgramFolderMovesTheFilesToTheUserFolder) {
    TempDir dir;
    EXPECT_EQ(choose_working_dir(dir.path(), dir / "user").folder, dir.path());
    EXPECT_FALSE(std::filesystem::exists(dir / "user"));
    // A path below a plain file can be written by no one, not even root.
    testing::write_bytes(dir / "file", "x");
    const WorkingDirChoice moved =
        choose_working_dir(dir / "file" / "bin", dir / "user" / "cellora");
    EXPECT_EQ(moved.folder, dir / "user" / "cellora");
    EXPECT_EQ(moved.refusal, "");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "user" / "cellora"));
    EXPECT_TRUE(folder_is_writable(dir / "user" / "cellora"));
    EXPECT_FALSE(folder_is_writable(dir / "file" / "bin"));
}

// A start with no folder to write in ended with "[Errno 13] Permission
// denied: 'battery_log.csv'" and status 0; it is refused, naming the folder.
TEST(ProgramPaths, WithNoFolderToWriteInTheStartIsRefusedWithTheFolderAndTheReason) {
    TempDir dir;
    testing::write_bytes(dir / "file", "x");
    const auto nowhere = dir / "file" / "bin";
    const auto user_below_file = dir / "file" / "user";
    const struct {
        const char* name;
        std::filesystem::path user;
        std::string refusal;
    } cases[] = {
        {"no user folder",
         {},
         "数据文件夹无法写入，Cellora 不启动: " + path_to_utf8(nowhere) + " ("},
        {"a user folder that cannot be made", user_below_file,
         "数据文件夹无法写入，Cellora 不启动: " + path_to_utf8(user_below_file) + " ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WorkingDirChoice refused = choose_working_dir(nowhere, c.user);
        EXPECT_TRUE(refused.folder.empty());
        EXPECT_TRUE(refused.refusal.starts_with(c.refusal)) << refused.refusal;
        EXPECT_TRUE(refused.refusal.ends_with(")")) << refused.refusal;
    }
}

// An installed copy is every user's, and as root its folder (/usr/bin) is
// writable: its files go to the user's own folder all the same.
TEST(ProgramPaths, AnInstalledCopyAlwaysKeepsItsFilesInTheUserFolder) {
    TempDir dir;
    std::filesystem::create_directories(dir / "share" / "cellora");
    std::filesystem::create_directories(dir / "bin");
    ASSERT_TRUE(folder_is_writable(dir / "bin"));
    const WorkingDirChoice choice = choose_working_dir(dir / "bin", dir / "home" / "cellora");
    EXPECT_EQ(choice.folder, dir / "home" / "cellora");
    EXPECT_EQ(choice.refusal, "");
    EXPECT_EQ(choose_working_dir(dir / "bin", {}).refusal,
              "找不到这个用户的数据文件夹，Cellora 不启动");
}

TEST(ProgramPaths, Utf8RoundTrip) {
    const std::string text = "C:/用户/电池 monitor/cellora";
    EXPECT_EQ(path_to_utf8(path_from_utf8(text)), text);
}

} // namespace
} // namespace cellora
