/*
 * Applies window effects through system entry points resolved at run time, so the program still
 * starts on systems that lack some of them. system_entry_points looks each function up once and
 * caches the table. The functions in the windows namespace take a table as an argument, and the
 * public wrappers below pass the cached one. Each of those effects checks its entry point first
 * and skips the call when it is missing. apply_colour_key instead calls user32 directly.
 */
#include "platform/windows/window_effects_windows.h"

#include <windows.h>

#include "platform/window_effects.h"

namespace cellora::platform {

namespace windows {

namespace {

// Uses an already loaded module first and loads it otherwise; returns null when either the library
// or the function is missing, which callers take as not available.
template <typename F> F lookup(const wchar_t* library, const char* name) {
    HMODULE module = ::GetModuleHandleW(library);
    if (!module) module = ::LoadLibraryW(library);
    if (!module) return nullptr;
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

} // namespace

const EffectEntryPoints& system_entry_points() {
    // The lambda runs once, on the first call; later calls return the same table.
    static const EffectEntryPoints entry = [] {
        EffectEntryPoints e;
        e.set_process_dpi_awareness =
            lookup<decltype(e.set_process_dpi_awareness)>(L"shcore.dll", "SetProcessDpiAwareness");
        e.set_process_dpi_aware =
            lookup<decltype(e.set_process_dpi_aware)>(L"user32.dll", "SetProcessDPIAware");
        e.set_window_composition_attribute = lookup<decltype(e.set_window_composition_attribute)>(
            L"user32.dll", "SetWindowCompositionAttribute");
        e.dwm_set_window_attribute =
            lookup<decltype(e.dwm_set_window_attribute)>(L"dwmapi.dll", "DwmSetWindowAttribute");
        e.dwm_is_composition_enabled = lookup<decltype(e.dwm_is_composition_enabled)>(
            L"dwmapi.dll", "DwmIsCompositionEnabled");
        return e;
    }();
    return entry;
}

void set_dpi_awareness(const EffectEntryPoints& entry) {
    // A refusal (the awareness was already declared) is an answer too: only a
    // missing shcore falls back to the older call.
    if (entry.set_process_dpi_awareness) {
        entry.set_process_dpi_awareness(PROCESS_SYSTEM_DPI_AWARE);
    } else if (entry.set_process_dpi_aware) {
        entry.set_process_dpi_aware();
    }
}

void apply_rounded_corners(const EffectEntryPoints& entry, void* hwnd) {
    if (!entry.dwm_set_window_attribute) return;
    // The preference is passed by address together with its size, as DwmSetWindowAttribute takes
    // its attribute data.
    const std::int32_t preference = DWMWCP_ROUND;
    entry.dwm_set_window_attribute(hwnd, DWMWA_WINDOW_CORNER_PREFERENCE, &preference,
                                   sizeof preference);
}

void apply_glass_effect(const EffectEntryPoints& entry, void* hwnd) {
    if (entry.set_window_composition_attribute) {
        // Asks for an acrylic blur behind the window, tinted with GLASS_TINT.
        AccentPolicy accent{ACCENT_ENABLE_ACRYLICBLURBEHIND, 0, GLASS_TINT, 0};
        WindowCompositionAttributeData data{WCA_ACCENT_POLICY, &accent, sizeof accent};
        entry.set_window_composition_attribute(hwnd, &data);
    }
    // Corners are rounded even when the accent entry point is missing.
    apply_rounded_corners(entry, hwnd);
}

bool glass_backdrop_available(const EffectEntryPoints& entry) {
    if (!entry.set_window_composition_attribute || !entry.dwm_is_composition_enabled) return false;
    int enabled = 0;
    // A negative HRESULT is a failure, so only a successful call that reports composition as on
    // gives true.
    return entry.dwm_is_composition_enabled(&enabled) >= 0 && enabled != 0;
}

} // namespace windows

void set_dpi_awareness() {
    windows::set_dpi_awareness(windows::system_entry_points());
}

void apply_glass_effect(std::uintptr_t native_handle) {
    windows::apply_glass_effect(windows::system_entry_points(),
                                reinterpret_cast<void*>(native_handle));
}

void apply_rounded_corners(std::uintptr_t native_handle) {
    windows::apply_rounded_corners(windows::system_entry_points(),
                                   reinterpret_cast<void*>(native_handle));
}

bool glass_backdrop_available() {
    return windows::glass_backdrop_available(windows::system_entry_points());
}

// Layered windows have had colour keys since Windows 2000, so user32 is bound
// at build time here.
bool apply_colour_key(std::uintptr_t native_handle, std::uint32_t rgb) {
    HWND window = reinterpret_cast<HWND>(native_handle);
    // A null or stale handle gives false before any style is touched.
    if (window == nullptr || !::IsWindow(window)) return false;
    // A window that already fades as a whole (Qt's window opacity is a
    // layered alpha) keeps its alpha next to the key.
    BYTE alpha = 255;
    DWORD flags = 0;
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    // An already layered window keeps its current alpha and LWA_ALPHA flag; a window that is not
    // layered first gets WS_EX_LAYERED, and then only the key is set.
    if (style & WS_EX_LAYERED) {
        COLORREF old_key = 0;
        if (!::GetLayeredWindowAttributes(window, &old_key, &alpha, &flags)) flags = 0;
    } else {
        ::SetWindowLongPtrW(window, GWL_EXSTYLE, style | WS_EX_LAYERED);
    }
    // The input is 0xRRGGBB, while COLORREF keeps red in its lowest byte; 0x336699 becomes red
    // 0x33, green 0x66, blue 0x99.
    const COLORREF key = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    // LWA_ALPHA is carried over only when the old attributes had it, so the default alpha of 255
    // is never applied to a window that had no fading.
    return ::SetLayeredWindowAttributes(window, key, alpha, LWA_COLORKEY | (flags & LWA_ALPHA)) !=
           FALSE;
}

} // namespace cellora::platform
