// A narrow vertical scrollbar: no arrows, no visible track, only a grey
// pill-shaped thumb that darkens under the pointer and while dragged.
#pragma once

#include <QColor>

#include "core/palette.h"
#include <QWidget>

#include <functional>
#include <optional>

namespace cellora {

// Where the thumb stands in a bar of the given size. The pill covers
// [pill_top, pill_bottom]; it is painted as a line from (x, y1) to (x, y2)
// of width line_width with round caps, which covers exactly that span.
struct ThumbGeometry {
    double pill_top = 0.0;
    double pill_bottom = 0.0;
    double x = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;
    int line_width = 0;
};

// Nothing when the bar has no height or the whole content is visible. A
// thumb shorter than min_length is drawn min_length long, centred on its
// true place, then pushed down to start at 0, then up to end at height (in
// that order).
std::optional<ThumbGeometry> thumb_geometry(double first, double last, int height, int width,
                                            int pad, int min_length);

// Whether a press at (x, y) of the bar lands on the thumb; one pixel of
// tolerance around the pill, like a pointer's pick distance.
bool thumb_hit(const ThumbGeometry& thumb, double x, double y);

// The release test: inclusive on all four sides, so the pixel just past the
// right and bottom edges still counts as inside.
bool point_in_bar(double x, double y, int width, int height);

enum class ThumbTone { Rest, Hover };

// What the bar knows between events: the view's visible part, the drag, and
// the tone the thumb is painted in. Presses and drags answer with the
// fraction to send to the view as its new first line, if any.
class ScrollbarState {
public:
    void set(double first, double last);
    // A redraw (new view part, resize) paints the rest tone unless dragging,
    // even when the pointer rests on the bar.
    void redraw();
    void enter();
    void leave();
    std::optional<double> press(double y, int height, bool on_thumb);
    std::optional<double> drag(double y, int height) const;
    void release(bool pointer_inside);

    double first() const { return first_; }
    double last() const { return last_; }
    bool dragging() const { return dragging_; }
    ThumbTone tone() const { return tone_; }

private:
    bool all_visible() const { return last_ - first_ >= 1.0; }

    double first_ = 0.0;
    double last_ = 1.0;
    bool dragging_ = false;
    double start_y_ = 0.0;
    double start_first_ = 0.0;
    ThumbTone tone_ = ThumbTone::Rest;
};

struct ScrollbarOptions {
    // The view's "move to": called with the fraction that should become the
    // view's first visible line.
    std::function<void(double fraction)> command;
    int width = -1; // s(14) when left at -1
    QColor bg{palette::PAGE};
    QColor thumb_color{0xc1, 0xc1, 0xc1};
    QColor thumb_hover_color{0xa8, 0xa8, 0xa8};
};

class ModernScrollbar : public QWidget {
    Q_OBJECT

public:
    explicit ModernScrollbar(QWidget* parent = nullptr, ScrollbarOptions options = {});

    // Called by the view whenever its visible part changes.
    void set(double first, double last);
    void draw_thumb();
    void set_command(std::function<void(double fraction)> command);

    const ScrollbarState& state() const { return state_; }
    const std::optional<ThumbGeometry>& thumb() const { return thumb_; }
    QColor thumb_paint_color() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void send(std::optional<double> fraction);

    ScrollbarOptions options_;
    ScrollbarState state_;
    std::optional<ThumbGeometry> thumb_;
};

} // namespace cellora
