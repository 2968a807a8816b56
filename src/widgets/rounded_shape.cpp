#include "widgets/rounded_shape.h"

#include <QPainter>
#include <QPen>

namespace cellora {

QPainterPath rounded_rect_path(double x1, double y1, double x2, double y2, double radius) {
    // The shape is the closed quadratic B-spline over the rectangle's corners
    // with each point at distance r from a corner doubled; doubling a point
    // turns the spline straight between the half-way points, so only the
    // corners bend. Written out, that spline is these eight pieces.
    const double h = radius / 2.0;
    QPainterPath path;
    path.moveTo(x1 + h, y1);
    path.lineTo(x2 - h, y1);
    path.quadTo(x2, y1, x2, y1 + h);
    path.lineTo(x2, y2 - h);
    path.quadTo(x2, y2, x2 - h, y2);
    path.lineTo(x1 + h, y2);
    path.quadTo(x1, y2, x1, y2 - h);
    path.lineTo(x1, y1 + h);
    path.quadTo(x1, y1, x1 + h, y1);
    path.closeSubpath();
    return path;
}

void draw_rounded_rect(QPainter& painter, double x1, double y1, double x2, double y2, double radius,
                       const QColor& fill, const QColor& outline) {
    const QPainterPath path = rounded_rect_path(x1, y1, x2, y2, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(path, fill);
    if (outline.isValid()) {
        // A 1-pixel line centred on a whole coordinate would smear over two
        // pixel rows at half strength; half a pixel down and right puts it
        // on the row and column that the coordinate names.
        painter.translate(0.5, 0.5);
        QPen pen(outline);
        pen.setWidthF(1.0);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.restore();
}

} // namespace cellora
