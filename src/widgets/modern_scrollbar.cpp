/*
 * Draws a thin pill-shaped thumb and turns pointer events into scroll fractions. The free
 * functions derive the thumb's geometry and the hit tests from the view's visible fractions.
 * ScrollbarState keeps the fractions, the drag origin and the tone. ModernScrollbar feeds its Qt
 * events into that state, passes any fraction it returns to the command, and recomputes the thumb
 * whenever the view part or the bar's size changes.
 */
#include "widgets/modern_scrollbar.h"

#include "widgets/ui_scale.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace cellora {

std::optional<ThumbGeometry> thumb_geometry(double first, double last, int height, int width,
                                            int pad, int min_length) {
    // A span of last - first of 1 or more means the whole content is visible.
    if (height == 0 || last - first >= 1.0) return std::nullopt;
    ThumbGeometry thumb;
    // The thickness is the width less padding on both sides, never below 2: width 14 with pad 4
    // gives 6.
    thumb.line_width = std::max(2, width - 2 * pad);
    // Example: first 0.25 and last 0.5 in a 200-pixel bar give top 50 and bottom 100.
    double top = height * first;
    double bottom = height * last;
    // Example: first 0.98, last 0.99, height 200 and min 30 give a span of 196 to 198 around
    // middle 197. It becomes 182 to 212, which overshoots the bar, so it ends up at 170 to 200.
    if (bottom - top < min_length) {
        const double middle = (top + bottom) / 2.0;
        top = middle - min_length / 2.0;
        bottom = top + min_length;
        if (top < 0) {
            top = 0;
            bottom = min_length;
        }
        if (bottom > height) {
            top = height - min_length;
            bottom = height;
        }
    }
    thumb.pill_top = top;
    thumb.pill_bottom = bottom;
    thumb.x = width / 2.0;
    // Round caps reach half a line width past each end point, hence the inset; when the pill is
    // shorter than the line, y2 is held at y1 and a round dot is drawn.
    thumb.y1 = top + thumb.line_width / 2.0;
    thumb.y2 = std::max(thumb.y1, bottom - thumb.line_width / 2.0);
    return thumb;
}

bool thumb_hit(const ThumbGeometry& thumb, double x, double y) {
    constexpr double TOLERANCE = 1.0;
    // Horizontally the test uses the line's half-width rather than the bar's full width.
    const double half = thumb.line_width / 2.0 + TOLERANCE;
    return std::abs(x - thumb.x) <= half && y >= thumb.pill_top - TOLERANCE &&
           y <= thumb.pill_bottom + TOLERANCE;
}

bool point_in_bar(double x, double y, int width, int height) {
    return x >= 0 && x <= width && y >= 0 && y <= height;
}

void ScrollbarState::set(double first, double last) {
    first_ = first;
    last_ = last;
    redraw();
}

void ScrollbarState::redraw() {
    tone_ = dragging_ ? ThumbTone::Hover : ThumbTone::Rest;
}

void ScrollbarState::enter() {
    tone_ = ThumbTone::Hover;
}

void ScrollbarState::leave() {
    // Leaving during a drag keeps the hover tone; release settles it.
    if (!dragging_) tone_ = ThumbTone::Rest;
}

std::optional<double> ScrollbarState::press(double y, int height, bool on_thumb) {
    if (on_thumb) {
        // The drag origin is recorded, and later moves shift first by the pointer's travel as a
        // share of the height.
        dragging_ = true;
        start_y_ = y;
        start_first_ = first_;
        tone_ = ThumbTone::Hover;
        return std::nullopt;
    }
    // Example: first 0.2, last 0.4 and a press at y 150 of 200 send 0.75 - 0.1 = 0.65.
    if (all_visible() || height <= 0) return std::nullopt;
    // The view's middle comes to the pressed point; the view keeps itself
    // inside its content, so the fraction goes out unclamped.
    return y / height - (last_ - first_) / 2.0;
}

std::optional<double> ScrollbarState::drag(double y, int height) const {
    if (!dragging_ || height <= 0) return std::nullopt;
    // Example: start_first 0.2 with a 0.2 view and travel from 50 to 110 in 200 pixels gives 0.5,
    // clamped to [0, 0.8].
    const double max_first = 1.0 - (last_ - first_);
    double fraction = start_first_ + (y - start_y_) / height;
    if (fraction < 0) fraction = 0;
    if (fraction > max_first) fraction = max_first;
    return fraction;
}

void ScrollbarState::release(bool pointer_inside) {
    dragging_ = false;
    // When released inside, the pointer still hovers, so the tone stays at hover.
    if (!pointer_inside) tone_ = ThumbTone::Rest;
}

ModernScrollbar::ModernScrollbar(QWidget* parent, ScrollbarOptions options)
    : QWidget(parent), options_(std::move(options)) {
    // A negative width means the default.
    if (options_.width < 0) options_.width = s(14);
    setFixedWidth(options_.width);
    setFocusPolicy(Qt::NoFocus);
    // paintEvent fills the whole rect with bg, so Qt does not need to clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ModernScrollbar::set(double first, double last) {
    state_.set(first, last);
    draw_thumb();
}

void ModernScrollbar::draw_thumb() {
    // Resetting the tone first means a new view part or a resize clears a hover that enter had
    // set.
    state_.redraw();
    thumb_ = thumb_geometry(state_.first(), state_.last(), height(), width(), s(4), s(30));
    update();
}

void ModernScrollbar::set_command(std::function<void(double)> command) {
    options_.command = std::move(command);
}

QColor ModernScrollbar::thumb_paint_color() const {
    return state_.tone() == ThumbTone::Hover ? options_.thumb_hover_color : options_.thumb_color;
}

void ModernScrollbar::send(std::optional<double> fraction) {
    // Nothing is sent when the state returns no fraction or when no command is set.
    if (fraction && options_.command) options_.command(*fraction);
}

void ModernScrollbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), options_.bg);
    // Without a thumb (the bar has no height or the whole content is visible), only the background
    // shows.
    if (!thumb_) return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(thumb_paint_color());
    pen.setWidth(thumb_->line_width);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLine(QPointF(thumb_->x, thumb_->y1), QPointF(thumb_->x, thumb_->y2));
}

void ModernScrollbar::resizeEvent(QResizeEvent*) {
    draw_thumb();
}

void ModernScrollbar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPointF at = event->position();
    const bool on_thumb = thumb_ && thumb_hit(*thumb_, at.x(), at.y());
    // A press on the thumb starts a drag and sends nothing; a press elsewhere sends a jump that
    // centres the view on the point.
    send(state_.press(at.y(), height(), on_thumb));
    update();
}

void ModernScrollbar::mouseMoveEvent(QMouseEvent* event) {
    // The press grabbed the pointer, so the drag goes on outside the bar.
    if (!(event->buttons() & Qt::LeftButton)) return;
    send(state_.drag(event->position().y(), height()));
}

void ModernScrollbar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPointF at = event->position();
    // The pointer's position at release decides whether the hover tone stays.
    state_.release(point_in_bar(at.x(), at.y(), width(), height()));
    update();
}

void ModernScrollbar::enterEvent(QEnterEvent*) {
    state_.enter();
    update();
}

void ModernScrollbar::leaveEvent(QEvent*) {
    state_.leave();
    update();
}

} // namespace cellora
