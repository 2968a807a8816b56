#pragma once
// What the end-to-end tests share besides the child process: waiting on the
// real program with a deadline, counting its log rows, and an X server of
// their own.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "e2e/child_process.h"
#include "support/temp_dir.h"

namespace cellora::testing {

// Deadlines for the program to react: generous, as the machine may be busy.
inline constexpr std::chrono::seconds REACT{20};

template <class Condition>
bool poll_until(Condition condition, std::chrono::milliseconds budget = REACT) {
    const auto end = std::chrono::steady_clock::now() + budget;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// The built program at `exe`, a copy that is not installed: the executable
// and, beside it, the window module that it loads for the window mode. Links
// to the built files where the filesystem allows (the program finds its folder
// through the path it was started by), else copies.
inline void place_program(const std::filesystem::path& exe) {
    const std::filesystem::path module = CELLORA_WINDOW_MODULE;
    for (const auto& [from, to] : {std::pair{std::filesystem::path(CELLORA_EXE), exe},
                                   std::pair{module, exe.parent_path() / module.filename()}}) {
        std::error_code ec;
        std::filesystem::create_hard_link(from, to, ec);
        if (ec) std::filesystem::copy_file(from, to);
    }
}

// The rows of a log, its header not counted.
inline std::size_t log_rows(const std::filesystem::path& log) {
    const std::string bytes = read_bytes(log);
    const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    return lines == 0 ? 0 : lines - 1;
}

// An X server of its own, told where to write its display number: -displayfd
// lets it pick a free display, so parallel runs never collide. -noreset keeps
// it up when its first client leaves, for a program started twice.
class Xvfb {
public:
    explicit Xvfb(const std::filesystem::path& dir)
        : server_({"sh", "-c",
                   "exec Xvfb -displayfd 3 -screen 0 1280x800x24 -noreset -nolisten tcp 3>\"$0\" "
                   "2>/dev/null",
                   (dir / "display").string()},
                  dir, {}) {
        poll_until(
            [&] {
                const std::string number = read_bytes(dir / "display");
                if (number.find('\n') == std::string::npos) return false;
                display_ = ":" + number.substr(0, number.find('\n'));
                return true;
            },
            std::chrono::seconds(10));
    }
    bool running() const { return server_.started() && !display_.empty(); }
    const std::string& display() const { return display_; }

private:
    Child server_;
    std::string display_;
};

} // namespace cellora::testing
