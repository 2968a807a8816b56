#pragma once
// Notices where the desktop keeps them. On Linux a notice goes to the
// freedesktop notification service (org.freedesktop.Notifications) over the
// session bus, which shows it in the desktop's own style and keeps it in its
// history; where no service takes it (no session bus, no notification
// daemon, or one that does not answer in time) it goes to the fallback, the
// tray's balloon. Windows has no such service: every notice takes the
// fallback there.
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

namespace cellora {

inline constexpr const char* NOTICE_APP_NAME = "Cellora";
// How long a notice may wait for the service's answer before the fallback
// shows it instead. Short of the bus's own 25 s, so that a hung daemon still
// leaves the user a notice while it is current.
inline constexpr int NOTICE_REPLY_TIMEOUT_MS = 5000;

struct DesktopNotifierOptions {
    // The program's logo, shown beside the notice; where the file is missing
    // the desktop looks the app id up in its icon theme instead.
    QString icon_path;
    int reply_timeout_ms = NOTICE_REPLY_TIMEOUT_MS;
};

class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    using Fallback =
        std::function<void(const QString& title, const QString& message, const QImage& image)>;

    explicit DesktopNotifier(Fallback fallback, DesktopNotifierOptions options = {},
                             QObject* parent = nullptr);

    // Hands the notice on and returns at once: the service's answer, or the
    // lack of one, comes back later on this thread, and only then may the
    // fallback run. `image`, where not null, is the picture the notice shows
    // (the tray picture of the charge it speaks of): the service gets it as
    // the notice's image, the fallback as its icon.
    void notify(const QString& title, const QString& message, const QImage& image = {});

    // Notices sent to the service and not answered yet.
    int pending() const { return pending_; }

private:
    Fallback fallback_;
    DesktopNotifierOptions options_;
    int pending_ = 0;
};

} // namespace cellora
