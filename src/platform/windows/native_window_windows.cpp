#include "platform/native_window.h"

#include <windows.h>

namespace cellora::platform {

// Asking for the root rather than the parent: Qt's top-level window is the
// frame itself (its parent is null, or its owner), while a toolkit that wraps
// its windows in a frame has that frame as the root.
std::optional<std::uintptr_t> frame_window_handle(std::uintptr_t toolkit_handle) {
    HWND window = reinterpret_cast<HWND>(toolkit_handle);
    if (window == nullptr || !IsWindow(window)) return std::nullopt;
    HWND root = GetAncestor(window, GA_ROOT);
    if (root == nullptr) return std::nullopt;
    return reinterpret_cast<std::uintptr_t>(root);
}

} // namespace cellora::platform
