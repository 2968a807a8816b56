#pragma once
// What the window module offers the program that loads it: the entry points
// of gui_entry.h behind one exported name, in plain types, so that the
// program itself links no Qt and loads it only for the window mode.

namespace cellora {

// Changes whenever GuiEntryTable does: a module from another build is refused
// rather than called wrongly.
inline constexpr int GUI_ENTRY_LAYOUT = 2;

struct GuiEntryTable {
    int layout; // GUI_ENTRY_LAYOUT of the module's build
    // start_gui. The module brings its own copy of the stop handlers and puts
    // them in place first; `stop_requested_before` then says whether the
    // program's handlers took a stop in the meantime (while the module loaded).
    int (*start_gui)(bool (*stop_requested_before)(), int interval_seconds, bool start_minimized);
    // show_start_failure, the text in UTF-8; the stop handlers and
    // `stop_requested_before` as for start_gui.
    void (*show_start_failure)(bool (*stop_requested_before)(), const char* text);
};

// The one name the module exports.
inline constexpr const char* GUI_ENTRY_SYMBOL = "cellora_gui_entry";

} // namespace cellora

extern "C" const cellora::GuiEntryTable* cellora_gui_entry();
