#pragma once
// The program's look on the Windows desktop: DPI awareness for the process,
// a blurred backdrop and rounded corners for a window. Elsewhere both are
// nothing to do. None of them reports or fails.
#include <cstdint>

namespace cellora::platform {

// Declares the process DPI-aware; called first thing at start-up.
void set_dpi_awareness();

// Blurred, white-tinted backdrop, then rounded corners; each step is tried
// even when the other fails. `native_handle` is the frame window's handle.
void apply_glass_effect(std::uintptr_t native_handle);

// The rounded-corner request alone (the About window).
void apply_rounded_corners(std::uintptr_t native_handle);

} // namespace cellora::platform
