// The real program in console mode, as a child process: a copy of the
// executable in a folder of its own, started from another folder, reading a
// fake power-supply folder.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "core/battery_log.h"
#include "core/health_log.h"
#include "support/fake_power_supply.h"
#include "support/temp_dir.h"

// The parent's environment, which start walks so the child inherits it without any CELLORA_
// variable and without any name that env_extra sets again.
extern char** environ;

namespace cellora {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;
using testing::write_discharging_laptop;
using testing::write_supply;

// A spawned process and the read end of its shared stdout/stderr pipe. output keeps everything
// read so far. Callers search it again and again rather than consuming it, so a text seen once
// stays findable.
struct Child {
    pid_t pid = -1;
    int out_fd = -1;
    std::string output;

    // Reads the nonblocking pipe until budget runs out or the child's end closes. A read of 0
    // means end of file and returns at once. A negative read, such as no data yet on the
    // nonblocking descriptor, waits 20 ms and tries again.
    void read_available(std::chrono::milliseconds budget) {
        const auto end = std::chrono::steady_clock::now() + budget;
        char buf[4096];
        while (std::chrono::steady_clock::now() < end) {
            const ssize_t n = ::read(out_fd, buf, sizeof buf);
            if (n > 0)
                output.append(buf, static_cast<std::size_t>(n));
            else if (n == 0)
                return;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Reads until `text` shows, within a budget that allows for a busy machine.
    bool wait_for(std::string_view text) {
        // At most 400 rounds of 50 ms, about 20 s, and it stops early once text is in output.
        // After end of file each round returns at once, so the loop can run out quickly.
        for (int i = 0; i < 400 && output.find(text) == std::string::npos; ++i)
            read_available(std::chrono::milliseconds(50));
        // Checked again because the loop also ends when its count runs out.
        return output.find(text) != std::string::npos;
    }

    // Returns the exit code, or 128 plus the signal number for a child ended by a signal (SIGKILL,
    // 9, gives 137). A child still running after 20 s is killed and -1 is returned. out_fd is
    // closed on every path, so the Child cannot be read after this.
    int wait_exit() {
        int status = 0;
        // By the clock: once the child has closed its output, reads return at
        // once, while the child may still take a moment to become waitable.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            // Reading between polls keeps the pipe drained, so a child writing a lot never blocks
            // on a full pipe while the test waits.
            read_available(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // WNOHANG returns at once while the child runs, so this loop keeps reading and keeps
            // its own deadline.
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                // A last drain picks up output that was written just before exit and not yet read.
                read_available(std::chrono::milliseconds(200));
                ::close(out_fd);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ::close(out_fd);
        return -1;
    }
};

// Starts `exe` with `args` in `cwd`, stdout and stderr into one pipe.
Child start(const std::filesystem::path& exe, std::vector<std::string> args,
            const std::filesystem::path& cwd, const std::vector<std::string>& env_extra) {
    // fds[0] is the read end the parent keeps. fds[1] becomes the child's descriptors 1 and 2, so
    // both streams interleave in one string.
    int fds[2];
    // EXPECT, not ASSERT: gtest's fatal asserts only compile in functions returning void, and this
    // one returns a Child.
    EXPECT_EQ(::pipe(fds), 0);
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    // The child gets no copy of the read end. Only the parent reads.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // A non-portable spawn action: the child starts in cwd while the test process keeps its own
    // working directory.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<std::string> env;
    // True when entry's name, up to and including '=', equals the name of some extra. For example,
    // 'XDG_DATA_HOME=/a' and 'XDG_DATA_HOME=/b' both cut to 'XDG_DATA_HOME=', so the inherited one
    // is dropped. Without '=', find gives npos and npos+1 wraps to 0, so the empty prefix matches
    // only an extra that also lacks '='.
    const auto overridden = [&](std::string_view entry) {
        for (const auto& extra : env_extra)
            if (entry.substr(0, entry.find('=') + 1) == extra.substr(0, extra.find('=') + 1))
                return true;
        return false;
    };
    // Drops every CELLORA_ variable of the parent, so the test runner's own settings cannot change
    // what the child reads. Only env_extra sets them.
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        if (entry.rfind("CELLORA_", 0) != 0 && !overridden(entry)) env.emplace_back(entry);
    }
    env.insert(env.end(), env_extra.begin(), env_extra.end());
    // envp and argv point into env, program and args, which live until start returns, after the
    // spawn has used them.
    std::vector<char*> envp, argv;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = exe.string();
    // argv[0] is the full path of the copied executable.
    argv.push_back(program.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // posix_spawn reports failure through its return value, an error number, not through errno.
    Child child;
    EXPECT_EQ(posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()),
              0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    child.out_fd = fds[0];
    return child;
}

// Each test gets its own temp folder. app/ holds a copy of the built program, and elsewhere/ is
// the child's working directory. A file found in app/ rather than elsewhere/ shows the program
// placed it by its own location.
class ConsoleProcess : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(tmp / "app");
        std::filesystem::create_directories(tmp / "elsewhere");
        // CELLORA_EXE is a path to the built program given to the test at compile time.
        std::filesystem::copy_file(CELLORA_EXE, exe);
    }
    // Declared before exe, whose initializer uses tmp; members are built in declaration order.
    TempDir tmp;
    std::filesystem::path exe = tmp / "app" / "cellora";
};

TEST_F(ConsoleProcess, LogsBesideTheExecutableAndStopsOnCtrlC) {
    // A fake supply folder, plus a cycle_count of 57 written into BAT0 on top of it.
    write_discharging_laptop(tmp / "ps");
    write_supply(tmp / "ps" / "BAT0", {{"cycle_count", "57"}});
    Child child = start(exe, {"--minimized", "--cli"}, tmp / "elsewhere",
                        {"CELLORA_POWER_SUPPLY=" + (tmp / "ps").string()});
    // The end of the first printed row. 14400 is the remaining time the fake supply yields.
    const std::string first_row_end = "剩余秒数: 14400\n";
    // Up to 100 rounds of 50 ms, about 5 s, for the first row.
    for (int i = 0; i < 100 && child.output.find(first_row_end) == std::string::npos; ++i)
        child.read_available(std::chrono::milliseconds(50));
    ASSERT_NE(child.output.find(first_row_end), std::string::npos) << child.output;
    // Ctrl+C during the pause.
    ::kill(child.pid, SIGINT);
    // Status 0 after SIGINT: the program catches the signal and ends on its own. Dying by it would
    // read as 128+2 here.
    EXPECT_EQ(child.wait_exit(), 0);
    // The whole output must match: the start lines, exactly one row, then a blank line and the
    // stop line. So the signal arrived before a second reading. Group 1 captures the row's
    // timestamp, reused below for both files.
    const std::regex expected(
        "开始监控电池，间隔 10 秒，日志文件: battery_log\\.csv\n按 Ctrl\\+C 停止。\n"
        "(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d) \\| 电量:  85\\.7% \\| 充电中: False \\| "
        "剩余秒数: 14400\n"
        "\n监控已停止。\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(child.output, m, expected)) << child.output;
    // The CSV row holds the same reading: the percentage printed as 85.7 is stored at full double
    // precision, then the seconds, then 0 as the last field. The line ends in CRLF, and LOG_HEADER
    // already carries its own line end.
    EXPECT_EQ(read_bytes(tmp / "app" / "battery_log.csv"),
              std::string(LOG_HEADER) + m[1].str() + ",85.71428571428571,14400,0\r\n");
    // Nothing was written in the child's working directory.
    EXPECT_FALSE(std::filesystem::exists(tmp / "elsewhere" / "battery_log.csv"));
    // The day's health row beside it, from the same reading.
    EXPECT_EQ(read_bytes(tmp / "app" / "battery_health.csv"),
              std::string(HEALTH_LOG_HEADER) + "\r\n" + m[1].str().substr(0, 10) +
                  ",35000,40000,57\r\n");
}

// With only a mains supply and no battery, the run prints one error line, ends with 0, and leaves
// a log that holds only its header.
TEST_F(ConsoleProcess, WithoutABatteryTheErrorEndsTheRunAndTheLogHoldsTheHeader) {
    write_supply(tmp / "ps" / "AC", {{"type", "Mains"}, {"online", "1"}});
    Child child =
        start(exe, {"--cli"}, tmp / "elsewhere", {"CELLORA_POWER_SUPPLY=" + (tmp / "ps").string()});
    EXPECT_EQ(child.wait_exit(), 0);
    EXPECT_EQ(child.output,
              "开始监控电池，间隔 10 秒，日志文件: battery_log.csv\n按 Ctrl+C 停止。\n"
              "发生错误: 无法获取电池信息，可能是台式机或系统不支持。\n");
    EXPECT_EQ(read_bytes(tmp / "app" / "battery_log.csv"), LOG_HEADER);
}

TEST_F(ConsoleProcess, SigtermStopsLikeCtrlC) {
    // No supply folder here. CELLORA_BATTERY selects the source named sim, with a fixed seed so
    // the run repeats.
    Child child =
        start(exe, {"--cli"}, tmp / "elsewhere", {"CELLORA_BATTERY=sim", "CELLORA_SIM_SEED=3"});
    for (int i = 0; i < 100 && child.output.find("剩余秒数") == std::string::npos; ++i)
        child.read_available(std::chrono::milliseconds(50));
    ::kill(child.pid, SIGTERM);
    EXPECT_EQ(child.wait_exit(), 0);
    EXPECT_NE(child.output.find("剩余秒数"), std::string::npos) << child.output;
    EXPECT_TRUE(child.output.ends_with("\n\n监控已停止。\n")) << child.output;
    const std::string log = read_bytes(tmp / "app" / "battery_log.csv");
    EXPECT_TRUE(log.starts_with(std::string(LOG_HEADER))) << log;
    // Two line ends: the header and exactly one row, so SIGTERM stopped the run before a second
    // reading.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

TEST_F(ConsoleProcess, VersionAndHelpPrintAndEndBeforeAnyFileIsTouched) {
    Child version = start(exe, {"--cli", "--version"}, tmp / "elsewhere", {});
    EXPECT_EQ(version.wait_exit(), 0);
    // CELLORA_PROJECT_VERSION is given at compile time, as is CELLORA_EXE.
    EXPECT_EQ(version.output, std::string("Cellora ") + CELLORA_PROJECT_VERSION + "\n");
    Child help = start(exe, {"--help"}, tmp / "elsewhere", {});
    EXPECT_EQ(help.wait_exit(), 0);
    EXPECT_TRUE(help.output.starts_with("用法: cellora")) << help.output;
    // app/ still holds only the copied executable. Neither run created a log, lock or any other
    // file there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp / "app"),
                            std::filesystem::directory_iterator()),
              1);
}

// One console per data folder: a second prints one line and ends with 1,
// and once the first is gone (even killed) the folder is free again.
TEST_F(ConsoleProcess, ASecondMonitorOfTheFolderSaysSoAndEndsWithOne) {
    const std::vector<std::string> sim = {"CELLORA_BATTERY=sim"};
    Child first = start(exe, {"--cli"}, tmp / "elsewhere", sim);
    // The first instance must have printed a row, so it holds the folder, before the second is
    // started; otherwise the two would race.
    ASSERT_TRUE(first.wait_for("剩余秒数")) << first.output;

    Child second = start(exe, {"--cli"}, tmp / "elsewhere", sim);
    EXPECT_EQ(second.wait_exit(), 1);
    // The refusal names the folder where the program keeps its data: app/, not the working
    // directory.
    EXPECT_EQ(second.output, "另一个 Cellora 正在使用数据文件夹 " + (tmp / "app").string() +
                                 "，控制台监控不启动。\n");
    // Every row is the first monitor's: one printed line each.
    ::kill(first.pid, SIGINT);
    EXPECT_EQ(first.wait_exit(), 0);
    // Counts every printed row by the text each row contains once.
    std::size_t printed = 0;
    for (auto at = first.output.find("剩余秒数"); at != std::string::npos;
         at = first.output.find("剩余秒数", at + 1))
        ++printed;
    const std::string log = read_bytes(tmp / "app" / "battery_log.csv");
    // One header line plus one line per printed row: the refused instance added no row to the log.
    EXPECT_EQ(static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n')), printed + 1)
        << log;

    // SIGKILL leaves no chance to tidy up at exit, yet the next start must not be refused.
    Child killed = start(exe, {"--cli"}, tmp / "elsewhere", sim);
    ASSERT_TRUE(killed.wait_for("剩余秒数")) << killed.output;
    ::kill(killed.pid, SIGKILL);
    // wait_exit's encoding for a child ended by a signal.
    EXPECT_EQ(killed.wait_exit(), 128 + SIGKILL);
    Child after = start(exe, {"--cli"}, tmp / "elsewhere", sim);
    EXPECT_TRUE(after.wait_for("剩余秒数")) << after.output;
    ::kill(after.pid, SIGINT);
    EXPECT_EQ(after.wait_exit(), 0);
}

// cellora.lock made a folder: every start ran unguarded, and two monitors
// logged every reading twice. The spare lock keeps the second one out.
TEST_F(ConsoleProcess, ALockFileThatIsAFolderStillKeepsASecondMonitorOut) {
    // A folder sits where the lock file goes. The test requires that a second start is still
    // refused.
    std::filesystem::create_directory(tmp / "app" / "cellora.lock");
    const std::vector<std::string> sim = {"CELLORA_BATTERY=sim"};
    Child first = start(exe, {"--cli"}, tmp / "elsewhere", sim);
    ASSERT_TRUE(first.wait_for("剩余秒数")) << first.output;
    Child second = start(exe, {"--cli"}, tmp / "elsewhere", sim);
    EXPECT_EQ(second.wait_exit(), 1);
    EXPECT_EQ(second.output, "另一个 Cellora 正在使用数据文件夹 " + (tmp / "app").string() +
                                 "，控制台监控不启动。\n");
    ::kill(first.pid, SIGINT);
    EXPECT_EQ(first.wait_exit(), 0);
}

// A log that cannot be a log: a pipe under its name held the start in
// open() for good, a folder ended it with an errno line and status 0.
TEST_F(ConsoleProcess, ALogThatCannotBeWrittenEndsTheStartWithOneNamingTheFolderAndWhy) {
    // Each case puts something that is not a regular file at the log's path. It expects status 1
    // and one line naming the data folder and the case's reason.
    const struct {
        const char* name;
        void (*make)(const std::filesystem::path& log);
        const char* reason;
    } cases[] = {
        {"a pipe", [](const std::filesystem::path& log) { ::mkfifo(log.c_str(), 0600); },
         "它不是普通文件"},
        {"a folder",
         [](const std::filesystem::path& log) { std::filesystem::create_directory(log); },
         "它是一个文件夹"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto log = tmp / "app" / "battery_log.csv";
        // The fifo is made with mode 0600, so only the test's user can open it.
        c.make(log);
        Child child = start(exe, {"--cli"}, tmp / "elsewhere", {"CELLORA_BATTERY=sim"});
        EXPECT_EQ(child.wait_exit(), 1);
        EXPECT_EQ(child.output, "无法在数据文件夹中写入 battery_log.csv，控制台监控不启动: " +
                                    (tmp / "app").string() + " (" + c.reason + ")\n");
        // Removes the fifo or the empty folder so the next case starts without it.
        std::filesystem::remove(log);
    }
}

// A program in a folder every user may write keeps its files in the user's
// own folder; where that is shared too, it refuses to start.
TEST_F(ConsoleProcess, AFolderOthersCanWriteIsLeftOrRefused) {
    // perms::all lets every user write to app/. With XDG_DATA_HOME pointed at tmp/user, the
    // program keeps its files in user/cellora instead.
    std::filesystem::permissions(tmp / "app", std::filesystem::perms::all);
    std::filesystem::create_directories(tmp / "user");
    Child moved = start(exe, {"--cli"}, tmp / "elsewhere",
                        {"CELLORA_BATTERY=sim", "XDG_DATA_HOME=" + (tmp / "user").string()});
    ASSERT_TRUE(moved.wait_for("剩余秒数")) << moved.output;
    ::kill(moved.pid, SIGINT);
    EXPECT_EQ(moved.wait_exit(), 0);
    EXPECT_TRUE(std::filesystem::exists(tmp / "user" / "cellora" / "battery_log.csv"));
    EXPECT_FALSE(std::filesystem::exists(tmp / "app" / "battery_log.csv"));

    // Once that folder is writable by all as well, no folder is left to use, so the start ends
    // with 1 and names the folder and the reason.
    std::filesystem::permissions(tmp / "user" / "cellora", std::filesystem::perms::all);
    Child refused = start(exe, {"--cli"}, tmp / "elsewhere",
                          {"CELLORA_BATTERY=sim", "XDG_DATA_HOME=" + (tmp / "user").string()});
    EXPECT_EQ(refused.wait_exit(), 1);
    EXPECT_EQ(refused.output,
              "数据文件夹不安全，Cellora 不在其中读写: " + (tmp / "user" / "cellora").string() +
                  " (其他用户可以在其中写入)\n");
}

} // namespace
} // namespace cellora
