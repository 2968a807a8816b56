#pragma once
// The windows of the real program as the X server shows them: its main
// window, its popups and balloons, and its icon in a tray host.
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/x11_probe.h"

namespace cellora::testing {

// Narrower top-levels are the popup, message boxes and balloons.
inline constexpr int MAIN_WINDOW_MIN_WIDTH = 400;

class Program {
public:
    Program(std::string display, pid_t pid) : display_(std::move(display)), pid_(pid) {}

    std::vector<ProcessWindow> viewable_top_levels() const {
        std::vector<ProcessWindow> out;
        for (const auto& w : top_level_windows(display_, pid_))
            if (w.viewable) out.push_back(w);
        return out;
    }
    // The main window: the one top-level of window size, mapped or not.
    std::optional<ProcessWindow> main_window() const {
        for (const auto& w : top_level_windows(display_, pid_))
            if (w.at.width >= MAIN_WINDOW_MIN_WIDTH) return w;
        return std::nullopt;
    }
    bool main_window_viewable() const {
        const auto main = main_window();
        return main && main->viewable;
    }
    // Tooltips and balloons: mapped past the window manager.
    std::vector<ProcessWindow> viewable_overrides() const {
        std::vector<ProcessWindow> out;
        for (const auto& w : viewable_top_levels())
            if (w.override_redirect) out.push_back(w);
        return out;
    }
    // The right-click panel: a managed top-level that is not the main window.
    std::optional<ProcessWindow> popup() const {
        for (const auto& w : viewable_top_levels())
            if (!w.override_redirect && w.at.width < MAIN_WINDOW_MIN_WIDTH) return w;
        return std::nullopt;
    }
    // The icon as the tray host holds it, in the panel at the screen's bottom.
    std::optional<ScreenRect> tray_icon() const {
        for (const auto& w : embedded_windows(display_, pid_))
            if (w.at.width > 0 && w.at.y > 600) return w.at;
        return std::nullopt;
    }

private:
    std::string display_;
    pid_t pid_;
};

} // namespace cellora::testing
