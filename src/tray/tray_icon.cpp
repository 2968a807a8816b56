#include "tray/tray_icon.h"

#include "tray/ico_file.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QPixmap>

#include <utility>

namespace cellora {

namespace {

// Read now, not lazily: the next picture renames a new file over the same
// path, and a lazily loaded icon could pick that one up half-way.
QIcon load_icon_file(const QString& path) {
    QImageReader reader(path, "ico");
    const QImage image = reader.read();
    if (image.isNull()) return {};
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

TrayIcon::TrayIcon(QString hover_text, Callback on_left_click, Callback on_right_click,
                   TrayIconOptions options, QObject* parent)
    : QObject(parent), hover_text_(std::move(hover_text)), on_left_click_(std::move(on_left_click)),
      on_right_click_(std::move(on_right_click)), options_(std::move(options)),
      icon_path_(options_.icon_path.isEmpty() ? default_tray_icon_path() : options_.icon_path) {
    if (!options_.tray_available) options_.tray_available = &QSystemTrayIcon::isSystemTrayAvailable;
    retry_timer_.setSingleShot(true);
    connect(&retry_timer_, &QTimer::timeout, this, &TrayIcon::try_start);
    if (auto* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &TrayIcon::stop);
    }
}

TrayIcon::~TrayIcon() {
    stop();
}

void TrayIcon::start() {
    if (started_) return;
    started_ = true;
    retries_left_ = options_.retry_count;
    try_start();
}

void TrayIcon::try_start() {
    if (!started_ || tray_) return;
    if (!options_.tray_available()) {
        if (retries_left_-- > 0) retry_timer_.start(options_.retry_ms);
        return;
    }
    tray_ = new QSystemTrayIcon(this);
    tray_->setToolTip(hover_text_);
    connect(tray_, &QSystemTrayIcon::activated, this, &TrayIcon::on_activated);
    update_icon();
}

void TrayIcon::stop() {
    started_ = false;
    retry_timer_.stop();
    if (tray_) {
        tray_->hide();
        delete tray_;
    }
}

void TrayIcon::set_tooltip(const QString& text) {
    hover_text_ = text;
    // Every second: the tooltip alone, without sending the picture again.
    if (tray_) tray_->setToolTip(hover_text_);
}

void TrayIcon::set_icon(const QImage& picture) {
    if (picture.isNull()) return;
    if (!write_ico_file(icon_path_, picture)) return;
    QIcon loaded = load_icon_file(icon_path_);
    if (loaded.isNull()) return;
    icon_ = std::move(loaded);
    update_icon();
}

void TrayIcon::update_icon() {
    // An icon without a picture would show as an empty slot in the panel.
    if (!tray_ || icon_.isNull()) return;
    tray_->setIcon(icon_);
    if (!tray_->isVisible()) tray_->show();
}

void TrayIcon::show_notification(const QString& title, const QString& message,
                                 const QImage& image) {
    if (!is_visible()) return;
    if (image.isNull())
        tray_->showMessage(title, message, QSystemTrayIcon::Information, TRAY_BALLOON_MS);
    else
        tray_->showMessage(title, message, QIcon(QPixmap::fromImage(image)), TRAY_BALLOON_MS);
}

void TrayIcon::on_activated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
    // Qt reports a double click as one Trigger and then DoubleClick; the
    // second click of the pair is a left click like the first.
    case QSystemTrayIcon::DoubleClick:
        post(on_left_click_);
        break;
    case QSystemTrayIcon::Context:
        post(on_right_click_);
        break;
    default:
        break;
    }
}

void TrayIcon::post(const Callback& callback) {
    if (!callback) return;
    QMetaObject::invokeMethod(this, callback, Qt::QueuedConnection);
}

} // namespace cellora
