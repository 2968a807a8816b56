// One console monitor per data folder on Windows, with the real console
// program under wine: a second start beside a running one says so in one line
// and ends with 1, and once the first is ended the hard way (as a crash or the
// task manager would) the next start takes the folder over.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/system.h"
#include "platform/windows/piped_child.h"
#include "support/temp_dir.h"

namespace cellora::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Child;

// Generous: wine starts programs slowly on a busy machine.
constexpr auto REACT = 60s;

TEST(InstanceWindows, ASecondMonitorOfTheFolderSaysSoAndAKilledOnesFolderIsTakenOver) {
    const testing::TempDir dir;
    fs::create_directories(dir / "app");
    const fs::path exe = dir / "app" / "cellora.exe";
    fs::copy_file(executable_path().parent_path() / CELLORA_EXE_FROM_TESTS, exe);
    ASSERT_TRUE(SetEnvironmentVariableW(L"CELLORA_BATTERY", L"sim"));

    Child first(exe, L"--cli", {}, CREATE_NO_WINDOW);
    ASSERT_TRUE(first.wait_for_output("剩余秒数", REACT)) << first.output_so_far();

    Child second(exe, L"--cli", {}, CREATE_NO_WINDOW);
    EXPECT_EQ(second.wait_exit(REACT), 1) << second.output_so_far();
    const std::string said = second.all_output();
    EXPECT_TRUE(said.starts_with("另一个 Cellora 正在使用数据文件夹 ")) << said;
    EXPECT_TRUE(said.ends_with("app，控制台监控不启动。\r\n")) << said;

    first.kill();
    Child next(exe, L"--cli", {}, CREATE_NO_WINDOW);
    EXPECT_TRUE(next.wait_for_output("剩余秒数", REACT)) << next.output_so_far();
    SetEnvironmentVariableW(L"CELLORA_BATTERY", nullptr);
}

} // namespace
} // namespace cellora::platform
