// The smoothed rounded rectangle of every card, button, badge and sheet.
#pragma once

#include <QColor>
#include <QPainterPath>

class QPainter;

namespace cellora {

// The outline for the bounding rectangle (x1, y1)–(x2, y2) and `radius`:
// straight along each side between the points r/2 from its corners, and one
// quadratic arc per corner from r/2 before it to r/2 after it, with the
// corner as control point. It starts at (x1 + r/2, y1) and runs clockwise.
// The visible rounding therefore reaches only r/2 into each side. The radius
// is not clamped: callers keep 2 × radius within the width and the height.
QPainterPath rounded_rect_path(double x1, double y1, double x2, double y2, double radius);

// Fills the outline with `fill` and, when `outline` is a valid colour, follows
// it with a 1-pixel line of that colour; an invalid QColor means no border.
void draw_rounded_rect(QPainter& painter, double x1, double y1, double x2, double y2, double radius,
                       const QColor& fill, const QColor& outline = QColor());

} // namespace cellora
