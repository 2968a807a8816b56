// One console monitor per data folder on Windows, with the real console
// program under wine: a second start beside a running one says so in one line
// and ends with 1, and once the first is ended the hard way (as a crash or the
// task manager would) the next start takes the folder over.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/system.h"
#include "support/temp_dir.h"

namespace cellora::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Generous: wine starts programs slowly on a busy machine.
constexpr auto REACT = 60s;

class Console {
public:
    Console(const fs::path& exe, const std::wstring& args) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE write_end = nullptr;
        if (!CreatePipe(&out_, &write_end, &inherit, 0)) throw std::runtime_error("CreatePipe");
        SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
        std::wstring command = L"\"" + exe.wstring() + L"\" " + args;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = write_end;
        startup.hStdError = write_end;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        const BOOL started =
            CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                           nullptr, nullptr, &startup, &process_);
        CloseHandle(write_end);
        if (!started) throw std::runtime_error("cannot start " + exe.string());
    }
    ~Console() {
        if (!exit_code()) kill();
        CloseHandle(out_);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Reads what the program prints until `text` shows or the time is up.
    bool wait_for(std::string_view text) {
        const auto end = Clock::now() + REACT;
        while (output_.find(text) == std::string::npos && Clock::now() < end) {
            if (!read_available()) WaitForSingleObject(process_.hProcess, 50);
            if (exit_code() && !read_available()) break;
        }
        return output_.find(text) != std::string::npos;
    }
    std::optional<DWORD> wait_exit() {
        WaitForSingleObject(process_.hProcess,
                            static_cast<DWORD>(std::chrono::milliseconds(REACT).count()));
        while (read_available()) {
        }
        return exit_code();
    }
    void kill() {
        TerminateProcess(process_.hProcess, 9);
        WaitForSingleObject(process_.hProcess, INFINITE);
    }
    const std::string& output() const { return output_; }

private:
    std::optional<DWORD> exit_code() const {
        DWORD code = 0;
        if (!GetExitCodeProcess(process_.hProcess, &code) || code == STILL_ACTIVE)
            return std::nullopt;
        return code;
    }
    // True when something was read; never blocks.
    bool read_available() {
        DWORD ready = 0;
        if (!PeekNamedPipe(out_, nullptr, 0, nullptr, &ready, nullptr) || ready == 0) return false;
        std::string chunk(ready, '\0');
        DWORD got = 0;
        if (!ReadFile(out_, chunk.data(), ready, &got, nullptr)) return false;
        output_.append(chunk.data(), got);
        return got > 0;
    }

    HANDLE out_ = nullptr;
    PROCESS_INFORMATION process_{};
    std::string output_;
};

TEST(InstanceWindows, ASecondMonitorOfTheFolderSaysSoAndAKilledOnesFolderIsTakenOver) {
    const testing::TempDir dir;
    fs::create_directories(dir / "app");
    const fs::path exe = dir / "app" / "cellora.exe";
    fs::copy_file(executable_path().parent_path() / CELLORA_EXE_FROM_TESTS, exe);
    ASSERT_TRUE(SetEnvironmentVariableW(L"CELLORA_BATTERY", L"sim"));

    Console first(exe, L"--cli");
    ASSERT_TRUE(first.wait_for("剩余秒数")) << first.output();

    Console second(exe, L"--cli");
    EXPECT_EQ(second.wait_exit(), 1u) << second.output();
    EXPECT_TRUE(second.output().starts_with("另一个 Cellora 正在使用数据文件夹 "))
        << second.output();
    EXPECT_TRUE(second.output().ends_with("app，控制台监控不启动。\r\n")) << second.output();

    first.kill();
    Console next(exe, L"--cli");
    EXPECT_TRUE(next.wait_for("剩余秒数")) << next.output();
    SetEnvironmentVariableW(L"CELLORA_BATTERY", nullptr);
}

} // namespace
} // namespace cellora::platform
