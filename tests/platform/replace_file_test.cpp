// The one way files are replaced, on every system: the new bytes or the old
// file, never a temporary left behind, and the leftovers of writers that
// ended mid-write cleared away.
#include "platform/replace_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "platform/replace_file_steps.h"
#include "support/temp_dir.h"

namespace cellora {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(ReplaceFile, WritesANewFileAndReplacesAnOldOneLeavingNothingElse) {
    const TempDir dir;
    const fs::path path = dir.path() / fs::path(u8"电池设置.json");
    platform::replace_file(path, "first");
    EXPECT_EQ(read_bytes(path), "first");
    platform::replace_file(path, std::string(100000, 'x'));
    EXPECT_EQ(read_bytes(path), std::string(100000, 'x'));
    platform::replace_file(path, "");
    EXPECT_EQ(read_bytes(path), "");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ReplaceFile, AFailureKeepsWhatWasThereAndLeavesNoTemporary) {
    const TempDir dir;
    // No folder to write in.
    try {
        platform::replace_file(dir / "missing" / "config.json", "{}");
        FAIL() << "writing into a missing folder succeeded";
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(e.path1(), dir / "missing" / "config.json");
    }
    // The bytes are written but cannot take the place of a folder: the
    // folder and what it holds stay, and the temporary goes.
    fs::create_directory(dir / "config.json");
    write_bytes(dir / "config.json" / "keep", "kept");
    EXPECT_THROW(platform::replace_file(dir / "config.json", "{}"), fs::filesystem_error);
    EXPECT_EQ(read_bytes(dir / "config.json" / "keep"), "kept");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"config.json"});
}

TEST(ReplaceFile, LeftoversOfEndedWritersGoAndEverythingElseStays) {
    const TempDir dir;
    const auto self = std::to_string(platform::replace_steps::current_process_id());
    // Far above any process id in use, on Linux (at most 2^22) and Windows alike.
    const std::string ended = "2147483600";
    const std::string hex = "0123456789abcdef";
    const std::set<std::string> leftovers = {
        "config.json.tmp", // the fixed name of older versions
        "config.json." + ended + "-" + hex + ".tmp",
    };
    const std::set<std::string> others = {
        "config.json." + self + "-" + hex + ".tmp", // a write of this process in progress
        "config.json." + ended + "-" + hex + ".bak",
        "config.json." + ended + "-0123.tmp",
        "config.json.x" + ended + "-" + hex + ".tmp",
        "other.json." + ended + "-" + hex + ".tmp",
        "config.json.bak",
    };
    for (const auto& name : leftovers) write_bytes(dir / name, "left");
    for (const auto& name : others) write_bytes(dir / name, "mine");

    platform::replace_file(dir / "config.json", "{}");

    std::set<std::string> expected = others;
    expected.insert("config.json");
    EXPECT_EQ(names_in(dir.path()), expected);
}

} // namespace
} // namespace cellora
