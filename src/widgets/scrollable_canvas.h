// A vertically scrolled area with a ModernScrollbar at its right: one inner
// frame that always spans the visible width and scrolls only vertically, and
// mouse-wheel scrolling while the pointer is inside.
#pragma once

#include <QObject>
#include <QWidget>

#include <functional>

namespace cellora {

class ModernScrollbar;

// Scroll units for a wheel rotation (120 per notch, positive away from the
// user): one notch away scrolls one unit up (−1). Truncated toward zero, so
// less than a notch scrolls nothing and nothing is carried over.
int wheel_units(int delta);

// The visible part of the content as fractions of its height; content that
// fits shows whole (0, 1).
struct ViewFractions {
    double first = 0.0;
    double last = 1.0;
};
ViewFractions view_fractions(int offset, int view_height, int content_height);

// The view stays inside its content: an offset above the top shows the top,
// one past the end the bottom, and content shorter than the view stays at 0.
int clamp_offset(double offset, int view_height, int content_height);
int offset_for_fraction(double fraction, int view_height, int content_height);

// One scroll unit: a tenth of the visible height, at least one pixel.
int scroll_unit_pixels(int view_height);

// The one application-wide wheel slot. Installing replaces whatever handler
// is there; remove_wheel_handler clears it whoever installed it. While a
// handler is installed it takes every wheel event of the application.
void install_wheel_handler(const QObject* owner, std::function<void(int delta)> handler);
void remove_wheel_handler();
// Clears the slot only if `owner` installed the handler in it; for owners
// that go away while the pointer is still inside them.
void remove_wheel_handler_of(const QObject* owner);
bool has_wheel_handler();

// Which part of the scrolled area turns wheel scrolling on while the pointer
// is inside it.
enum class WheelArea { WholeArea, CanvasOnly };

struct ScrollableCanvasOptions {
    int scrollbar_right_margin = 0;
    WheelArea wheel_area = WheelArea::WholeArea;
};

class ScrollableCanvas : public QWidget {
    Q_OBJECT

public:
    explicit ScrollableCanvas(QWidget* parent = nullptr, ScrollableCanvasOptions options = {});
    ~ScrollableCanvas() override;

    // Content goes here; give it a layout. Its height is the height that its
    // layout asks for at the visible width.
    QWidget* inner() const { return inner_; }
    QWidget* canvas() const { return canvas_; }
    ModernScrollbar* scrollbar() const { return scrollbar_; }

    void yview_moveto(double fraction);
    void yview_scroll(int units);
    int y_offset() const { return offset_; }
    int content_height() const { return content_height_; }
    ViewFractions view() const;

    // Measures the inner frame again; runs by itself whenever the inner
    // frame's layout or the canvas's size changes.
    void update_scroll_region();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply_offset(int offset);

    ScrollableCanvasOptions options_;
    QWidget* canvas_ = nullptr;
    QWidget* inner_ = nullptr;
    ModernScrollbar* scrollbar_ = nullptr;
    QWidget* wheel_area_ = nullptr;
    int offset_ = 0;
    int content_height_ = 0;
};

} // namespace cellora
