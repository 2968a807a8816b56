#pragma once
// Xlib's macros (None, Bool, Status) clash with GoogleTest, so the one X call
// the end-to-end test needs lives apart.
#include <string>

namespace cellora::testing {

// Sends `window` on `display` what the title bar's close button sends: a
// WM_DELETE_WINDOW message. False when the display cannot be opened.
bool request_window_close(const std::string& display, unsigned long window);

} // namespace cellora::testing
