// Start-up: settle the working folder, then choose the mode from the switches.
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "analysis/battery_report_command.h"
#include "core/battery_status.h"
#include "core/command_line.h"
#include "core/console_monitor.h"
#include "core/local_time.h"
#include "core/program_paths.h"
#include "core/single_instance.h"
#include "gui_entry.h"
#include "platform/console_attach.h"
#include "platform/system.h"
#include "platform/user_folders.h"
#include "platform/window_effects.h"

namespace {

using namespace cellora;

int run_console() {
    const FolderLock folder_lock = lock_working_folder(HOLDER_CONSOLE);
    if (folder_lock.outcome == FolderLock::Outcome::Busy) {
        std::cout << console_busy_line(std::filesystem::current_path()) << std::endl;
        return 1;
    }
    platform::stop_request::install_handlers();
    auto reader = create_battery_reader();
    SystemClock clock;
    monitor_battery(*reader, clock, std::cout, platform::stop_request::wait_for, 10);
    return 0;
}

// No battery is no failure here: the report then comes from the files alone.
int run_report(const std::filesystem::path& file, const std::filesystem::path& data_folder) {
    std::optional<PowerStatus> reading;
    try {
        reading = create_battery_reader()->get_battery_status();
    } catch (const std::exception&) {
        reading.reset();
    }
    SystemClock clock;
    return run_report_command(file, data_folder, reading, clock.now(), std::cout, std::cerr);
}

int run(std::vector<std::string_view> args) {
    // Before anything else, and before any window exists.
    platform::set_dpi_awareness();
    platform::init_console();

    const Mode mode = choose_mode(args);
    // The modes that print: a window program has no console of its own.
    if (mode == Mode::Console || mode == Mode::Help || mode == Mode::Version ||
        mode == Mode::Report)
        platform::attach_console();
    if (mode == Mode::Help) {
        std::cout << help_text();
        return 0;
    }
    if (mode == Mode::Version) {
        std::cout << version_text() << std::endl;
        return 0;
    }

    // Named from where the user stands, before the data folder becomes the
    // working folder.
    std::filesystem::path report_file;
    if (mode == Mode::Report && !report_file_argument(args).empty())
        report_file = std::filesystem::absolute(path_from_utf8(report_file_argument(args)));

    // The log and the settings live beside the executable, wherever the
    // program was started from (the autostart entry starts it elsewhere).
    const auto exe_dir = platform::executable_path().parent_path();
    const WorkingDirChoice choice = choose_working_dir(exe_dir, platform::user_data_dir());
    if (!choice.refusal.empty()) {
        std::cout << choice.refusal << std::endl;
        if (mode != Mode::Console && mode != Mode::Report) show_start_failure(choice.refusal);
        return 1;
    }
    std::error_code ec;
    std::filesystem::current_path(choice.folder, ec);

    if (mode == Mode::Report) return run_report(report_file, choice.folder);
    if (mode == Mode::Console) return run_console();
    return start_gui(1, mode == Mode::WindowHidden);
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(std::vector<std::string_view>(argv + (argc > 0 ? 1 : 0), argv + argc));
    } catch (const std::exception& e) {
        // Whatever the system refuses at start-up ends the program with a
        // line, never with an uncaught exception.
        std::cout << "发生错误: " << e.what() << std::endl;
        return 1;
    }
}
