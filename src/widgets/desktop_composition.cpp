/*
 * Answers whether windows are composited: with an X11 connection it asks whether a compositing
 * manager runs for the screen of near's window, and otherwise assumes yes.
 */
#include "widgets/desktop_composition.h"

#include "platform/desktop_composition.h"

#include <QGuiApplication>
#include <QWidget>

#include <cstdint>

namespace cellora {

bool desktop_composes_windows(QWidget* near) {
#if QT_CONFIG(xcb)
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11) {
        // A null near passes window 0; winId() creates the native window if there is none yet.
        const auto window = near ? static_cast<std::uint32_t>(near->window()->winId()) : 0u;
        return platform::x11_compositing_manager_running(x11->connection(), window);
    }
#else
    static_cast<void>(near);
#endif
    return true;
}

} // namespace cellora
