/*
 * Paints the health tab's capacity chart by hand with QPainter. set_chart stores the data and
 * schedules a repaint. paintEvent recomputes the plot area and the capacity axis from the current
 * size, keeps that axis for last_axis, then paints in layers: the fill under the full-capacity
 * line, the grid, the dashed design line, the full-capacity line, the axes and the key. Times map
 * to x through time_to_x over the chart's window, and capacities map to y through capacity_to_y
 * over the axis.
 */
#include "ui/health_chart_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "widgets/chart_axes.h"
#include "widgets/chart_painting.h"
#include "widgets/chart_widget.h"
#include "widgets/ui_scale.h"

namespace cellora {

namespace {

// The design line borrows the forecast's colour, width and dash, with flat caps so the dashes end
// square.
QPen design_pen(double px_per_pt) {
    QPen pen = line_pen(color_of(COLOR_FORECAST), FORECAST_LINE_WIDTH_PT, px_per_pt, Qt::FlatCap);
    pen.setDashPattern({FORECAST_DASH_ON, FORECAST_DASH_OFF});
    return pen;
}

// Linear from the axis's low end at the bottom up to its high end at the top. With low 40000, high
// 50000, bottom 300 and height 200, a value of 45000 gives 300 - 0.5 × 200 = 200. A zero or
// negative span returns the bottom instead of dividing by it.
double capacity_to_y(const PlotArea& area, const CapacityAxis& axis, double mwh) {
    const double span = axis.high - axis.low;
    if (span <= 0.0) return area.bottom;
    return area.bottom - (mwh - axis.low) / span * area.height();
}

// One pixel point per capacity point, in the given order.
QPolygonF to_pixels(const PlotArea& area, const XWindow& window, const CapacityAxis& axis,
                    const std::vector<CapacityPoint>& points) {
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const CapacityPoint& point : points)
        polygon.append(
            QPointF(time_to_x(area, window, point.time), capacity_to_y(area, axis, point.mwh)));
    return polygon;
}

// The key above the plot's right end: a short piece of each line and its name.
void paint_key(QPainter& painter, const PlotArea& area, double px_per_pt) {
    const QFont font = chart_font(TICK_LABEL_PT, px_per_pt);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    const double sample = 16.0 * px_per_pt;
    const double gap = 4.0 * px_per_pt;
    // Halfway up the margin above the plot.
    const double y = area.top / 2.0;
    const QString design = QString::fromUtf8(DESIGN_CAPACITY_KEY);
    const QString full = QString::fromUtf8(FULL_CAPACITY_KEY);
    // Entries go from right to left. Each text ends at `right`, and its sample line sits a gap
    // before it. Then `right` moves left by the text, the sample and five gaps, so the design key
    // ends up rightmost.
    double right = area.right;
    const auto entry = [&](const QString& text, const QPen& pen) {
        const double w = metrics.horizontalAdvance(text);
        painter.setPen(color_of(COLOR_AXIS));
        painter.drawText(QRectF(right - w, y - metrics.height() / 2.0, w, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
        painter.setPen(pen);
        painter.drawLine(QPointF(right - w - gap - sample, y), QPointF(right - w - gap, y));
        right -= w + 2 * gap + sample + 3 * gap;
    };
    entry(design, design_pen(px_per_pt));
    entry(full, line_pen(color_of(COLOR_DISCHARGE), HISTORY_LINE_WIDTH_PT, px_per_pt, Qt::FlatCap));
}

} // namespace

// paintEvent fills the whole rectangle, so Qt need not clear it first.
HealthChartView::HealthChartView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The figure's size in inches at its DPI, times the UI scale.
QSize HealthChartView::sizeHint() const {
    const double px_per_inch = FIGURE_DPI * ui_scale_factor();
    return QSize(static_cast<int>(FIGURE_WIDTH_INCHES * px_per_inch),
                 static_cast<int>(FIGURE_HEIGHT_INCHES * px_per_inch));
}

// Clearing also drops the last axis, so last_axis is empty while the view is.
void HealthChartView::set_chart(std::optional<HealthChart> chart) {
    chart_ = std::move(chart);
    if (!chart_) axis_.reset();
    update();
}

void HealthChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), color_of(COLOR_BG));
    painter.setRenderHint(QPainter::Antialiasing);
    if (!chart_) {
        painter.setFont(FontConfig::font(FontConfig::SIZE_S));
        painter.setPen(QColor(QString::fromLatin1(HEALTH_CHART_EMPTY_COLOR)));
        painter.drawText(rect(), Qt::AlignCenter, QString::fromUtf8(HEALTH_CHART_EMPTY_TEXT));
        return;
    }
    const HealthChart& chart = *chart_;
    const double px_per_pt = pixels_per_point(ui_scale_factor());
    const PlotArea area = plot_area(width(), height(), true);
    // The number of axis steps depends on the plot's height in points, so the tick labels keep
    // their spacing at any size.
    const CapacityAxis axis =
        capacity_axis(chart.full, chart.design,
                      capacity_steps_for_height(area.height() / px_per_pt, TICK_LABEL_PT));
    axis_ = axis;
    const QRectF clip(QPointF(area.left, area.top), QPointF(area.right, area.bottom));
    const QPolygonF full = to_pixels(area, chart.window, axis, chart.full);

    // The area lowest, the grid over it, the lines on top.
    painter.save();
    painter.setClipRect(clip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_of(COLOR_FILL, FILL_OPACITY));
    // Closes the line down to the plot's bottom at its first and last x, giving the area to fill.
    QPolygonF under = full;
    under.append(QPointF(full.back().x(), area.bottom));
    under.append(QPointF(full.front().x(), area.bottom));
    painter.drawPolygon(under);
    painter.restore();

    // Each tick carries its y and its formatted label, for both the grid and the axis.
    std::vector<ValueTick> values;
    for (double tick : axis.ticks)
        values.push_back(
            {capacity_to_y(area, axis, tick), QString::fromStdString(format_tick_value(tick))});
    paint_grid(painter, area, px_per_pt, values, &chart.window);

    painter.save();
    painter.setClipRect(clip);
    painter.setBrush(Qt::NoBrush);
    // The design line is drawn only when it has at least two points.
    if (chart.design.size() >= 2) {
        painter.setPen(design_pen(px_per_pt));
        painter.drawPolyline(to_pixels(area, chart.window, axis, chart.design));
    }
    stroke_line(painter, full,
                line_pen(color_of(COLOR_DISCHARGE), HISTORY_LINE_WIDTH_PT, px_per_pt, Qt::RoundCap),
                area.height());
    painter.restore();

    // Axes and key come last and outside the clip, so they lie over everything and may use the
    // margins.
    paint_axes(painter, area, px_per_pt, values, &chart.window, true,
               QString::fromUtf8(CAPACITY_AXIS_LABEL));
    paint_key(painter, area, px_per_pt);
}

} // namespace cellora
