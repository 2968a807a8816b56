#pragma once
// The painting both kinds of chart share (the charge charts and the health
// chart): their colours, fonts and pens, the grid, and the frame with its
// ticks and labels. Where things stand is decided in chart_axes.h; this only
// draws it.
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QString>

#include <span>
#include <string_view>
#include <vector>

#include "analysis/chart_geometry.h"
#include "widgets/chart_axes.h"

namespace cellora {

QColor color_of(std::string_view name, double opacity = 1.0);
QFont chart_font(double points, double px_per_pt);
// A pen `width_pt` wide with round joins.
QPen line_pen(const QColor& color, double width_pt, double px_per_pt, Qt::PenCapStyle cap);

// A tick of the value axis: where it stands and what it reads.
struct ValueTick {
    double y = 0.0;
    QString text;
};

struct TimeLabel {
    QString text;
    Point centre;
    double width = 0.0;
    double height = 0.0;
};
// The labels of the time ticks over `window`, where they are painted.
std::vector<TimeLabel> time_labels(const PlotArea& area, const XWindow& window, double px_per_pt,
                                   bool slanted);

// The dashed grid at the value ticks and, with a window, at the time ticks.
void paint_grid(QPainter& painter, const PlotArea& area, double px_per_pt,
                std::span<const ValueTick> values, const XWindow* window);

// The left and bottom frame lines (the chart stays open at the top and the
// right), the ticks with their labels, and `title` turned along the value
// axis, left of its widest label.
void paint_axes(QPainter& painter, const PlotArea& area, double px_per_pt,
                std::span<const ValueTick> values, const XWindow* window, bool slanted,
                const QString& title);

} // namespace cellora
