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
    EXPECT_EQ(choose_working_dir(dir.path(), dir / "user"), dir.path());
    EXPECT_FALSE(std::filesystem::exists(dir / "user"));
    // A path below a plain file can be written by no one, not even root.
    testing::write_bytes(dir / "file", "x");
    EXPECT_EQ(choose_working_dir(dir / "file" / "bin", dir / "user" / "cellora"),
              dir / "user" / "cellora");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "user" / "cellora"));
    EXPECT_TRUE(folder_is_writable(dir / "user" / "cellora"));
    EXPECT_FALSE(folder_is_writable(dir / "file" / "bin"));
}

TEST(ProgramPaths, Utf8RoundTrip) {
    const std::string text = "C:/用户/电池 monitor/cellora";
    EXPECT_EQ(path_to_utf8(path_from_utf8(text)), text);
}

} // namespace
} // namespace cellora
