// The freedesktop notification service over the session bus.
#include "tray/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <utility>

#include "platform/app_id.h"
#include "tray/tray_icon.h"

namespace cellora {

namespace {

constexpr const char* SERVICE = "org.freedesktop.Notifications";
constexpr const char* PATH = "/org/freedesktop/Notifications";
constexpr const char* INTERFACE = "org.freedesktop.Notifications";
constexpr uchar URGENCY_NORMAL = 1;

// A file URI where our logo exists (a build folder has no theme icon), else
// the theme name the installed icons carry.
QString app_icon(const QString& icon_path) {
    const QFileInfo file(icon_path);
    if (!icon_path.isEmpty() && file.isFile())
        return QUrl::fromLocalFile(file.absoluteFilePath()).toString();
    return QString::fromUtf8(platform::APP_ID);
}

} // namespace

DesktopNotifier::DesktopNotifier(Fallback fallback, DesktopNotifierOptions options, QObject* parent)
    : QObject(parent), fallback_(std::move(fallback)), options_(std::move(options)) {}

void DesktopNotifier::notify(const QString& title, const QString& message) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (fallback_) fallback_(title, message);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(SERVICE), QString::fromLatin1(PATH),
                                       QString::fromLatin1(INTERFACE), QStringLiteral("Notify"));
    // The desktop entry lets the desktop group the notice under our menu
    // entry and take its icon and name from there.
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QString::fromUtf8(platform::APP_ID));
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(URGENCY_NORMAL));
    call << QString::fromLatin1(NOTICE_APP_NAME) << 0u << app_icon(options_.icon_path) << title
         << message << QStringList() << hints << TRAY_BALLOON_MS;

    ++pending_;
    auto* watcher =
        new QDBusPendingCallWatcher(bus.asyncCall(call, options_.reply_timeout_ms), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, title, message](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                --pending_;
                if (done->isError() && fallback_) fallback_(title, message);
            });
}

} // namespace cellora
