/*
 * Drives the window-effect functions through an EffectEntryPoints table of fake function pointers.
 * The fakes log each call to g_calls and copy their arguments into globals, so the tests can check
 * which calls happened, in what order and with what values, without a real window. SetUp clears
 * only the log. The last test calls the real system entry points instead.
 */
#include "platform/windows/window_effects_windows.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/window_effects.h"

namespace cellora::platform::windows {
namespace {

// What the fake entry points saw, in call order.
std::vector<std::string> g_calls;
// SetUp does not reset these argument copies, so a test reads them only after a call it made
// itself.
AccentPolicy g_accent{};
WindowCompositionAttributeData g_data{};
std::int32_t g_corner = 0;
unsigned long g_corner_attribute = 0, g_corner_size = 0;

long __stdcall fake_awareness(int level) {
    g_calls.push_back("SetProcessDpiAwareness(" + std::to_string(level) + ")");
    // Failing here shows that a newer call which exists but fails still does not trigger the
    // fallback.
    return E_ACCESSDENIED; // already declared: must not lead to the older call
}
int __stdcall fake_aware() {
    g_calls.push_back("SetProcessDPIAware");
    return 0;
}
int __stdcall fake_composition(void*, WindowCompositionAttributeData* data) {
    g_calls.push_back("SetWindowCompositionAttribute");
    g_data = *data;
    // The record behind data->data is copied during the call, since only its contents are checked
    // afterwards.
    std::memcpy(&g_accent, data->data, sizeof g_accent);
    return 0;
}
long __stdcall fake_dwm(void*, unsigned long attribute, const void* value, unsigned long size) {
    g_calls.push_back("DwmSetWindowAttribute");
    g_corner_attribute = attribute;
    g_corner_size = size;
    std::memcpy(&g_corner, value, sizeof g_corner);
    // The failure shows that the effect functions go on regardless of this result.
    return E_INVALIDARG; // an older Windows without the corner preference
}

class WindowEffects : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
};

TEST_F(WindowEffects, DpiAwarenessFallsBackOnlyWhenTheNewerCallIsMissing) {
    // The fields are positional: DPI awareness, DPI aware, composition, DWM, then the composition
    // query; fields left out are null.
    EffectEntryPoints entry{fake_awareness, fake_aware, nullptr, nullptr};
    set_dpi_awareness(entry);
    EXPECT_EQ(g_calls, std::vector<std::string>{"SetProcessDpiAwareness(1)"});
    g_calls.clear();
    entry.set_process_dpi_awareness = nullptr;
    set_dpi_awareness(entry);
    EXPECT_EQ(g_calls, std::vector<std::string>{"SetProcessDPIAware"});
    g_calls.clear();
    // With an all-null table, nothing is called and nothing fails.
    set_dpi_awareness(EffectEntryPoints{});
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(WindowEffects, GlassPassesTheAccentRecordThenAsksForRoundCorners) {
    const EffectEntryPoints entry{nullptr, nullptr, fake_composition, fake_dwm};
    // The fakes never use the handle, so any value passes through.
    apply_glass_effect(entry, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"SetWindowCompositionAttribute", "DwmSetWindowAttribute"}));
    EXPECT_EQ(g_data.attribute, 19u);
    EXPECT_EQ(g_data.size_of_data, 16u);
    EXPECT_EQ(g_accent.accent_state, 4u);
    EXPECT_EQ(g_accent.accent_flags, 0u);
    EXPECT_EQ(g_accent.gradient_color, 3875536895u);
    EXPECT_EQ(g_accent.animation_id, 0u);
    EXPECT_EQ(g_corner_attribute, 33u);
    EXPECT_EQ(g_corner, 2);
    EXPECT_EQ(g_corner_size, 4u);
}

TEST_F(WindowEffects, AMissingBlurStillGetsTheCornersAndTheAboutWindowOnlyThem) {
    apply_glass_effect(EffectEntryPoints{nullptr, nullptr, nullptr, fake_dwm}, nullptr);
    EXPECT_EQ(g_calls, std::vector<std::string>{"DwmSetWindowAttribute"});
    g_calls.clear();
    // The composition call is present here, but only the corners are asked for.
    apply_rounded_corners(EffectEntryPoints{nullptr, nullptr, fake_composition, fake_dwm}, nullptr);
    EXPECT_EQ(g_calls, std::vector<std::string>{"DwmSetWindowAttribute"});
}

long __stdcall composing(int* enabled) {
    *enabled = 1;
    return S_OK;
}
long __stdcall not_composing(int* enabled) {
    *enabled = 0;
    return S_OK;
}
long __stdcall failing(int* enabled) {
    *enabled = 1; // whatever it says, the call failed
    return E_FAIL;
}

TEST_F(WindowEffects, GlassNeedsTheAccentCallAndADesktopThatComposes) {
    struct Case {
        const char* name;
        EffectEntryPoints entry;
        bool glass;
    };
    // Only the first case has the accent call, a query that succeeds, and composition reported as
    // on.
    const Case cases[] = {
        {"composing", {nullptr, nullptr, fake_composition, fake_dwm, composing}, true},
        {"composition off", {nullptr, nullptr, fake_composition, fake_dwm, not_composing}, false},
        {"query fails", {nullptr, nullptr, fake_composition, fake_dwm, failing}, false},
        {"no accent call", {nullptr, nullptr, nullptr, fake_dwm, composing}, false},
        {"no composition query", {nullptr, nullptr, fake_composition, fake_dwm, nullptr}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(glass_backdrop_available(c.entry), c.glass);
    }
    // The query fakes do not log, so an empty log shows that no window-changing call was made.
    EXPECT_TRUE(g_calls.empty()); // asking changes no window
}

TEST(WindowEffectsOnThisSystem, RealCallsNeverFailTheCaller) {
    // Twice, as a second start-up declaration would; then a handle that is no window.
    cellora::platform::set_dpi_awareness();
    cellora::platform::set_dpi_awareness();
    // Passes if nothing throws or crashes.
    cellora::platform::apply_glass_effect(0xDEAD0);
    cellora::platform::apply_rounded_corners(0);
    static_cast<void>(cellora::platform::glass_backdrop_available());
    const auto& entry = system_entry_points();
    EXPECT_NE(entry.set_process_dpi_aware, nullptr); // user32 has it on every Windows
}

} // namespace
} // namespace cellora::platform::windows
