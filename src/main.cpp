// Start-up: settle the working folder, then choose the mode from the switches.
#include <filesystem>
#include <iostream>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/battery_status.h"
#include "core/console_monitor.h"
#include "core/local_time.h"
#include "core/program_paths.h"
#include "gui_entry.h"
#include "platform/console_attach.h"
#include "platform/system.h"
#include "platform/window_effects.h"

int main(int argc, char** argv) {
    using namespace cellora;
    // Before anything else, and before any window exists.
    platform::set_dpi_awareness();
    platform::init_console();

    // The log and the settings live beside the executable, wherever the
    // program was started from (the autostart entry starts it elsewhere).
    const auto exe_dir = platform::executable_path().parent_path();
    std::error_code ec;
    std::filesystem::current_path(choose_working_dir(exe_dir, platform::user_data_dir()), ec);

    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    switch (choose_mode(args)) {
    case Mode::Console: {
        platform::attach_console();
        platform::stop_request::install_handlers();
        auto reader = create_battery_reader();
        SystemClock clock;
        monitor_battery(*reader, clock, std::cout, platform::stop_request::wait_for, 10);
        return 0;
    }
    case Mode::WindowHidden:
        return start_gui(1, true);
    case Mode::Window:
        break;
    }
    return start_gui(1, false);
}
