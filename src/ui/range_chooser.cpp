/*
 * Draws a fixed-size segmented control: a rounded track split into equal segments, one per label,
 * with the current segment drawn as a rounded pill. The constructor measures every label once to
 * fix the segment width and the widget size. segment_rect turns an index into its place, and both
 * painting and presses use it. A press only reports the index through on_pick, and the drawn
 * choice moves only when set_current is called.
 */
#include "ui/range_chooser.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

#include "ui/icon_button.h"
#include "widgets/rounded_shape.h"
#include "widgets/ui_scale.h"

namespace cellora {

namespace {

// Design sizes: room each side of the widest label, the pill's inset in the
// track, and the corner radius of the view buttons.
constexpr int TEXT_PADDING = 10;
constexpr int PILL_INSET = 2;
constexpr int CORNER_RADIUS = 6;

// Turns a colour-name constant into a QColor by parsing it as Latin-1 text.
QColor color(const char* name) {
    return QColor(QString::fromLatin1(name));
}

QFont label_font() {
    return FontConfig::font(FontConfig::SIZE_S);
}

} // namespace

RangeChooser::RangeChooser(QWidget* parent, QStringList labels, int current,
                           std::function<void(int)> on_pick)
    : QWidget(parent), labels_(std::move(labels)), current_(current), on_pick_(std::move(on_pick)) {
    // Equal segments, each wide enough for the widest label.
    const QFontMetrics metrics(label_font());
    // With no labels, widest stays 0, so each segment is padding only and the control is just the
    // insets wide.
    int widest = 0;
    for (const QString& label : labels_)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    segment_width_ = widest + 2 * s(TEXT_PADDING);
    // The width is every segment plus the inset on both sides. The height matches the icon
    // buttons.
    setFixedSize(segment_width_ * segments() + 2 * s(PILL_INSET), s(ICON_BUTTON_SIZE));
    setCursor(Qt::PointingHandCursor);
    // Pressing a segment never takes keyboard focus.
    setFocusPolicy(Qt::NoFocus);
}

void RangeChooser::set_current(int index) {
    // The widget repaints only when the index really changes.
    if (index == current_) return;
    current_ = index;
    update();
}

QRect RangeChooser::segment_rect(int index) const {
    const int inset = s(PILL_INSET);
    // Segments sit side by side after the left inset, each inset top and bottom. For index 2 the
    // left edge is inset + 2 × segment_width_.
    return QRect(inset + index * segment_width_, inset, segment_width_, height() - 2 * inset);
}

void RangeChooser::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The square background is painted first so the corners outside the rounded track show the
    // page colour.
    painter.fillRect(rect(), color(ICON_PAGE_BACKGROUND));
    painter.setRenderHint(QPainter::Antialiasing);
    draw_rounded_rect(painter, 0, 0, width(), height(), s(CORNER_RADIUS),
                      color(ICON_INACTIVE_BACKGROUND));
    painter.setFont(label_font());
    for (int i = 0; i < segments(); ++i) {
        const QRect place = segment_rect(i);
        const bool chosen = i == current_;
        // The pill's radius shrinks by the inset, so its corners stay the inset's distance inside
        // the track's corners.
        if (chosen)
            draw_rounded_rect(painter, place.left(), place.top(), place.left() + place.width(),
                              place.top() + place.height(), s(CORNER_RADIUS - PILL_INSET),
                              color(ICON_ACTIVE_BACKGROUND));
        painter.setPen(color(chosen ? ICON_ACTIVE_GLYPH : ICON_INACTIVE_GLYPH));
        painter.drawText(place, Qt::AlignCenter, labels_[i]);
    }
}

void RangeChooser::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The first segment containing the press point wins. A press on the inset margins matches none
    // and is ignored.
    for (int i = 0; i < segments(); ++i) {
        if (segment_rect(i).contains(event->position().toPoint())) {
            // An empty callback is skipped.
            if (on_pick_) on_pick_(i);
            return;
        }
    }
}

} // namespace cellora
