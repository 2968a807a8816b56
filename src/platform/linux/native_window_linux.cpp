#include "platform/native_window.h"

namespace cellora::platform {

// The window effects that want a frame do nothing here, so the toolkit's own
// window serves.
std::optional<std::uintptr_t> frame_window_handle(std::uintptr_t toolkit_handle) {
    if (toolkit_handle == 0) return std::nullopt;
    return toolkit_handle;
}

} // namespace cellora::platform
