// The real program in window mode on a private Xvfb display, reading a fake
// power-supply folder: the window appears, the log grows by a row a second,
// the window pictures itself, and a close request ends it with status 0.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/battery_log.h"
#include "e2e/x11_close.h"
#include "support/fake_power_supply.h"
#include "support/temp_dir.h"

extern char** environ;

namespace cellora {
namespace {

using namespace std::chrono_literals;
using testing::read_bytes;
using testing::request_window_close;
using testing::TempDir;
using testing::write_bytes;
using testing::write_discharging_laptop;

pid_t spawn(const std::vector<std::string>& args, const std::filesystem::path& cwd,
            const std::vector<std::string>& env_extra) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        if (!entry.starts_with("CELLORA_") && !entry.starts_with("DISPLAY=") &&
            !entry.starts_with("QT_QPA_PLATFORM="))
            env.emplace_back(entry);
    }
    env.insert(env.end(), env_extra.begin(), env_extra.end());
    std::vector<char*> envp, argv;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> owned = args;
    for (auto& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc =
        posix_spawnp(&pid, owned[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The exit status, or nothing when the child is still running after `budget`.
std::optional<int> wait_exit(pid_t pid, std::chrono::milliseconds budget) {
    const auto end = std::chrono::steady_clock::now() + budget;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    if (!wait_exit(pid, 5s)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

std::string run_output(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe.get())) out += buf;
    return out;
}

// An X server of our own on the first display number that nobody uses.
class Xvfb {
public:
    Xvfb() {
        for (int n = 90; n < 190; ++n) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (std::filesystem::exists(socket) || std::filesystem::exists(lock)) continue;
            display_ = ":" + std::to_string(n);
            pid_ = spawn(
                {"Xvfb", display_, "-screen", "0", "1280x800x24", "-noreset", "-nolisten", "tcp"},
                "/", {});
            for (int i = 0; i < 250 && pid_ > 0; ++i) {
                if (std::filesystem::exists(socket)) return;
                if (wait_exit(pid_, 20ms)) break; // lost the race for this number
            }
            stop(pid_);
            pid_ = -1;
        }
    }
    ~Xvfb() { stop(pid_); }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool running() const { return pid_ > 0; }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

std::size_t log_rows(const std::filesystem::path& log) {
    const std::string bytes = read_bytes(log);
    const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    return lines == 0 ? 0 : lines - 1; // the header
}

TEST(WindowEndToEnd, OpensLogsEverySecondPicturesItselfAndClosesWithStatusZero) {
    Xvfb xvfb;
    ASSERT_TRUE(xvfb.running());
    TempDir tmp;
    std::filesystem::create_directories(tmp / "app");
    const auto exe = tmp / "app" / "cellora";
    std::filesystem::copy_file(CELLORA_EXE, exe);
    write_discharging_laptop(tmp / "ps");

    const auto shot = tmp / "window.png";
    const pid_t app =
        spawn({exe.string()}, tmp.path(),
              {"DISPLAY=" + xvfb.display(), "QT_QPA_PLATFORM=xcb",
               "CELLORA_POWER_SUPPLY=" + (tmp / "ps").string(),
               "CELLORA_SCREENSHOT=" + shot.string(), "CELLORA_SCREENSHOT_AFTER_MS=2500"});
    ASSERT_GT(app, 0);

    unsigned long window = 0;
    const std::string search =
        "DISPLAY=" + xvfb.display() + " xdotool search --onlyvisible --class cellora 2>/dev/null";
    for (int i = 0; i < 150 && window == 0; ++i) {
        const std::string found = run_output(search);
        if (!found.empty())
            window = std::stoul(found);
        else
            std::this_thread::sleep_for(100ms);
    }
    ASSERT_NE(window, 0u) << "no window appeared";

    // Rows arrive once a second: three more come, and never more than one a
    // second (the timer re-arms only after its run).
    const auto log = tmp / "app" / LOG_FILE_NAME;
    // The window shows before its first refresh and sample (which draws the
    // tray picture first), so the first row may follow the window a moment later.
    for (int i = 0; i < 100 && log_rows(log) == 0; ++i) std::this_thread::sleep_for(100ms);
    const std::size_t first = log_rows(log);
    EXPECT_GE(first, 1u);
    const auto since = std::chrono::steady_clock::now();
    while (log_rows(log) < first + 3 && std::chrono::steady_clock::now() - since < 20s)
        std::this_thread::sleep_for(50ms);
    const std::size_t added = log_rows(log) - first;
    const auto whole_seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - since)
            .count();
    EXPECT_GE(added, 3u);
    EXPECT_LE(added, static_cast<std::size_t>(whole_seconds) + 1);
    EXPECT_EQ(read_bytes(log).substr(0, LOG_HEADER.size()), LOG_HEADER);
    EXPECT_NE(read_bytes(log).find(",85.71428571428571,14400,0\r\n"), std::string::npos);

    for (int i = 0; i < 100 && !std::filesystem::exists(shot); ++i)
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(std::filesystem::exists(shot));
    std::this_thread::sleep_for(200ms); // the save may still be writing
    const std::string png = read_bytes(shot);
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // Taken after the size adjustment that follows the chart preload: two
    // pixels short of 620 x 600 at Xvfb's 96 dots per inch.
    const auto be32 = [&png](std::size_t at) {
        return (static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24) |
               (static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16) |
               (static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8) |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 618u);
    EXPECT_EQ(be32(20), 598u);
    std::filesystem::create_directories(CELLORA_SCREENSHOT_DIR);
    std::filesystem::copy_file(shot,
                               std::filesystem::path(CELLORA_SCREENSHOT_DIR) / "e2e_window.png",
                               std::filesystem::copy_options::overwrite_existing);

    ASSERT_TRUE(request_window_close(xvfb.display(), window));
    const auto status = wait_exit(app, 10s);
    if (!status) stop(app);
    ASSERT_TRUE(status.has_value()) << "the program did not end on close";
    EXPECT_EQ(*status, 0);
}

} // namespace
} // namespace cellora
