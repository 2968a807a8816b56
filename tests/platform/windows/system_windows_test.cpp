// The operating-system services, against the real Win32 calls.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cwchar>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/local_time.h"
#include "platform/system.h"
#include "platform/user_folders.h"

namespace cellora::platform {
namespace {

using cellora::CivilTime;
using cellora::from_civil;
using cellora::LocalTime;

LocalTime local_of(const SYSTEMTIME& t) {
    return from_civil(CivilTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
                                t.wMilliseconds * 1000});
}

TEST(SystemWindows, ExecutablePathIsThisRunningExe) {
    const auto path = executable_path();
    EXPECT_TRUE(path.is_absolute()) << path;
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    std::string name = path.filename().string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(name, "test_platform_windows.exe");
}

TEST(SystemWindows, UserDataDirIsCelloraUnderLocalAppData) {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(user_data_dir(), std::filesystem::path(local) / L"Cellora");
}

TEST(SystemWindows, LocalCivilNowMatchesTheLocalClockWithMicroseconds) {
    SYSTEMTIME before{};
    GetLocalTime(&before);
    const CivilNow now = local_civil_now();
    SYSTEMTIME after{};
    GetLocalTime(&after);

    // GetLocalTime only has milliseconds; allow for that and nothing more.
    const LocalTime at = from_civil(
        CivilTime{now.year, now.month, now.day, now.hour, now.minute, now.second, now.microsecond});
    EXPECT_GE(at.us, local_of(before).us);
    EXPECT_LT(at.us, local_of(after).us + 1000);
    EXPECT_GE(now.microsecond, 0);
    EXPECT_LT(now.microsecond, 1'000'000);

    // Whole milliseconds every time would mean the fraction came from a
    // millisecond clock; twenty readings all landing on one is no chance.
    bool finer_than_ms = false;
    for (int i = 0; i < 20 && !finer_than_ms; ++i)
        finer_than_ms = local_civil_now().microsecond % 1000 != 0;
    EXPECT_TRUE(finer_than_ms);
}

TEST(SystemWindows, StopRequestWakesTheWaitAndStaysSet) {
    stop_request::install_handlers();
    EXPECT_FALSE(stop_request::requested());
    EXPECT_FALSE(stop_request::wait_for(std::chrono::milliseconds(20)));

    stop_request::request();

    EXPECT_TRUE(stop_request::wait_for(std::chrono::hours(1)));
    EXPECT_TRUE(stop_request::requested());
    EXPECT_TRUE(stop_request::wait_for(std::chrono::milliseconds(0)));
}

struct ChildRun {
    DWORD exit_code = 1;
    std::string output; // its standard output, as bytes
};

// Runs the console probe beside this test binary with its output on a pipe,
// and, as a program started from a service or a scheduler would be, with a
// console of its own that has no window.
ChildRun run_console_probe(const wchar_t* mode) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) throw std::runtime_error("CreatePipe");
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);

    const auto probe = executable_path().parent_path() / L"console_probe.exe";
    std::wstring command = L"\"" + probe.wstring() + L"\" " + mode;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write_end;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(probe.c_str(), command.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    const DWORD start_error = GetLastError();
    CloseHandle(write_end);
    if (!started) {
        CloseHandle(read_end);
        throw std::runtime_error("cannot start " + probe.string() + ", error " +
                                 std::to_string(start_error));
    }
    ChildRun run;
    char chunk[256];
    DWORD got = 0;
    while (ReadFile(read_end, chunk, sizeof chunk, &got, nullptr) && got > 0)
        run.output.append(chunk, got);
    CloseHandle(read_end);
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &run.exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

// What the console program prints reaches a pipe (a log collector, a parent
// process) byte for byte: no code-page conversion of the UTF-8 text, and the
// C runtime's usual CR LF line ends.
TEST(SystemWindows, ConsoleOutputReachesAPipeAsUtf8) {
    const ChildRun run = run_console_probe(L"utf8");
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_EQ(run.output, "按 Ctrl+C 停止。\r\n电量:  85.7% | 充电中: True\r\n");
}

TEST(SystemWindows, CtrlCIsAStopRequestInsteadOfTheEnd) {
    const ChildRun run = run_console_probe(L"ctrl-c");
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_EQ(run.output, "stopped\r\n");
}

} // namespace
} // namespace cellora::platform
