#pragma once
// Whether the X server mixes our windows with what lies behind them: only
// while a compositing manager runs does it show a window's opacity and the
// alpha of its pixels; without one both come out opaque.
#include <cstdint>

namespace cellora::platform {

// True when a compositing manager owns the _NET_WM_CM_S<n> selection of the
// X screen that holds `window` (the first screen when 0). `xcb_connection`
// is the toolkit's connection to the server. False when there is no
// connection or the server cannot be asked.
bool x11_compositing_manager_running(void* xcb_connection, std::uint32_t window);

} // namespace cellora::platform
