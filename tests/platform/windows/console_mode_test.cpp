// The console mode of the real program as a command prompt starts it: the
// program shares the prompt's console (the window build attaches to it), its
// lines go through a pipe, and Ctrl+C on that console stops it cleanly.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>

#include "core/battery_log.h"
#include "platform/windows/piped_child.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using cellora::testing::Child;
using cellora::testing::read_bytes;
using cellora::testing::TempDir;
using namespace std::chrono_literals;

// Sets a variable for the children started while it lives.
class ScopedEnv {
public:
    ScopedEnv(const wchar_t* name, const wchar_t* value) : name_(name) {
        SetEnvironmentVariableW(name, value);
    }
    ~ScopedEnv() { SetEnvironmentVariableW(name_, nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const wchar_t* name_;
};

BOOL WINAPI swallow_ctrl_c(DWORD type) {
    return type == CTRL_C_EVENT;
}

// The program a prompt runs for `cellora --cli`: the program itself, and in
// the window build also its console companion.
class ConsoleMode : public ::testing::TestWithParam<const char*> {};

TEST_P(ConsoleMode, PrintsThroughAPipeAndStopsOnCtrlCWithTheLogBesideTheProgram) {
    // A console of our own, as a command prompt has (under wine a program
    // started from a Unix shell has none that control events can reach).
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << GetLastError();
    const TempDir dir;
    fs::create_directories(dir / "program");
    fs::create_directories(dir / "elsewhere");
    const fs::path exe = dir / "program" / fs::path(GetParam()).filename();
    fs::copy_file(GetParam(), exe);

    const ScopedEnv battery(L"CELLORA_BATTERY", L"sim");
    const ScopedEnv seed(L"CELLORA_SIM_SEED", L"3");
    Child child(exe, L"--cli", dir / "elsewhere");
    ASSERT_TRUE(child.wait_for_output("剩余秒数", 60s)) << child.output_so_far();
    // As a key press does, Ctrl+C goes to every program on the console; this
    // test swallows its own.
    ASSERT_TRUE(SetConsoleCtrlHandler(swallow_ctrl_c, TRUE));
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << GetLastError();
    EXPECT_EQ(child.wait_exit(60s), 0);

    const std::string output = child.all_output();
    const std::regex expected(
        "开始监控电池，间隔 10 秒，日志文件: battery_log\\.csv\r\n按 Ctrl\\+C 停止。\r\n"
        "(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d) \\| 电量: [ \\d]{2}\\d\\.\\d% \\| "
        "充电中: (True|False) \\| 剩余秒数: -?\\d+( \\| 充电功率: \\d+\\.\\d W)?\r\n"
        "\r\n监控已停止。\r\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(output, match, expected)) << output;
    const std::string log = read_bytes(dir / "program" / "battery_log.csv");
    EXPECT_TRUE(log.starts_with(std::string(cellora::LOG_HEADER) + match[1].str() + ",")) << log;
    EXPECT_FALSE(fs::exists(dir / "elsewhere" / "battery_log.csv"));
}

#if CELLORA_WINDOW_BUILD
INSTANTIATE_TEST_SUITE_P(Programs, ConsoleMode, ::testing::Values(CELLORA_EXE, CELLORA_COM));
#else
INSTANTIATE_TEST_SUITE_P(Programs, ConsoleMode, ::testing::Values(CELLORA_EXE));
#endif

} // namespace
