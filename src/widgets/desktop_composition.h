#pragma once
// Whether the desktop mixes our windows with what lies behind them: a
// window's opacity, and the alpha of its pixels (a soft shadow, a dimming
// shade). X11 does that only while a compositing manager runs; Wayland,
// Windows and macOS always do.
class QWidget;

namespace cellora {

// `near` names the screen in question through one of our windows; the first
// screen when null.
bool desktop_composes_windows(QWidget* near = nullptr);

} // namespace cellora
