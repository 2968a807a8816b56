// The console mode of the real program as a command prompt starts it: the
// program shares the prompt's console (the window build attaches to it), its
// lines go through a pipe, and Ctrl+C on that console stops it cleanly.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <regex>
#include <string>
#include <thread>

#include "core/battery_log.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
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

// A child on this console, its standard output and error on one pipe that a
// thread drains.
class Child {
public:
    Child(const fs::path& exe, const std::wstring& arguments, const fs::path& cwd) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE write_end = nullptr;
        if (!CreatePipe(&read_end_, &write_end, &inherit, 0)) throw std::runtime_error("pipe");
        SetHandleInformation(read_end_, HANDLE_FLAG_INHERIT, 0);
        std::wstring command = L"\"" + exe.wstring() + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = write_end;
        startup.hStdError = write_end;
        const BOOL started = CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                            nullptr, cwd.c_str(), &startup, &process_);
        const DWORD error = GetLastError();
        CloseHandle(write_end);
        if (!started) throw std::runtime_error("CreateProcessW failed: " + std::to_string(error));
        reader_ = std::thread([this] {
            char chunk[512];
            DWORD got = 0;
            while (ReadFile(read_end_, chunk, sizeof chunk, &got, nullptr) && got > 0) {
                const std::lock_guard lock(mutex_);
                output_.append(chunk, got);
                changed_.notify_all();
            }
        });
    }
    ~Child() {
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(process_.hProcess, 99);
        if (reader_.joinable()) reader_.join();
        CloseHandle(read_end_);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    DWORD id() const { return process_.dwProcessId; }

    bool wait_for_output(const std::string& piece, std::chrono::seconds deadline) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, deadline,
                                 [&] { return output_.find(piece) != std::string::npos; });
    }
    // The exit status, or -1 if it is still running after `deadline`.
    long wait_exit(std::chrono::seconds deadline) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline).count();
        if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(ms)) != WAIT_OBJECT_0)
            return -1;
        DWORD status = 0;
        GetExitCodeProcess(process_.hProcess, &status);
        return static_cast<long>(status);
    }
    std::string output_so_far() {
        const std::lock_guard lock(mutex_);
        return output_;
    }
    // Everything printed: waits until the pipe has closed (the child ended).
    std::string all_output() {
        if (reader_.joinable()) reader_.join();
        return output_;
    }

private:
    HANDLE read_end_ = nullptr;
    PROCESS_INFORMATION process_{};
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;
};

BOOL WINAPI swallow_ctrl_c(DWORD type) {
    return type == CTRL_C_EVENT;
}

TEST(ConsoleMode, PrintsThroughAPipeAndStopsOnCtrlCWithTheLogBesideTheProgram) {
    // A console of our own, as a command prompt has (under wine a program
    // started from a Unix shell has none that control events can reach).
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << GetLastError();
    const TempDir dir;
    fs::create_directories(dir / "program");
    fs::create_directories(dir / "elsewhere");
    const fs::path exe = dir / "program" / "cellora.exe";
    fs::copy_file(CELLORA_EXE, exe);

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

} // namespace
