#pragma once
// A window's size kept within the free area of its screen: the size it was
// designed at where that fits, else as large as the screen allows. A high
// display scale can make a designed size taller than a small screen.
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace cellora {

// `wanted` (the client area), each side shrunk so that the client area and
// the window manager's `frame` around it fit into `available`. Never below
// one pixel.
QSize fit_within(const QSize& wanted, const QRect& available, const QMargins& frame);

// The same for `window` on the screen it is on (the primary one before it
// has been shown), with the frame that the window system reports for it:
// none before the window was first mapped.
QSize fit_to_screen(const QWidget& window, const QSize& wanted);

} // namespace cellora
