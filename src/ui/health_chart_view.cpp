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
#include "widgets/chart_widget.h"
#include "widgets/ui_scale.h"

namespace cellora {

namespace {

QColor color_of(std::string_view name, double opacity = 1.0) {
    QColor color(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QFont chart_font(double points, double px_per_pt) {
    QFont font(QString::fromUtf8(CHART_FAMILY.data(), static_cast<qsizetype>(CHART_FAMILY.size())));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * px_per_pt))));
    return font;
}

QPen line_pen(const QColor& color, double width_pt, double px_per_pt, Qt::PenCapStyle cap) {
    QPen pen(color, width_pt * px_per_pt);
    pen.setCapStyle(cap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QPen design_pen(double px_per_pt) {
    QPen pen = line_pen(color_of(COLOR_FORECAST), FORECAST_LINE_WIDTH_PT, px_per_pt, Qt::FlatCap);
    pen.setDashPattern({FORECAST_DASH_ON, FORECAST_DASH_OFF});
    return pen;
}

double capacity_to_y(const PlotArea& area, const CapacityAxis& axis, double mwh) {
    const double span = axis.high - axis.low;
    if (span <= 0.0) return area.bottom;
    return area.bottom - (mwh - axis.low) / span * area.height();
}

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
    const double y = area.top / 2.0;
    const QString design = QString::fromUtf8(DESIGN_CAPACITY_KEY);
    const QString full = QString::fromUtf8(FULL_CAPACITY_KEY);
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

HealthChartView::HealthChartView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize HealthChartView::sizeHint() const {
    const double px_per_inch = FIGURE_DPI * ui_scale_factor();
    return QSize(static_cast<int>(FIGURE_WIDTH_INCHES * px_per_inch),
                 static_cast<int>(FIGURE_HEIGHT_INCHES * px_per_inch));
}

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
    QPolygonF under = full;
    under.append(QPointF(full.back().x(), area.bottom));
    under.append(QPointF(full.front().x(), area.bottom));
    painter.drawPolygon(under);
    painter.restore();

    QPen grid(color_of(COLOR_GRID, GRID_OPACITY), GRID_WIDTH_PT * px_per_pt);
    grid.setCapStyle(Qt::FlatCap);
    grid.setDashPattern({GRID_DASH_ON, GRID_DASH_OFF});
    painter.setPen(grid);
    for (double tick : axis.ticks) {
        const double y = capacity_to_y(area, axis, tick);
        painter.drawLine(QPointF(area.left, y), QPointF(area.right, y));
    }
    const std::vector<LocalTime> ticks = time_ticks(chart.window);
    for (LocalTime tick : ticks) {
        const double x = time_to_x(area, chart.window, tick);
        painter.drawLine(QPointF(x, area.top), QPointF(x, area.bottom));
    }

    painter.save();
    painter.setClipRect(clip);
    painter.setBrush(Qt::NoBrush);
    if (chart.design.size() >= 2) {
        painter.setPen(design_pen(px_per_pt));
        painter.drawPolyline(to_pixels(area, chart.window, axis, chart.design));
    }
    stroke_line(painter, full,
                line_pen(color_of(COLOR_DISCHARGE), HISTORY_LINE_WIDTH_PT, px_per_pt, Qt::RoundCap),
                area.height());
    painter.restore();

    const QColor axis_color = color_of(COLOR_AXIS);
    QPen frame(axis_color, FRAME_WIDTH_PT * px_per_pt);
    frame.setCapStyle(Qt::SquareCap);
    painter.setPen(frame);
    painter.drawLine(QPointF(area.left, area.top), QPointF(area.left, area.bottom));
    painter.drawLine(QPointF(area.left, area.bottom), QPointF(area.right, area.bottom));

    const double tick_length = TICK_LENGTH_PT * px_per_pt;
    const double label_gap = (TICK_LENGTH_PT + TICK_PAD_PT) * px_per_pt;
    const QFont tick_font = chart_font(TICK_LABEL_PT, px_per_pt);
    const QFontMetricsF metrics(tick_font);
    painter.setFont(tick_font);
    double widest = 0.0;
    for (double tick : axis.ticks) {
        const double y = capacity_to_y(area, axis, tick);
        painter.drawLine(QPointF(area.left - tick_length, y), QPointF(area.left, y));
        const QString text = QString::fromStdString(format_tick_value(tick));
        const double w = metrics.horizontalAdvance(text);
        widest = std::max(widest, w);
        painter.drawText(
            QRectF(area.left - label_gap - w, y - metrics.height() / 2.0, w, metrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, text);
    }
    const std::vector<std::string> labels =
        time_tick_labels(ticks, chart.window.left, chart.window.right, chart.window.tick_step);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const double x = time_to_x(area, chart.window, ticks[i]);
        painter.drawLine(QPointF(x, area.bottom), QPointF(x, area.bottom + tick_length));
        const QString text = QString::fromStdString(labels[i]);
        const double w = metrics.horizontalAdvance(text);
        const double h = metrics.height();
        const Point centre = time_label_center(x, area.bottom + label_gap, w, h, true);
        painter.save();
        painter.translate(centre.x, centre.y);
        painter.rotate(-SLANT_DEGREES);
        painter.drawText(QRectF(-w / 2.0, -h / 2.0, w, h), Qt::AlignCenter, text);
        painter.restore();
    }

    const QFont label_font = chart_font(AXIS_LABEL_PT, px_per_pt);
    const QFontMetricsF label_metrics(label_font);
    const QString label = QString::fromUtf8(CAPACITY_AXIS_LABEL);
    const double w = label_metrics.horizontalAdvance(label);
    const double h = label_metrics.height();
    painter.setFont(label_font);
    painter.save();
    painter.translate(y_label_center_x(area, widest, h, px_per_pt), (area.top + area.bottom) / 2.0);
    painter.rotate(-90.0);
    painter.drawText(QRectF(-w / 2.0, -h / 2.0, w, h), Qt::AlignCenter, label);
    painter.restore();

    paint_key(painter, area, px_per_pt);
}

} // namespace cellora
