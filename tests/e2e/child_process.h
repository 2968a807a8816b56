#pragma once
// The real program as a child process of a test: started in a folder of the
// test's choosing with a few extra environment variables, waited for with a
// time budget, and never left running when the test fails.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cellora::testing {

// Starts `args` (looked up on PATH) in `cwd`. The child gets this process's
// environment without CELLORA_*, DISPLAY and QT_QPA_PLATFORM, plus
// `env_extra` ("NAME=value" each, in place of this process's value of that
// name). -1 when it cannot be started.
pid_t spawn(const std::vector<std::string>& args, const std::filesystem::path& cwd,
            const std::vector<std::string>& env_extra);

// The exit status (128 + signal for a killed child), or nothing when the
// child is still running after `budget`.
std::optional<int> wait_exit(pid_t pid, std::chrono::milliseconds budget);

// SIGTERM, then SIGKILL when the child does not end within five seconds.
void stop(pid_t pid);

// A started child that is stopped when the test leaves the scope early.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::filesystem::path& cwd,
          const std::vector<std::string>& env_extra)
        : pid_(spawn(args, cwd, env_extra)) {}
    ~Child() {
        if (!exited_) stop(pid_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    // True while the child has not ended; reaps it when it has.
    bool running();
    // The exit status once the child ends within `budget`.
    std::optional<int> wait_exit(std::chrono::milliseconds budget);

private:
    pid_t pid_;
    bool exited_ = false;
    std::optional<int> status_;
};

} // namespace cellora::testing
