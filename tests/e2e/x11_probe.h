#pragma once
// What the X server shows of a process: its top-level windows, the windows
// that another client (a tray host) has embedded, and the screen's pixels.
// Xlib's macros clash with GoogleTest and Qt, so Xlib stays in the .cpp.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cellora::testing {

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct ProcessWindow {
    unsigned long id = 0;
    ScreenRect at; // in root coordinates
    bool viewable = false;
    bool override_redirect = false; // tooltips and balloons bypass the window manager
    bool utility = false;           // a tool window that belongs to another one
    std::string title;              // as the title bar and the task bar show it
};

// The children of the root window that `pid` owns (by _NET_WM_PID), mapped
// or not. Empty when the display cannot be opened.
std::vector<ProcessWindow> top_level_windows(const std::string& display, pid_t pid);

// The viewable windows of `pid` that sit inside another client's window, as a
// tray host's socket holds an embedded icon.
std::vector<ProcessWindow> embedded_windows(const std::string& display, pid_t pid);

// Whether a tray host (an XEmbed system tray) holds the screen's tray selection.
bool tray_host_ready(const std::string& display);

// The window's title as the window manager reads it (_NET_WM_NAME, UTF-8).
std::string window_title(const std::string& display, unsigned long window);

struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB, row by row
};

// The whole screen as the X server shows it now.
std::optional<ScreenImage> grab_screen(const std::string& display);

} // namespace cellora::testing
