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
    // Where the system names no user folder the files stay beside the
    // program, even if nothing can be written there.
    EXPECT_EQ(choose_working_dir(dir / "file" / "bin", {}).folder, dir / "file" / "bin");
}

TEST(ProgramPaths, Utf8RoundTrip) {
    const std::string text = "C:/用户/电池 monitor/cellora";
    EXPECT_EQ(path_to_utf8(path_from_utf8(text)), text);
}

} // namespace
} // namespace cellora
