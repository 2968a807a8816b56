/*
 * Paints the parts shared by the charts from positions chart_axes computes. Pens and fonts are
 * sized in points and scaled by px_per_pt; paint_grid draws under the data and paint_axes on top,
 * both taking the same value ticks and optional time window, and time_labels gives paint_axes and
 * other callers the same label placement.
 */
#include "widgets/chart_painting.h"

#include <QFontMetricsF>
#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/local_time.h"
#include "widgets/ui_scale.h"

namespace cellora {

QColor color_of(std::string_view name, double opacity) {
    QColor color(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QFont chart_font(double points, double px_per_pt) {
    QFont font(QString::fromUtf8(CHART_FAMILY.data(), static_cast<qsizetype>(CHART_FAMILY.size())));
    // Rounded to whole pixels and at least 1, so a tiny scale still gives a usable font: 8 pt at
    // 1.39 px/pt is 11 px.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * px_per_pt))));
    return font;
}

QPen line_pen(const QColor& color, double width_pt, double px_per_pt, Qt::PenCapStyle cap) {
    QPen pen(color, width_pt * px_per_pt);
    pen.setCapStyle(cap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

std::vector<TimeLabel> time_labels(const PlotArea& area, const XWindow& window, double px_per_pt,
                                   bool slanted) {
    const QFontMetricsF metrics(chart_font(TICK_LABEL_PT, px_per_pt));
    // Labels start below the tick mark plus its padding.
    const double label_gap = (TICK_LENGTH_PT + TICK_PAD_PT) * px_per_pt;
    const std::vector<LocalTime> ticks = time_ticks(window);
    const std::vector<std::string> texts =
        time_tick_labels(ticks, window.left, window.right, window.tick_step);
    std::vector<TimeLabel> out;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        TimeLabel label{QString::fromStdString(texts[i]), {}, 0.0, metrics.height()};
        label.width = metrics.horizontalAdvance(label.text);
        const double x = time_to_x(area, window, ticks[i]);
        label.centre =
            time_label_center(x, area.bottom + label_gap, label.width, label.height, slanted);
        // A long first label on a narrow figure moves right rather than
        // lose its first characters.
        const Box box = time_label_box(label.centre, label.width, label.height, slanted);
        // Shifts the label right by exactly its overhang so its box starts at x = 0; only the left
        // edge is checked.
        if (box.left < 0.0) label.centre.x -= box.left;
        out.push_back(std::move(label));
    }
    return out;
}

void paint_grid(QPainter& painter, const PlotArea& area, double px_per_pt,
                std::span<const ValueTick> values, const XWindow* window) {
    QPen pen(color_of(COLOR_GRID, GRID_OPACITY), GRID_WIDTH_PT * px_per_pt);
    pen.setCapStyle(Qt::FlatCap);
    // Qt reads dash lengths in multiples of the pen width, so the pattern scales with the line.
    pen.setDashPattern({GRID_DASH_ON, GRID_DASH_OFF});
    painter.setPen(pen);
    for (const ValueTick& tick : values)
        painter.drawLine(QPointF(area.left, tick.y), QPointF(area.right, tick.y));
    // Without a window only the horizontal lines are drawn.
    if (!window) return;
    for (LocalTime tick : time_ticks(*window)) {
        const double x = time_to_x(area, *window, tick);
        painter.drawLine(QPointF(x, area.top), QPointF(x, area.bottom));
    }
}

void paint_axes(QPainter& painter, const PlotArea& area, double px_per_pt,
                std::span<const ValueTick> values, const XWindow* window, bool slanted,
                const QString& title) {
    QPen pen(color_of(COLOR_AXIS), FRAME_WIDTH_PT * px_per_pt);
    // A square cap reaches half the pen width past each end, so the two frame lines close their
    // corner.
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.drawLine(QPointF(area.left, area.top), QPointF(area.left, area.bottom));
    painter.drawLine(QPointF(area.left, area.bottom), QPointF(area.right, area.bottom));

    const double tick_length = TICK_LENGTH_PT * px_per_pt;
    const double label_gap = (TICK_LENGTH_PT + TICK_PAD_PT) * px_per_pt;
    const QFont tick_font = chart_font(TICK_LABEL_PT, px_per_pt);
    const QFontMetricsF tick_metrics(tick_font);
    painter.setFont(tick_font);
    // Kept for the title, which stands left of the widest value label, so this loop must run
    // before the title is placed.
    double widest = 0.0;
    for (const ValueTick& tick : values) {
        painter.drawLine(QPointF(area.left - tick_length, tick.y), QPointF(area.left, tick.y));
        const double w = tick_metrics.horizontalAdvance(tick.text);
        widest = std::max(widest, w);
        // The label's box ends label_gap left of the axis and is right-aligned, so labels of any
        // width line up on their tick.
        const QRectF box(area.left - label_gap - w, tick.y - tick_metrics.height() / 2.0, w,
                         tick_metrics.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, tick.text);
    }
    if (window) {
        for (LocalTime tick : time_ticks(*window)) {
            const double x = time_to_x(area, *window, tick);
            painter.drawLine(QPointF(x, area.bottom), QPointF(x, area.bottom + tick_length));
        }
        for (const TimeLabel& label : time_labels(area, *window, px_per_pt, slanted)) {
            // Each label is drawn around the origin after moving there and, when slanted, turning;
            // negative degrees turn counterclockwise on screen. save and restore keep the
            // transform from reaching the next label.
            painter.save();
            painter.translate(label.centre.x, label.centre.y);
            if (slanted) painter.rotate(-SLANT_DEGREES);
            painter.drawText(
                QRectF(-label.width / 2.0, -label.height / 2.0, label.width, label.height),
                Qt::AlignCenter, label.text);
            painter.restore();
        }
    }

    const QFont title_font = chart_font(AXIS_LABEL_PT, px_per_pt);
    const QFontMetricsF title_metrics(title_font);
    const double w = title_metrics.horizontalAdvance(title);
    const double h = title_metrics.height();
    painter.setFont(title_font);
    painter.save();
    painter.translate(y_label_center_x(area, widest, h, px_per_pt), (area.top + area.bottom) / 2.0);
    // A quarter turn counterclockwise so the title reads upwards, centred on the plot area's
    // middle height.
    painter.rotate(-90.0);
    painter.drawText(QRectF(-w / 2.0, -h / 2.0, w, h), Qt::AlignCenter, title);
    painter.restore();
}

} // namespace cellora
