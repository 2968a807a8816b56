// One program per data folder, and the window mode's ways to end, with the
// real program on an X server with a tray host (with_tray_host.sh): a second
// window start brings the first one's window and ends with 0, a console start
// beside it says so in one line and ends with 1, a window start beside a
// console monitor says so in a message box and ends with 1, as does one beside
// a holder that never answers, a killed holder's lock is taken over, a
// missing window module is named, SIGTERM/SIGINT/SIGHUP end the window with 0
// and a whole log (also a TERM that comes while it starts or while it loads
// the window's libraries) and close a refused start's message with 1, a pipe
// under the log's name holds nothing, and a hidden start on a desktop without
// a tray shows its window.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/battery_log.h"
#include "core/settings.h"
#include "core/single_instance.h"
#include "e2e/child_process.h"
#include "e2e/e2e_support.h"
#include "e2e/program_windows.h"
#include "e2e/save_screen.h"
#include "e2e/x11_close.h"
#include "e2e/x11_probe.h"
#include "support/fake_power_supply.h"
#include "support/temp_dir.h"

namespace cellora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Child;
using testing::log_rows;
using testing::poll_until;
using testing::Program;
using testing::REACT;
using testing::read_bytes;
using testing::TempDir;

// How long a later start waits for a holder's answer (HOLDER_PATIENCE).
constexpr std::chrono::milliseconds HOLDER_PATIENCE_MS{10000};

// A copy of the program in a folder of its own, past its first run, reading
// a fake discharging laptop; its sockets and icon file in a runtime folder
// of the test's.
class Installed {
public:
    explicit Installed(std::string display) : display_(std::move(display)) {
        fs::create_directories(app_);
        testing::place_program(exe_);
        testing::write_bytes(app_ / CONFIG_FILE, R"({"first_run": false})");
        testing::write_discharging_laptop(tmp_ / "ps");
        fs::create_directories(tmp_ / "run");
        fs::permissions(tmp_ / "run", fs::perms::owner_all);
    }

    Child start(const std::vector<std::string>& args,
                const std::vector<std::string>& more_environment = {}) const {
        std::vector<std::string> command = {exe_.string()};
        command.insert(command.end(), args.begin(), args.end());
        std::vector<std::string> env = environment();
        env.insert(env.end(), more_environment.begin(), more_environment.end());
        return Child(command, tmp_.path(), env);
    }
    // The same, its standard output and errors into `out`.
    Child start_to_file(const std::string& arg, const fs::path& out) const {
        return Child(
            {"sh", "-c", "exec \"$0\" \"$1\" >\"$2\" 2>&1", exe_.string(), arg, out.string()},
            tmp_.path(), environment());
    }

    const std::string& display() const { return display_; }
    const fs::path& app() const { return app_; }
    fs::path log() const { return app_ / LOG_FILE_NAME; }
    fs::path path(std::string_view name) const { return tmp_ / name; }

private:
    // A session bus that is not there: the window's accessibility bridge asks
    // for the bus while the window is built, and with no address at all the
    // D-Bus library "autolaunches" one, a child process (dbus-launch along
    // PATH, which talks to the X server and may start a daemon) that the
    // window waits for before it docks its icon or logs a row. Whenever that
    // child was slow or stuck, no icon and no row came for 40 s. An address
    // that fails at once keeps the XEmbed tray and nothing waits.
    std::vector<std::string> environment() const {
        return {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb",
                "CELLORA_POWER_SUPPLY=" + (tmp_ / "ps").string(),
                "XDG_RUNTIME_DIR=" + (tmp_ / "run").string(),
                "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (tmp_ / "no-session-bus").string()};
    }

    std::string display_;
    TempDir tmp_;
    fs::path app_ = tmp_ / "app";
    fs::path exe_ = app_ / "cellora";
};

std::string tray_display() {
    const char* display = std::getenv("DISPLAY");
    return display ? display : "";
}

// A hidden start whose icon is up in the tray host: it holds the folder and
// listens for later starts by then (both come before the window is built).
void wait_for_icon(const Installed& installed, const Child& app) {
    const Program program(installed.display(), app.pid());
    ASSERT_TRUE(poll_until([&] { return program.tray_icon().has_value(); }))
        << "the icon never showed in the tray";
}

// A window start beside a hidden holder: it asks the holder to show its
// window and ends with 0, and the holder's window shows.
void expect_handed_over(const Installed& installed, const Program& holder) {
    EXPECT_FALSE(holder.main_window_viewable());
    Child later = installed.start({});
    const auto status = later.wait_exit(REACT);
    ASSERT_TRUE(status.has_value()) << "the later window start did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(poll_until([&] { return holder.main_window_viewable(); }))
        << "the holder's window did not show";
}

class InstanceEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(tray_display().empty()) << "run through with_tray_host.sh";
        ASSERT_TRUE(poll_until([] { return testing::tray_host_ready(tray_display()); }))
            << "the tray host did not come up";
    }
};

TEST_F(InstanceEndToEnd, ASecondWindowStartRaisesTheFirstAndAConsoleStartIsRefused) {
    const Installed installed(tray_display());
    Child first = installed.start({"--minimized"});
    wait_for_icon(installed, first);
    expect_handed_over(installed, Program(installed.display(), first.pid()));
    EXPECT_TRUE(first.running());

    const fs::path out = installed.path("cli.out");
    Child console = installed.start_to_file("--cli", out);
    const auto console_status = console.wait_exit(REACT);
    ASSERT_TRUE(console_status.has_value()) << "the console start did not end";
    EXPECT_EQ(*console_status, 1);
    EXPECT_EQ(read_bytes(out), console_busy_line(installed.app()) + "\n");
    EXPECT_TRUE(first.running());
}

TEST_F(InstanceEndToEnd, AWindowStartBesideAConsoleMonitorSaysSoAndEndsWithOne) {
    const Installed installed(tray_display());
    Child console = installed.start_to_file("--cli", installed.path("cli.out"));
    ASSERT_TRUE(poll_until([&] { return log_rows(installed.log()) >= 1; }))
        << "the console monitor logged nothing";

    Child window = installed.start({});
    const Program program(installed.display(), window.pid());
    std::optional<testing::ProcessWindow> box;
    ASSERT_TRUE(poll_until([&] {
        const auto shown = program.viewable_top_levels();
        if (!shown.empty()) box = shown.front();
        return box.has_value();
    })) << "no message box showed";
    EXPECT_EQ(testing::window_title(installed.display(), box->id), "Cellora");
    EXPECT_FALSE(program.main_window().has_value()) << "a main window was built";
    testing::save_screen(installed.display(), "e2e_instance_beside_console.png");
    ASSERT_TRUE(window.running()) << "the box did not wait for the user";

    ASSERT_TRUE(testing::request_window_close(installed.display(), box->id));
    const auto status = window.wait_exit(REACT);
    ASSERT_TRUE(status.has_value()) << "closing the box did not end the start";
    EXPECT_EQ(*status, 1);
    EXPECT_TRUE(console.running());
}

TEST_F(InstanceEndToEnd, AKilledWindowsFolderIsTakenOverChannelAndAll) {
    const Installed installed(tray_display());
    {
        Child crashed = installed.start({"--minimized"});
        wait_for_icon(installed, crashed);
        ::kill(crashed.pid(), SIGKILL);
        ASSERT_TRUE(crashed.wait_exit(REACT).has_value());
    }
    // Its lock file and its socket stay behind.
    ASSERT_EQ(platform::InstanceLock::read_text(installed.app() / INSTANCE_LOCK_FILE), "window\n");

    Child next = installed.start({"--minimized"});
    wait_for_icon(installed, next);
    // The channel is the new holder's: a later start reaches it.
    expect_handed_over(installed, Program(installed.display(), next.pid()));
}

TEST_F(InstanceEndToEnd, TerminationSignalsEndTheWindowWithStatusZeroAndAWholeLog) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        const Installed installed(tray_display());
        const fs::path out = installed.path("out.txt");
        Child app = installed.start_to_file("--minimized", out);
        wait_for_icon(installed, app);
        ASSERT_TRUE(poll_until([&] { return log_rows(installed.log()) >= 2; }))
            << "running: " << app.running() << "\n"
            << read_bytes(out);
        ::kill(app.pid(), signal);
        const auto status = app.wait_exit(REACT);
        ASSERT_TRUE(status.has_value()) << "the program did not end on the signal";
        EXPECT_EQ(*status, 0);
        const std::string log = read_bytes(installed.log());
        EXPECT_TRUE(log.ends_with("\r\n")) << log;
    }
}

// A holder that takes the request and never answers (stopped here; hung
// elsewhere): the later start waited 10 s and ended with 0, showing nothing.
// It says so in its message box and ends with 1.
TEST_F(InstanceEndToEnd, AHolderThatNeverAnswersIsNamedInAMessageBoxAndTheStartEndsWithOne) {
    const Installed installed(tray_display());
    Child holder = installed.start({"--minimized"});
    wait_for_icon(installed, holder);
    ASSERT_EQ(::kill(holder.pid(), SIGSTOP), 0);

    Child later = installed.start({});
    const Program program(installed.display(), later.pid());
    std::optional<testing::ProcessWindow> box;
    const bool shown = poll_until(
        [&] {
            const auto windows = program.viewable_top_levels();
            if (!windows.empty()) box = windows.front();
            return box.has_value();
        },
        HOLDER_PATIENCE_MS + REACT);
    ::kill(holder.pid(), SIGCONT);
    ASSERT_TRUE(shown) << "no message box showed; running: " << later.running();
    EXPECT_EQ(testing::window_title(installed.display(), box->id), "Cellora");
    EXPECT_FALSE(program.main_window().has_value()) << "a main window was built";
    ASSERT_TRUE(testing::request_window_close(installed.display(), box->id));
    const auto status = later.wait_exit(REACT);
    ASSERT_TRUE(status.has_value()) << "closing the box did not end the start";
    EXPECT_EQ(*status, 1);
    EXPECT_TRUE(holder.running());
}

// A start with no folder it may keep its files in says why in a message box,
// which waited for a click even when a TERM came (a log-out, say). The stop
// closes it, and the refused start ends with 1 as when the user closes it.
TEST_F(InstanceEndToEnd, ATermClosesTheRefusedStartsMessageAndTheStartEndsWithOne) {
    const Installed installed(tray_display());
    // The program's folder and the data folder are open to every user: both
    // are refused.
    const fs::path data = installed.path("data");
    fs::create_directories(data / "cellora");
    for (const fs::path& folder : {installed.app(), data / "cellora"})
        fs::permissions(folder, fs::perms::all);
    Child app = installed.start({}, {"XDG_DATA_HOME=" + data.string()});
    const Program program(installed.display(), app.pid());
    ASSERT_TRUE(poll_until([&] { return !program.viewable_top_levels().empty(); }))
        << "no message box showed; running: " << app.running();
    ::kill(app.pid(), SIGTERM);
    const auto status = app.wait_exit(REACT);
    ASSERT_TRUE(status.has_value()) << "the message box stayed after the TERM";
    EXPECT_EQ(*status, 1);
    EXPECT_FALSE(fs::exists(installed.log()));
}

// A TERM that comes while the program is still starting ended it with 143
// (the system's default) in the first moments of the window mode. Sent here
// while the program starts with it blocked, as a starter may hand it over,
// it waits for the program's first step, which takes it: status 0, before a
// window or a row was made.
TEST_F(InstanceEndToEnd, ATermDuringTheStartEndsTheWindowModeWithZero) {
    const Installed installed(tray_display());
    sigset_t term;
    sigset_t before;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &term, &before), 0);
    Child app = installed.start({});
    ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, &before, nullptr), 0);
    ASSERT_TRUE(app.started());
    ::kill(app.pid(), SIGTERM);
    const auto status = app.wait_exit(REACT);
    ASSERT_TRUE(status.has_value()) << "the program did not end on the signal";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(log_rows(installed.log()), 0u);
}

// Whether the loader has mapped any of the window's Qt libraries into `pid`.
bool maps_qt(pid_t pid) {
    return read_bytes("/proc/" + std::to_string(pid) + "/maps").find("/libQt6") !=
           std::string::npos;
}

// A TERM that came while the loader mapped and bound the window's libraries
// (about 20 ms of work, stretched on a busy machine) ended the window mode
// with 143, the system's default. The libraries are the program's to load now,
// after its stop handlers are in place: a TERM at any moment from their first
// mapping on ends it with 0 and nothing crashes. The moment is taken from
// /proc as the program starts; the delay after it is the case's input.
TEST_F(InstanceEndToEnd, ATermWhileTheWindowsLibrariesLoadEndsTheWindowModeWithZero) {
    const Installed installed(tray_display());
    for (int round = 0; round < 3; ++round) {
        for (const int delay_ms : {0, 1, 2, 5, 10, 20, 40}) {
            SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(delay_ms) +
                         " ms after the first Qt library was mapped");
            Child app = installed.start({"--minimized"});
            ASSERT_TRUE(app.started());
            const auto deadline = std::chrono::steady_clock::now() + REACT;
            while (!maps_qt(app.pid()) && app.running() &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(100us);
            ASSERT_TRUE(maps_qt(app.pid())) << "the window's libraries were never loaded";
            std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
            ::kill(app.pid(), SIGTERM);
            const auto status = app.wait_exit(REACT);
            ASSERT_TRUE(status.has_value()) << "the program did not end on the signal";
            EXPECT_EQ(*status, 0);
        }
    }
}

// A pipe under the log's name held the window mode in open() for good, deaf
// to SIGTERM. The window runs without its log and ends on the signal.
TEST_F(InstanceEndToEnd, APipeUnderTheLogsNameNeitherHoldsTheWindowNorDeafensIt) {
    const Installed installed(tray_display());
    ASSERT_EQ(::mkfifo(installed.log().c_str(), 0600), 0);
    Child app = installed.start({"--minimized"});
    wait_for_icon(installed, app);
    ::kill(app.pid(), SIGTERM);
    const auto status = app.wait_exit(REACT);
    ASSERT_TRUE(status.has_value()) << "the program did not end on the signal";
    EXPECT_EQ(*status, 0);
}

// The window mode is a module that the program loads by its full path:
// beside it in a copy that is not installed, in its library folder in an
// installed one (the one with ../share/cellora). Missing or broken there, it
// is named with the reason and the start ends with 1, though a sound module
// lies in the working folder and along LD_LIBRARY_PATH: it is never searched
// for.
TEST(WindowModule, AMissingOrBrokenModuleIsNamedWithTheReasonAndTheStartEndsWithOne) {
    struct Case {
        const char* name;
        bool installed;
        const char* module_bytes; // null: no module at all
        const char* reason;
    };
    const fs::path module_name = fs::path(CELLORA_WINDOW_MODULE).filename();
    for (const Case& c : {
             Case{"missing beside the program", false, nullptr, "No such file or directory"},
             Case{"not a library beside the program", false, "no library", "file too short"},
             Case{"missing in an installed copy", true, nullptr, "No such file or directory"},
         }) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const fs::path root = fs::canonical(tmp.path());
        const fs::path exe = c.installed ? root / "usr/bin/cellora" : root / "app/cellora";
        fs::create_directories(exe.parent_path());
        testing::place_program(exe);
        fs::remove(exe.parent_path() / module_name);
        const fs::path expected =
            c.installed ? (exe.parent_path() / CELLORA_WINDOW_MODULE_FROM_PROGRAM / module_name)
                              .lexically_normal()
                        : exe.parent_path() / module_name;
        if (c.installed) fs::create_directories(root / "usr/share/cellora");
        if (c.module_bytes) {
            fs::create_directories(expected.parent_path());
            testing::write_bytes(expected, c.module_bytes);
        }
        fs::copy_file(CELLORA_WINDOW_MODULE, root / module_name);
        const fs::path out = root / "out.txt";
        Child app({"sh", "-c", "exec \"$0\" >\"$1\" 2>&1", exe.string(), out.string()}, root,
                  {"LD_LIBRARY_PATH=" + root.string(), "XDG_DATA_HOME=" + (root / "data").string(),
                   "CELLORA_BATTERY=sim"});
        const auto status = app.wait_exit(REACT);
        ASSERT_TRUE(status.has_value()) << "the start did not end";
        EXPECT_EQ(*status, 1);
        const std::string said = read_bytes(out);
        EXPECT_TRUE(said.starts_with("无法载入窗口界面 " + expected.string() + ": ")) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    }
}

TEST(MinimizedWithoutTray, TheWindowShowsWhenNoIconIsUpAFewSecondsAfterStart) {
    TempDir dir;
    const testing::Xvfb xvfb(dir.path());
    ASSERT_TRUE(xvfb.running());
    const Installed installed(xvfb.display());
    Child app = installed.start({"--minimized"});
    const Program program(installed.display(), app.pid());
    ASSERT_TRUE(poll_until([&] { return log_rows(installed.log()) >= 1; }))
        << "a hidden start logged nothing";
    EXPECT_TRUE(poll_until([&] { return program.main_window_viewable(); }))
        << "without a tray the window never showed";
    ::kill(app.pid(), SIGTERM);
    const auto status = app.wait_exit(REACT);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
}

} // namespace
} // namespace cellora
