// cellora.com, the console companion of the window program, as a command
// prompt meets it: found before cellora.exe, waited for, and handing the
// window forms over to cellora.exe.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/windows/piped_child.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using cellora::testing::Child;
using cellora::testing::read_bytes;
using cellora::testing::TempDir;
using namespace std::chrono_literals;

fs::path system_program(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return fs::path(std::wstring(folder, length)) / name;
}

// Both programs in a folder of their own, as the installer lays them out.
fs::path lay_out_programs(const TempDir& dir, const fs::path& window_program) {
    const fs::path folder = dir / "program";
    fs::create_directories(folder);
    fs::copy_file(CELLORA_COM, folder / "cellora.com");
    fs::copy_file(window_program, folder / "cellora.exe");
    return folder;
}

// The prompt runs the companion, not the window program beside it (a stand-in
// here that would leave its arguments behind), and waits for its line.
TEST(Companion, APromptFindsItFirstAndWaitsForTheVersion) {
    const TempDir dir;
    const fs::path folder = lay_out_programs(dir, CONSOLE_PROBE_EXE);
    const fs::path args_file = dir / "arguments";
    SetEnvironmentVariableW(L"CELLORA_PROBE_ARGS_FILE", args_file.c_str());
    Child prompt(system_program(L"cmd.exe"), L"/c \"cellora --version & echo next\"", folder);
    EXPECT_EQ(prompt.wait_exit(120s), 0);
    SetEnvironmentVariableW(L"CELLORA_PROBE_ARGS_FILE", nullptr);
    EXPECT_EQ(prompt.all_output(), "Cellora " CELLORA_VERSION "\r\nnext\r\n");
    EXPECT_FALSE(fs::exists(args_file));
}

TEST(Companion, TheWindowFormsAreHandedToTheWindowProgram) {
    const TempDir dir;
    // A stand-in for the window program that writes down what it was given.
    const fs::path folder = lay_out_programs(dir, CONSOLE_PROBE_EXE);
    const fs::path args_file = dir / "arguments";
    SetEnvironmentVariableW(L"CELLORA_PROBE_ARGS_FILE", args_file.c_str());
    for (const auto& [arguments, expected] :
         {std::pair{L"--minimized", "--minimized\n"}, std::pair{L"", ""}}) {
        fs::remove(args_file);
        Child companion(folder / "cellora.com", arguments, dir.path());
        EXPECT_EQ(companion.wait_exit(60s), 0) << companion.all_output();
        // The window program runs on its own: wait for what it writes.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!fs::exists(args_file) && std::chrono::steady_clock::now() < deadline) Sleep(50);
        EXPECT_EQ(read_bytes(args_file), expected);
    }
    SetEnvironmentVariableW(L"CELLORA_PROBE_ARGS_FILE", nullptr);
}

} // namespace
