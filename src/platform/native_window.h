#pragma once
// The handle that the desktop's window calls need for one of our top-level
// windows, from the handle that the toolkit reports for it.
#include <cstdint>
#include <optional>

namespace cellora::platform {

// The top-level frame that holds `toolkit_handle`: the handle itself where the
// toolkit's window already is the frame; nothing when there is none.
std::optional<std::uintptr_t> frame_window_handle(std::uintptr_t toolkit_handle);

} // namespace cellora::platform
