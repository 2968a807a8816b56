#pragma once
// The program's icon in the notification area: its picture and tooltip, the
// balloons, and the left and right clicks. QSystemTrayIcon does the platform
// work (Shell_NotifyIcon on Windows, StatusNotifierItem or XEmbed on Linux)
// and lives on the UI thread, so every method here is called there too.
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>

namespace cellora {

// Balloons stay long enough to be read where the platform honours the time
// (freedesktop notifications do; Windows uses its own accessibility setting).
inline constexpr int TRAY_BALLOON_MS = 10000;
// A tray host that starts after us (a session where the panel comes up late)
// gets this many more chances, this far apart, before the icon gives up.
inline constexpr int TRAY_RETRY_COUNT = 5;
inline constexpr int TRAY_RETRY_MS = 2000;

struct TrayIconOptions {
    QString icon_path;                    // empty: the temporary folder's file
    std::function<bool()> tray_available; // empty: QSystemTrayIcon's answer
    int retry_count = TRAY_RETRY_COUNT;
    int retry_ms = TRAY_RETRY_MS;
};

class TrayIcon : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void()>;

    TrayIcon(QString hover_text, Callback on_left_click, Callback on_right_click,
             TrayIconOptions options = {}, QObject* parent = nullptr);
    ~TrayIcon() override;
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Looks for a tray and, once one answers, puts the icon up as soon as a
    // picture exists. Without a tray it asks again a few times, then stays
    // quiet: the program runs on without an icon.
    void start();
    // Removes the icon and ends the search for a tray. Also runs when the
    // application is about to quit, so no dead icon lingers in the panel.
    void stop();

    void set_tooltip(const QString& text);
    // Writes the picture to the icon file and shows what loads back from it.
    // A null picture, or a write or load that fails, keeps the icon shown.
    void set_icon(const QImage& picture);
    // A balloon through the platform's notifications, with `image` as its
    // icon where it is not null (the stock information icon otherwise).
    // Nothing happens while there is no tray or the icon is not up yet.
    void show_notification(const QString& title, const QString& message, const QImage& image = {});

    // Routes a platform activation: a left click (a double click is the
    // second of two) and a right click run their callbacks later on the UI
    // thread, never inside the platform's own handler.
    void on_activated(QSystemTrayIcon::ActivationReason reason);

    bool has_tray() const { return tray_ != nullptr; }
    bool is_visible() const { return tray_ != nullptr && tray_->isVisible(); }
    const QString& icon_path() const { return icon_path_; }
    const QString& hover_text() const { return hover_text_; }
    // Where the icon sits on the screen, where the platform tells; empty
    // otherwise.
    QRect geometry() const { return tray_ ? tray_->geometry() : QRect(); }
    // The icon as loaded from the file; null before the first picture.
    const QIcon& icon() const { return icon_; }

private:
    void try_start();
    void update_icon();
    void post(const Callback& callback);

    QString hover_text_;
    Callback on_left_click_;
    Callback on_right_click_;
    TrayIconOptions options_;
    QString icon_path_;
    QIcon icon_;
    QPointer<QSystemTrayIcon> tray_;
    QTimer retry_timer_;
    int retries_left_ = 0;
    bool started_ = false;
};

} // namespace cellora
