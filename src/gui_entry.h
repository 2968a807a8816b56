#pragma once
#include <string>

namespace cellora {

// Builds the main window (hidden when `start_minimized`) and runs its event
// loop; returns the process's exit status when the loop ends. The working
// folder is the data folder by then; a second window start in it hands over
// to the first and returns. The stop handlers are in place by then; a stop
// that came before returns 0 at once.
int start_gui(int interval_seconds, bool start_minimized);

// Tells a user who started the window why it will not open (already printed
// on the console, which a program started from a menu does not have). A stop
// request closes the message; one that came before shows none.
void show_start_failure(const std::string& text);

} // namespace cellora
