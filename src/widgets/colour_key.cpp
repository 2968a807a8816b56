#include "widgets/colour_key.h"

#include "platform/native_window.h"
#include "platform/window_effects.h"

#include <QBitmap>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdint>

namespace cellora {

namespace {

const QString SHAPER_NAME = QStringLiteral("cellora_colour_key");

// Cuts the window's shape from its own pixels. Qt offers only whole-window
// opacity and a mask region; the colour key itself is ours.
//
// Cost: the window is rendered once more after every repaint or resize
// (coalesced into one pass per turn of the event loop), and the mask is set
// only when the cut-out region differs from the one in place, so a repaint
// that leaves the key pixels where they were (a hover colour, a moving
// window) changes nothing.
class ColourKeyShaper : public QObject {
public:
    ColourKeyShaper(QWidget* top, const QColor& key) : QObject(top), top_(top), key_(key) {
        setObjectName(SHAPER_NAME);
        pending_.setSingleShot(true);
        pending_.setInterval(0);
        connect(&pending_, &QTimer::timeout, this, [this] { refresh(); });
        top->installEventFilter(this);
        pending_.start();
    }

    void set_key(const QColor& key) {
        key_ = key;
        pending_.start();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == top_) {
            switch (event->type()) {
            case QEvent::Resize:
            case QEvent::Show:
            // Every repaint anywhere in the window, children included, is
            // announced to the window by an update request.
            case QEvent::UpdateRequest:
                pending_.start();
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void refresh() {
        if (top_->width() <= 0 || top_->height() <= 0) return;
        const QRegion shape = pixels_unlike(top_->grab().toImage(), key_);
        if (top_->mask() != shape) top_->setMask(shape);
    }

    QWidget* top_;
    QColor key_;
    QTimer pending_;
};

std::uint32_t to_rgb(const QColor& colour) {
    return static_cast<std::uint32_t>(colour.rgb()) & 0xFFFFFFu;
}

} // namespace

QRegion pixels_unlike(const QImage& image, const QColor& key) {
    if (image.isNull()) return {};
    const QImage opaque = image.convertToFormat(QImage::Format_RGB32);
    // A set bit is a kept pixel; the colour table says so to QBitmap, which
    // reads colours, not bits.
    QImage kept(opaque.size(), QImage::Format_MonoLSB);
    kept.setColorTable({QColor(Qt::color0).rgb(), QColor(Qt::color1).rgb()});
    kept.fill(0);
    const QRgb cut = key.rgb();
    for (int y = 0; y < opaque.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(opaque.constScanLine(y));
        uchar* bits = kept.scanLine(y);
        for (int x = 0; x < opaque.width(); ++x)
            if (pixels[x] != cut) bits[x >> 3] |= static_cast<uchar>(1u << (x & 7));
    }
    QRegion region(QBitmap::fromImage(kept));
    if (region.isEmpty()) region = QRegion(-1, -1, 1, 1);
    return region;
}

void apply_colour_key(QWidget* top, const QColor& key) {
    if (!top) return;
    for (QObject* child : top->children()) {
        if (child->objectName() == SHAPER_NAME) {
            if (auto* shaper = dynamic_cast<ColourKeyShaper*>(child)) {
                shaper->set_key(key);
                return;
            }
        }
    }
    // winId() makes the native window if there is none yet.
    const auto frame = platform::frame_window_handle(static_cast<std::uintptr_t>(top->winId()));
    if (frame && platform::apply_colour_key(*frame, to_rgb(key))) return;
    new ColourKeyShaper(top, key);
}

} // namespace cellora
