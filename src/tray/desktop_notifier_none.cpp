// Where the desktop has no notification service to ask (Windows): the
// tray's balloon is the notice.
#include "tray/desktop_notifier.h"

#include <utility>

namespace cellora {

DesktopNotifier::DesktopNotifier(Fallback fallback, DesktopNotifierOptions options, QObject* parent)
    : QObject(parent), fallback_(std::move(fallback)), options_(std::move(options)) {}

void DesktopNotifier::notify(const QString& title, const QString& message, const QImage& image) {
    if (fallback_) fallback_(title, message, image);
}

} // namespace cellora
