// X11 and Wayland windows need nothing: Qt handles the density, and the
// compositor owns backdrops and corners. X11 has no colour key for a window,
// so the widget layer cuts the window's shape instead.
#include "platform/window_effects.h"

namespace cellora::platform {

void set_dpi_awareness() {}
void apply_glass_effect(std::uintptr_t) {}
void apply_rounded_corners(std::uintptr_t) {}
bool glass_backdrop_available() {
    return false;
}
bool apply_colour_key(std::uintptr_t, std::uint32_t) {
    return false;
}

} // namespace cellora::platform
