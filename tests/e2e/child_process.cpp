/*
 * Starts the program under test as a child through posix_spawnp, in a chosen working folder with a
 * filtered and extended environment. It polls for the child's exit with a non-blocking waitpid and
 * stops it with SIGTERM, then SIGKILL. Child wraps one pid and caches the exit status once the
 * child is reaped, so later calls return that status instead of waiting again.
 */
#include "e2e/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <thread>

extern char** environ;

namespace cellora::testing {

using namespace std::chrono_literals;

pid_t spawn(const std::vector<std::string>& args, const std::filesystem::path& cwd,
            const std::vector<std::string>& env_extra) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child changes folder before exec, so the test process keeps its own working folder.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<std::string> env;
    // A name given twice would leave the choice to the child's getenv.
    const auto overridden = [&](std::string_view entry) {
        // The name keeps its '=', so an extra for DISPLAY does not also match a longer name that
        // starts with DISPLAY.
        const auto name = entry.substr(0, entry.find('=') + 1);
        return std::any_of(env_extra.begin(), env_extra.end(),
                           [&](const std::string& extra) { return extra.starts_with(name); });
    };
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        if (!entry.starts_with("CELLORA_") && !entry.starts_with("DISPLAY=") &&
            !entry.starts_with("QT_QPA_PLATFORM=") && !overridden(entry))
            env.emplace_back(entry);
    }
    env.insert(env.end(), env_extra.begin(), env_extra.end());
    std::vector<char*> envp, argv;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // argv needs mutable char pointers, so the args are copied into strings that outlive the spawn
    // call.
    std::vector<std::string> owned = args;
    for (auto& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc =
        posix_spawnp(&pid, owned[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp reports failure through its return value; pid counts only when that value is 0.
    return rc == 0 ? pid : -1;
}

std::optional<int> wait_exit(pid_t pid, std::chrono::milliseconds budget) {
    const auto end = std::chrono::steady_clock::now() + budget;
    int status = 0;
    do {
        // WNOHANG lets the loop check every 20 ms until the budget ends; a child ended by a signal
        // reports 128 plus the signal number.
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    // The blocking waitpid after SIGKILL reaps the child so that no zombie is left.
    if (!wait_exit(pid, 5s)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

bool Child::running() {
    // A zero budget makes one non-blocking check followed by one 20 ms sleep; a child found ended
    // is reaped and its status cached.
    return pid_ > 0 && !wait_exit(0ms).has_value();
}

std::optional<int> Child::wait_exit(std::chrono::milliseconds budget) {
    // Once the child has been reaped, its pid must not be waited on again, so the cached status is
    // returned.
    if (exited_ || pid_ <= 0) return status_;
    status_ = testing::wait_exit(pid_, budget);
    exited_ = status_.has_value();
    return status_;
}

} // namespace cellora::testing
