#pragma once

namespace cellora {

// Builds the main window (hidden when `start_minimized`) and runs its event
// loop; returns the process's exit status when the loop ends.
int start_gui(int interval_seconds, bool start_minimized);

} // namespace cellora
