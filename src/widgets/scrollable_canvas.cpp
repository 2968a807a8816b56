/*
 * Scrolls a single inner widget vertically by placing it at a negative y inside a clipping canvas,
 * and routes the mouse wheel through one application-wide event filter. The free functions hold
 * the arithmetic: clamped offsets, the visible fractions sent to the scrollbar, and wheel notches
 * turned into units of a tenth of the view. ScrollableCanvas remeasures on canvas resizes and
 * inner layout requests, and claims the shared wheel slot while the pointer is in its wheel area.
 */
#include "widgets/scrollable_canvas.h"

#include "widgets/fill_background.h"

#include "widgets/modern_scrollbar.h"
#include "widgets/ui_scale.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace cellora {

namespace {

// Angle delta of one standard wheel notch, in eighths of a degree.
constexpr int NOTCH = 120;

// Holds the slot; an application event filter, so that the wheel reaches it
// wherever the pointer is.
class WheelSlot : public QObject {
public:
    using QObject::QObject;

    // Empty when no canvas holds the slot; owner records who installed it so a dying owner clears
    // only its own handler.
    std::function<void(int)> handler;
    QPointer<const QObject> owner;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel || !handler) return QObject::eventFilter(watched, event);
        // A copy: the handler may clear the slot while it runs.
        const auto run = handler;
        // Only the vertical component reaches the handler, yet the whole event is consumed.
        run(static_cast<QWheelEvent*>(event)->angleDelta().y());
        // Taken once here, the event does not also reach the widget below
        // the pointer (or, through propagation, this filter a second time).
        return true;
    }
};

WheelSlot* wheel_slot() {
    // Created lazily as a child of the application, so it goes with it; the QPointer then reads
    // null and a later call builds a new one while an application exists.
    static QPointer<WheelSlot> slot;
    if (slot.isNull() && qApp != nullptr) {
        slot = new WheelSlot(qApp);
        qApp->installEventFilter(slot);
    }
    return slot.data();
}

} // namespace

int wheel_units(int delta) {
    // Example: +120 gives -1, -240 gives 2, and +60 gives 0 since integer division truncates.
    return -delta / NOTCH;
}

ViewFractions view_fractions(int offset, int view_height, int content_height) {
    if (content_height <= 0 || content_height <= view_height) return {0.0, 1.0};
    const double first = static_cast<double>(offset) / content_height;
    // Example: offset 100, view 200, content 1000 gives (0.1, 0.3); last is capped at 1.
    const double last = static_cast<double>(offset + view_height) / content_height;
    return {first, std::min(1.0, last)};
}

int clamp_offset(double offset, int view_height, int content_height) {
    const int max_offset = std::max(0, content_height - view_height);
    // Example: view 200, content 1000 allows 0 to 800, so 812.6 rounds to 813 and clamps to 800.
    return std::clamp(static_cast<int>(std::lround(offset)), 0, max_offset);
}

int offset_for_fraction(double fraction, int view_height, int content_height) {
    // The fraction is of the whole content, as in view_fractions, so 0.1 of 1000 maps back to
    // offset 100.
    return clamp_offset(fraction * content_height, view_height, content_height);
}

int scroll_unit_pixels(int view_height) {
    // Example: a 250-pixel view scrolls 25 pixels a unit; a view under 20 pixels still moves 1.
    return std::max(1, view_height / 10);
}

void install_wheel_handler(const QObject* owner, std::function<void(int)> handler) {
    if (WheelSlot* slot = wheel_slot()) {
        slot->handler = std::move(handler);
        slot->owner = owner;
    }
}

void remove_wheel_handler() {
    if (WheelSlot* slot = wheel_slot()) {
        slot->handler = nullptr;
        slot->owner = nullptr;
    }
}

void remove_wheel_handler_of(const QObject* owner) {
    WheelSlot* slot = wheel_slot();
    if (slot != nullptr && slot->owner == owner) remove_wheel_handler();
}

bool has_wheel_handler() {
    const WheelSlot* slot = wheel_slot();
    return slot != nullptr && static_cast<bool>(slot->handler);
}

ScrollableCanvas::ScrollableCanvas(QWidget* parent, ScrollableCanvasOptions options)
    : QWidget(parent), options_(options) {
    fill_background(this, palette::PAGE);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    canvas_ = new QWidget(this);
    fill_background(canvas_, palette::PAGE);
    canvas_->setFocusPolicy(Qt::NoFocus);
    canvas_->installEventFilter(this);
    layout->addWidget(canvas_, 1);

    inner_ = new QWidget(canvas_);
    fill_background(inner_, palette::PAGE);
    inner_->move(0, 0);
    inner_->installEventFilter(this);

    scrollbar_ = new ModernScrollbar(this, {[this](double f) { yview_moveto(f); }});
    auto* bar_column = new QVBoxLayout;
    bar_column->setContentsMargins(0, s(2), options_.scrollbar_right_margin, s(2));
    bar_column->addWidget(scrollbar_);
    layout->addLayout(bar_column);

    wheel_area_ =
        options_.wheel_area == WheelArea::WholeArea ? static_cast<QWidget*>(this) : canvas_;
    if (wheel_area_ != canvas_) wheel_area_->installEventFilter(this);
}

ScrollableCanvas::~ScrollableCanvas() {
    // Clears the slot only if this canvas still owns it, so its capturing handler is not left
    // behind.
    remove_wheel_handler_of(this);
}

ViewFractions ScrollableCanvas::view() const {
    return view_fractions(offset_, canvas_->height(), content_height_);
}

void ScrollableCanvas::yview_moveto(double fraction) {
    apply_offset(offset_for_fraction(fraction, canvas_->height(), content_height_));
}

void ScrollableCanvas::yview_scroll(int units) {
    const int view_height = canvas_->height();
    apply_offset(clamp_offset(offset_ + units * scroll_unit_pixels(view_height), view_height,
                              content_height_));
}

void ScrollableCanvas::update_scroll_region() {
    const int width = canvas_->width();
    const int wanted =
        inner_->hasHeightForWidth() ? inner_->heightForWidth(width) : inner_->sizeHint().height();
    content_height_ = std::max({0, wanted, inner_->minimumHeight()});
    // Re-clamping keeps the view inside content that may have shrunk.
    apply_offset(clamp_offset(offset_, canvas_->height(), content_height_));
}

void ScrollableCanvas::apply_offset(int offset) {
    offset_ = offset;
    // The inner widget spans the canvas width, shifted up by the offset.
    inner_->setGeometry(0, -offset_, canvas_->width(), content_height_);
    const ViewFractions fractions = view();
    scrollbar_->set(fractions.first, fractions.last);
}

bool ScrollableCanvas::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Canvas resizes change width and view height, and the inner widget's layout requests change
    // its wanted height; either remeasures.
    if ((watched == canvas_ && type == QEvent::Resize) ||
        (watched == inner_ && type == QEvent::LayoutRequest)) {
        update_scroll_region();
    }
    if (watched == wheel_area_ && type == QEvent::Enter) {
        install_wheel_handler(this, [this](int delta) { yview_scroll(wheel_units(delta)); });
    } else if (watched == wheel_area_ && type == QEvent::Leave) {
        remove_wheel_handler();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace cellora
