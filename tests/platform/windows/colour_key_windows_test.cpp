// The colour key on a real top-level window: what Windows reports back after
// the key is set is what the window system will cut out.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/window_effects.h"

namespace {

class LayeredWindow : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"CelloraColourKeyTest";
        RegisterClassW(&window_class); // a second test finds it registered
        window_ = CreateWindowExW(0, L"CelloraColourKeyTest", L"key", WS_POPUP, 10, 10, 120, 80,
                                  nullptr, nullptr, window_class.hInstance, nullptr);
        ASSERT_NE(window_, nullptr) << "CreateWindowExW failed: " << GetLastError();
    }
    void TearDown() override {
        if (window_) DestroyWindow(window_);
    }

    std::uintptr_t handle() const { return reinterpret_cast<std::uintptr_t>(window_); }

    HWND window_ = nullptr;
};

TEST_F(LayeredWindow, TheKeyColourIsWhatWindowsCutsOut) {
    ASSERT_TRUE(cellora::platform::apply_colour_key(handle(), 0x000001));
    EXPECT_TRUE(GetWindowLongPtrW(window_, GWL_EXSTYLE) & WS_EX_LAYERED);
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(window_, &key, &alpha, &flags));
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY));
    // COLORREF keeps red in the low byte: 0x000001 is blue 1.
    EXPECT_EQ(key, RGB(0x00, 0x00, 0x01));

    // A second key replaces the first.
    ASSERT_TRUE(cellora::platform::apply_colour_key(handle(), 0xFFFFFF));
    ASSERT_TRUE(GetLayeredWindowAttributes(window_, &key, &alpha, &flags));
    EXPECT_EQ(key, RGB(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY));
}

TEST_F(LayeredWindow, AWindowThatAlreadyFadesKeepsItsAlpha) {
    SetWindowLongPtrW(window_, GWL_EXSTYLE,
                      GetWindowLongPtrW(window_, GWL_EXSTYLE) | WS_EX_LAYERED);
    ASSERT_TRUE(SetLayeredWindowAttributes(window_, 0, 77, LWA_ALPHA));
    ASSERT_TRUE(cellora::platform::apply_colour_key(handle(), 0x123456));
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(window_, &key, &alpha, &flags));
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY | LWA_ALPHA));
    EXPECT_EQ(alpha, 77);
    EXPECT_EQ(key, RGB(0x12, 0x34, 0x56));
}

TEST(ColourKeyWithoutAWindow, IsRefusedNotRaised) {
    EXPECT_FALSE(cellora::platform::apply_colour_key(0, 0xFFFFFF));
    EXPECT_FALSE(cellora::platform::apply_colour_key(0xDEAD0, 0xFFFFFF));
}

} // namespace
