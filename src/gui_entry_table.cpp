// The window module's side of its boundary with the program (Linux): the
// window mode of ui/start_gui.cpp behind the one exported table.
#include "gui_entry_table.h"

#include <filesystem>
#include <system_error>

#include "core/diagnostics.h"
#include "gui_entry.h"
#include "platform/system.h"

namespace cellora {

namespace {

int start_gui_in_module(bool (*stop_requested_before)(), int interval_seconds,
                        bool start_minimized) {
    // The module carries its own copy of the stop handlers' state, which the
    // window watches: those handlers take over first, so a stop meets either
    // them or the program's, and one the program's took is honoured here.
    platform::stop_request::install_handlers();
    if (stop_requested_before()) return 0;
    // The trace's state is the module's own too; the working folder is the
    // data folder by now.
    std::error_code ec;
    const auto folder = std::filesystem::current_path(ec);
    if (!ec) diagnostics::keep_in_folder_when_asked(folder);
    return start_gui(interval_seconds, start_minimized);
}

void show_start_failure_in_module(bool (*stop_requested_before)(), const char* text) {
    platform::stop_request::install_handlers();
    if (stop_requested_before()) return;
    show_start_failure(text);
}

constexpr GuiEntryTable TABLE{GUI_ENTRY_LAYOUT, start_gui_in_module, show_start_failure_in_module};

} // namespace

} // namespace cellora

extern "C" const cellora::GuiEntryTable* cellora_gui_entry() {
    return &cellora::TABLE;
}
