// The window mode of the Linux program: the program itself links no Qt, so
// the console forms start light, and a stop asked for while the window's
// libraries load meets the program's handlers rather than the system's
// default. The window comes from the module loaded here, by its full path.
#include <filesystem>
#include <iostream>
#include <string>

#include "core/program_paths.h"
#include "gui_entry.h"
#include "gui_entry_table.h"
#include "platform/loadable_module.h"
#include "platform/system.h"

namespace cellora {

namespace {

// Beside the executable in the build folder; in an installed copy (the one
// whose resources are in ../share/cellora) in its library folder. Never
// searched for: a file elsewhere cannot stand in for it.
std::filesystem::path window_module_file() {
    const auto exe_dir = platform::executable_path().parent_path();
    const auto dir = resource_dir(exe_dir) == exe_dir
                         ? exe_dir
                         : exe_dir / CELLORA_WINDOW_MODULE_DIR_FROM_PROGRAM;
    return (dir / CELLORA_WINDOW_MODULE_FILE).lexically_normal();
}

// The module's table, or null after a line that says why there is none.
const GuiEntryTable* load_gui_entry() {
    const auto file = window_module_file();
    const platform::LoadedSymbol entry = platform::load_symbol(file, GUI_ENTRY_SYMBOL);
    std::string reason = entry.error;
    const GuiEntryTable* table = nullptr;
    if (entry.address) {
        table = reinterpret_cast<decltype(&cellora_gui_entry)>(entry.address)();
        if (table->layout != GUI_ENTRY_LAYOUT) {
            reason = "它来自另一个版本的 Cellora";
            table = nullptr;
        }
    }
    if (!table)
        std::cout << "无法载入窗口界面 " << path_to_utf8(file) << ": " << reason << std::endl;
    return table;
}

} // namespace

int start_gui(int interval_seconds, bool start_minimized) {
    // Nothing to load for a stop that came before.
    if (platform::stop_request::requested()) return 0;
    const GuiEntryTable* table = load_gui_entry();
    if (!table) return 1;
    return table->start_gui(platform::stop_request::requested, interval_seconds, start_minimized);
}

void show_start_failure(const std::string& text) {
    if (platform::stop_request::requested()) return;
    if (const GuiEntryTable* table = load_gui_entry())
        table->show_start_failure(platform::stop_request::requested, text.c_str());
}

} // namespace cellora
