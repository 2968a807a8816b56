#pragma once
// A child program under test on Windows whose printed lines the test reads.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace cellora::testing {

// A child program, its standard output and error on one pipe that a thread
// drains. `flags` are CreateProcessW's: 0 shares the caller's console.
class Child {
public:
    Child(const std::filesystem::path& exe, const std::wstring& arguments,
          const std::filesystem::path& cwd = {}, DWORD flags = 0) {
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
        const BOOL started =
            CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, flags, nullptr,
                           cwd.empty() ? nullptr : cwd.c_str(), &startup, &process_);
        const DWORD error = GetLastError();
        CloseHandle(write_end);
        if (!started) throw std::runtime_error("CreateProcessW failed: " + std::to_string(error));
        reader_ = std::thread([this] {
            {
                const std::lock_guard lock(mutex_);
                DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(),
                                &reader_thread_, 0, FALSE, DUPLICATE_SAME_ACCESS);
            }
            char chunk[512];
            DWORD got = 0;
            while (!stopping_ && ReadFile(read_end_, chunk, sizeof chunk, &got, nullptr) &&
                   got > 0) {
                const std::lock_guard lock(mutex_);
                output_.append(chunk, got);
                changed_.notify_all();
            }
            const std::lock_guard lock(mutex_);
            reader_done_ = true;
            changed_.notify_all();
        });
    }
    ~Child() {
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(process_.hProcess, 99);
        stop_reading();
        CloseHandle(read_end_);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    DWORD id() const { return process_.dwProcessId; }
    // Ends it the hard way, as a crash or the task manager would.
    void kill() {
        TerminateProcess(process_.hProcess, 9);
        WaitForSingleObject(process_.hProcess, INFINITE);
    }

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
    // Everything printed: waits until the child has ended.
    std::string all_output() {
        stop_reading();
        return output_;
    }

private:
    // Waits for the child's end, takes what is left in the pipe, then ends
    // the reader. The pipe's end of file cannot be waited for: a process the
    // child starts may inherit its write end and outlive it by minutes (wine
    // starts its desktop process that way when the first program of a while
    // wants a window station).
    void stop_reading() {
        if (!reader_.joinable()) return;
        WaitForSingleObject(process_.hProcess, INFINITE);
        std::unique_lock lock(mutex_);
        for (;;) {
            DWORD waiting = 0;
            const bool drained =
                !PeekNamedPipe(read_end_, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0;
            if (reader_done_) break;
            if (drained) {
                stopping_ = true;
                // Breaks a read that waits for bytes that will not come; a
                // reader between two reads sees `stopping_` instead.
                if (reader_thread_) CancelSynchronousIo(reader_thread_);
            }
            changed_.wait_for(lock, std::chrono::milliseconds(20));
        }
        lock.unlock();
        reader_.join();
        if (reader_thread_) CloseHandle(reader_thread_);
        reader_thread_ = nullptr;
    }

    HANDLE read_end_ = nullptr;
    PROCESS_INFORMATION process_{};
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;
    std::atomic<bool> stopping_ = false;
    bool reader_done_ = false;
    HANDLE reader_thread_ = nullptr;
};

} // namespace cellora::testing
