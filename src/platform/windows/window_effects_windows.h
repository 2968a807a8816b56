#pragma once
// The Windows entry points behind the window effects, looked up at run time
// so that a Windows version without one of them still starts. Tests replace
// them to see exactly what is passed.
#include <cstddef>
#include <cstdint>

namespace cellora::platform::windows {

// The records Windows takes by address, with the platform's exact layout.
struct AccentPolicy {
    std::uint32_t accent_state;
    std::uint32_t accent_flags;
    std::uint32_t gradient_color; // alpha in the top byte, then blue, green, red
    std::uint32_t animation_id;
};
struct WindowCompositionAttributeData {
    std::uint32_t attribute;
    void* data;
    std::size_t size_of_data;
};
static_assert(sizeof(AccentPolicy) == 16);
static_assert(offsetof(WindowCompositionAttributeData, data) == sizeof(void*));
static_assert(sizeof(WindowCompositionAttributeData) == 3 * sizeof(void*));

inline constexpr std::uint32_t ACCENT_ENABLE_ACRYLICBLURBEHIND = 4;
inline constexpr std::uint32_t GLASS_TINT = 0xE6FFFFFF;
inline constexpr std::uint32_t WCA_ACCENT_POLICY = 19;
inline constexpr std::uint32_t DWMWA_WINDOW_CORNER_PREFERENCE = 33;
inline constexpr std::int32_t DWMWCP_ROUND = 2;
inline constexpr int PROCESS_SYSTEM_DPI_AWARE = 1;

// Each entry may be null: that step is then skipped.
struct EffectEntryPoints {
    long(__stdcall* set_process_dpi_awareness)(int) = nullptr;
    int(__stdcall* set_process_dpi_aware)() = nullptr;
    int(__stdcall* set_window_composition_attribute)(void*,
                                                     WindowCompositionAttributeData*) = nullptr;
    long(__stdcall* dwm_set_window_attribute)(void*, unsigned long, const void*,
                                              unsigned long) = nullptr;
    long(__stdcall* dwm_is_composition_enabled)(int* enabled) = nullptr;
};

// The entry points of this Windows (shcore, user32, dwmapi), looked up once.
const EffectEntryPoints& system_entry_points();

void set_dpi_awareness(const EffectEntryPoints& entry);
void apply_glass_effect(const EffectEntryPoints& entry, void* hwnd);
void apply_rounded_corners(const EffectEntryPoints& entry, void* hwnd);
// The accent call exists and the desktop composes windows.
bool glass_backdrop_available(const EffectEntryPoints& entry);

} // namespace cellora::platform::windows
