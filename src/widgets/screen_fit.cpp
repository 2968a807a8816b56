/*
 * Clamps a desired client size so that it and the window frame fit the screen's available area;
 * with no screen at all the size comes back unchanged.
 */
#include "widgets/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace cellora {

QSize fit_within(const QSize& wanted, const QRect& available, const QMargins& frame) {
    const int width = available.width() - frame.left() - frame.right();
    const int height = available.height() - frame.top() - frame.bottom();
    // Example: 1200x1100 wanted in 1920x1040 with a left/top/right/bottom frame of 8/31/8/8 leaves
    // 1904x1001, giving 1200x1001.
    return {std::max(1, std::min(wanted.width(), width)),
            std::max(1, std::min(wanted.height(), height))};
}

QSize fit_to_screen(const QWidget& window, const QSize& wanted) {
    const QScreen* screen = window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return wanted;
    const QWindow* native = window.windowHandle();
    const QMargins frame = native ? native->frameMargins() : QMargins();
    return fit_within(wanted, screen->availableGeometry(), frame);
}

} // namespace cellora
