// X11 and Wayland windows need nothing: Qt handles the density, and the
// compositor owns backdrops and corners.
#include "platform/window_effects.h"

namespace cellora::platform {

void set_dpi_awareness() {}
void apply_glass_effect(std::uintptr_t) {}
void apply_rounded_corners(std::uintptr_t) {}

} // namespace cellora::platform
