// The window forms of cellora.com, the console companion of the Windows
// window program. cmd.exe and PowerShell find cellora.com before cellora.exe,
// and wait for a console program where they do not wait for a window program:
// the companion runs the console forms itself, so a prompt waits for their
// lines and Ctrl+C reaches them, and hands the window forms to cellora.exe
// beside it.
#include <iostream>
#include <string>
#include <vector>

#include "core/program_paths.h"
#include "gui_entry.h"
#include "platform/program_start.h"
#include "platform/system.h"

namespace cellora {

inline constexpr const char* WINDOW_PROGRAM_FILE = "cellora.exe";

int start_gui(int /*interval_seconds*/, bool start_minimized) {
    const auto window_program = platform::executable_path().parent_path() / WINDOW_PROGRAM_FILE;
    std::vector<std::string> arguments;
    if (start_minimized) arguments.emplace_back("--minimized");
    try {
        platform::start_program(window_program, arguments);
    } catch (const std::exception& e) {
        std::cout << "无法启动 " << path_to_utf8(window_program) << ": " << e.what() << std::endl;
        return 1;
    }
    return 0;
}

// The reason is already on the console the companion was started from.
void show_start_failure(const std::string& /*text*/) {}

} // namespace cellora
