// The freedesktop notification service over the session bus.
#include "tray/desktop_notifier.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <utility>

#include "core/diagnostics.h"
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

// The "image-data" hint: width, height, row stride, alpha, bits per sample,
// channels and the bytes, RGBA with straight alpha, rows top to bottom.
struct NoticeImage {
    QImage rgba;
};

QDBusArgument& operator<<(QDBusArgument& out, const NoticeImage& image) {
    const QImage& rgba = image.rgba;
    out.beginStructure();
    out << rgba.width() << rgba.height() << static_cast<int>(rgba.bytesPerLine()) << true << 8 << 4
        << QByteArray(reinterpret_cast<const char*>(rgba.constBits()),
                      static_cast<qsizetype>(rgba.sizeInBytes()));
    out.endStructure();
    return out;
}

// Only sent; the type system asks for the way back all the same.
const QDBusArgument& operator>>(const QDBusArgument& in, NoticeImage& image) {
    int width = 0;
    int height = 0;
    int stride = 0;
    bool alpha = false;
    int bits = 0;
    int channels = 0;
    QByteArray bytes;
    in.beginStructure();
    in >> width >> height >> stride >> alpha >> bits >> channels >> bytes;
    in.endStructure();
    image.rgba = QImage();
    if (width > 0 && height > 0 && bits == 8 && channels == 4 && alpha && stride >= width * 4 &&
        bytes.size() >= qsizetype(stride) * height)
        image.rgba = QImage(reinterpret_cast<const uchar*>(bytes.constData()), width, height,
                            stride, QImage::Format_RGBA8888)
                         .copy();
    return in;
}

} // namespace

DesktopNotifier::DesktopNotifier(Fallback fallback, DesktopNotifierOptions options, QObject* parent)
    : QObject(parent), fallback_(std::move(fallback)), options_(std::move(options)) {}

void DesktopNotifier::notify(const QString& title, const QString& message, const QImage& image) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (fallback_) fallback_(title, message, image);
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
    if (!image.isNull()) {
        // The notice's own picture; the service shows it in place of the
        // program's logo, which stays the notice's app icon.
        static const QMetaType registered = qDBusRegisterMetaType<NoticeImage>();
        (void)registered;
        hints.insert(
            QStringLiteral("image-data"),
            QVariant::fromValue(NoticeImage{image.convertToFormat(QImage::Format_RGBA8888)}));
    }
    call << QString::fromLatin1(NOTICE_APP_NAME) << 0u << app_icon(options_.icon_path) << title
         << message << QStringList() << hints << TRAY_BALLOON_MS;

    ++pending_;
    auto* watcher =
        new QDBusPendingCallWatcher(bus.asyncCall(call, options_.reply_timeout_ms), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, title, message, image](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                --pending_;
                if (!done->isError()) return;
                diagnostics::report("notice", "the desktop's notification service answered " +
                                                  done->error().name().toStdString() + ": " +
                                                  done->error().message().toStdString());
                if (fallback_) fallback_(title, message, image);
            });
}

} // namespace cellora
