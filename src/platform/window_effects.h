#pragma once
// The program's look on the Windows desktop: DPI awareness for the process,
// a blurred backdrop and rounded corners for a window, and one colour of a
// window made see-through. Elsewhere the first three are nothing to do. None
// of them fails the caller.
#include <cstdint>

namespace cellora::platform {

// Declares the process DPI-aware; called first thing at start-up.
void set_dpi_awareness();

// Blurred, white-tinted backdrop, then rounded corners; each step is tried
// even when the other fails. `native_handle` is the frame window's handle.
void apply_glass_effect(std::uintptr_t native_handle);

// The rounded-corner request alone (the About window).
void apply_rounded_corners(std::uintptr_t native_handle);

// Whether apply_glass_effect gives a window a blurred backdrop here: on a
// Windows desktop that composes windows and has the accent call. A window
// that relies on the blur to be readable needs another look elsewhere.
bool glass_backdrop_available();

// Makes every pixel of exactly `rgb` (0xRRGGBB) in the window see-through,
// by the window system itself. False when the window system cannot do that
// for this window (a bad handle, or a desktop without colour keys): the
// caller then cuts the window's shape itself or lets the colour show.
bool apply_colour_key(std::uintptr_t native_handle, std::uint32_t rgb);

} // namespace cellora::platform
