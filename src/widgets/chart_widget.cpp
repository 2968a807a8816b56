/*
 * Draws a battery chart from the lines and areas that set_history or set_forecast store in data
 * coordinates. Each paint maps them into the current plot area; the areas, the pieces and the
 * forecast history line go through ChartLayer pictures redrawn only when a shape moves by more
 * than DRIFT_PIXELS, while the forecast area and dashed curve are drawn straight onto the widget.
 * Paint order is background, areas, grid, lines, then axes, so the frame and labels sit over
 * everything. Non-finite percents are dropped before storage, breaking lines and areas there.
 */
#include "widgets/chart_widget.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "widgets/ui_scale.h"

namespace cellora {

namespace {

QString text_of(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Beyond this many crossings of the average pixel row a line counts as dense.
constexpr double DENSE_ROW_CROSSINGS = 8.0;

using Points = std::vector<ChartPoint>;

// Adds the stretches of `points` between those whose percent is not a finite
// number. A NaN corner sends the raster engine's fill and stroke into a spin
// that holds the window for minutes, so none ever reaches a painter.
void add_finite_runs(std::vector<Points>& runs, const Points& points) {
    Points run;
    for (const ChartPoint& point : points) {
        if (std::isfinite(point.percent)) {
            run.push_back(point);
        } else if (!run.empty()) {
            runs.push_back(std::move(run));
            // A moved-from vector is valid but unspecified, so the run is reset before reuse.
            // Leading or repeated NaNs add no empty runs; [1, NaN, 2, 3] gives [1] and [2, 3], and
            // a single-point run is kept for callers to skip.
            run = Points{};
        }
    }
    if (!run.empty()) runs.push_back(std::move(run));
}

bool finite(const Segment& segment) {
    return std::isfinite(segment.from.percent) && std::isfinite(segment.to.percent);
}

} // namespace

bool dense_line(const QPolygonF& points, double plot_height) {
    // Two points cannot turn back, and an area without height gives no scale.
    if (points.size() < 3 || plot_height <= 0.0) return false;
    // Total vertical distance the line travels in pixels; with a 231 px area, more than 1848 px
    // counts as dense.
    double travel = 0.0;
    for (qsizetype i = 1; i < points.size(); ++i)
        travel += std::abs(points[i].y() - points[i - 1].y());
    return travel > DENSE_ROW_CROSSINGS * plot_height;
}

void stroke_line(QPainter& painter, const QPolygonF& points, QPen pen, double plot_height) {
    if (!dense_line(points, plot_height)) {
        painter.setPen(pen);
        painter.drawPolyline(points);
        return;
    }
    const Qt::PenCapStyle end_cap = pen.capStyle();
    // Round caps at every shared point cover the same pixels that round joins would.
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    for (qsizetype i = 1; i < points.size(); ++i) painter.drawLine(points[i - 1], points[i]);
    // Dense implies at least three points, so points[1] and points[size - 2] exist; the two end
    // segments are drawn again with the pen's own cap.
    if (end_cap == Qt::RoundCap) return;
    pen.setCapStyle(end_cap);
    painter.setPen(pen);
    painter.drawLine(points[0], points[1]);
    painter.drawLine(points[points.size() - 2], points[points.size() - 1]);
}

void ChartLayer::paint(QPainter& painter, QSize size, std::vector<Shape> shapes, double opacity,
                       const std::function<void(QPainter&, const std::vector<Shape>&)>& draw) {
    // With nothing to draw the picture is dropped, so the next non-empty call redraws rather than
    // reusing old shapes.
    if (shapes.empty()) {
        clear();
        return;
    }
    if (!same_as(size, shapes)) {
        // The image is reallocated only on a size change; otherwise it is cleared and reused.
        if (image_.size() != size) image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image_.fill(Qt::transparent);
        // This painter ends with the block, before image_ is drawn below.
        QPainter layer(&image_);
        layer.setRenderHint(QPainter::Antialiasing);
        draw(layer, shapes);
        // Kept for the next comparison; same_as measures drift against the shapes last drawn, not
        // last offered, so small moves add up: 0.1 px per paint redraws on the sixth.
        shapes_ = std::move(shapes);
        ++redraws_;
    }
    painter.save();
    // Opacity is applied to the finished picture, so overlapping strokes within it do not darken.
    painter.setOpacity(opacity);
    painter.drawImage(0, 0, image_);
    painter.restore();
}

void ChartLayer::clear() {
    image_ = QImage();
    shapes_.clear();
}

bool ChartLayer::same_as(QSize size, const std::vector<Shape>& shapes) const {
    if (image_.isNull() || image_.size() != size || shapes.size() != shapes_.size()) return false;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const QPolygonF& now = shapes[i].points;
        const QPolygonF& then = shapes_[i].points;
        // Colour and point counts must match before each point is compared against DRIFT_PIXELS on
        // both axes.
        if (shapes[i].color != shapes_[i].color || now.size() != then.size()) return false;
        for (qsizetype j = 0; j < now.size(); ++j) {
            if (std::abs(now[j].x() - then[j].x()) > DRIFT_PIXELS ||
                std::abs(now[j].y() - then[j].y()) > DRIFT_PIXELS)
                return false;
        }
    }
    return true;
}

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // The whole figure is painted, background included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(sizeHint());
}

QSize ChartWidget::sizeHint() const {
    // At scale 1 this is 600 x 300; at 1.5, 900 x 450.
    const double px_per_inch = FIGURE_DPI * ui_scale_factor();
    return QSize(static_cast<int>(FIGURE_WIDTH_INCHES * px_per_inch),
                 static_cast<int>(FIGURE_HEIGHT_INCHES * px_per_inch));
}

void ChartWidget::set_history(const HistorySegments& geometry, const XWindow& window) {
    pieces_.clear();
    // Pieces that continue one another in the same colour become one
    // polyline: fewer strokes, and round joins instead of overlapping caps.
    for (std::size_t i = 0; i < geometry.segments.size(); ++i) {
        const Segment& segment = geometry.segments[i];
        if (!finite(segment)) continue;
        const QColor color =
            color_of(i < geometry.colors.size() ? geometry.colors[i] : COLOR_DISCHARGE);
        // Points are compared exactly; a piece joins the run only when it starts where the run
        // ends and shares its colour.
        if (!pieces_.empty() && pieces_.back().color == color &&
            pieces_.back().points.back() == segment.from) {
            pieces_.back().points.push_back(segment.to);
        } else {
            pieces_.push_back(ColouredRun{{segment.from, segment.to}, color});
        }
    }
    piece_fills_.clear();
    for (const FillChunk& chunk : geometry.fill_chunks) {
        Run run;
        // Times and percents are paired up to the shorter list; extra entries are dropped.
        const std::size_t n = std::min(chunk.times.size(), chunk.percents.size());
        run.reserve(n);
        for (std::size_t i = 0; i < n; ++i) run.push_back({chunk.times[i], chunk.percents[i]});
        add_finite_runs(piece_fills_, run);
    }
    window_ = window;
    // Any data switches to slanted labels, which also enlarges the bottom margin in plot_area.
    slanted_ = true;
    // update() only schedules a paintEvent.
    update();
}

void ChartWidget::set_forecast(const BrokenLine& history, std::span<const LocalTime> forecast_times,
                               std::span<const double> forecast_percents, const XWindow& window) {
    history_runs_.clear();
    Run line;
    const std::size_t n = std::min(history.times.size(), history.percents.size());
    line.reserve(n);
    for (std::size_t i = 0; i < n; ++i) line.push_back({history.times[i], history.percents[i]});
    add_finite_runs(history_runs_, line);

    forecast_runs_.clear();
    Run curve;
    const std::size_t m = std::min(forecast_times.size(), forecast_percents.size());
    curve.reserve(m);
    for (std::size_t i = 0; i < m; ++i) curve.push_back({forecast_times[i], forecast_percents[i]});
    add_finite_runs(forecast_runs_, curve);
    window_ = window;
    slanted_ = true;
    update();
}

void ChartWidget::clear() {
    pieces_.clear();
    piece_fills_.clear();
    history_runs_.clear();
    forecast_runs_.clear();
    slanted_ = true;
    update();
}

void ChartWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The whole rect is filled because the widget is marked opaque and Qt does not erase it first.
    painter.fillRect(rect(), color_of(COLOR_BG));
    painter.setRenderHint(QPainter::Antialiasing);
    const double px_per_pt = pixels_per_point(ui_scale_factor());
    const PlotArea area = plot_area(width(), height(), slanted_);
    const QRectF clip(QPointF(area.left, area.top), QPointF(area.right, area.bottom));

    // Areas lowest, the grid over them, the lines on top.
    const QSize size = this->size();
    std::vector<ChartLayer::Shape> fills;
    // Without a window no shape is built, so the layer clears; runs of one point have no area.
    for (const Run& run : piece_fills_)
        if (window_ && run.size() >= 2)
            fills.push_back({_to_pixels(area, run), color_of(COLOR_FILL)});
    fill_layer_.paint(painter, size, std::move(fills), FILL_OPACITY,
                      [&](QPainter& layer, const std::vector<ChartLayer::Shape>& shapes) {
                          layer.setClipRect(clip);
                          layer.setPen(Qt::NoPen);
                          const double baseline = percent_to_y(area, 0.0);
                          for (const ChartLayer::Shape& shape : shapes) {
                              // The piece drawn over the area hides its upper edge, so
                              // a dense area loses nothing by skipping the smoothing.
                              layer.setRenderHint(QPainter::Antialiasing,
                                                  !dense_line(shape.points, area.height()));
                              QPolygonF polygon = shape.points;
                              // Closes the area down to the 0 percent line at the last and first
                              // x.
                              polygon.append(QPointF(polygon.back().x(), baseline));
                              polygon.append(QPointF(polygon.front().x(), baseline));
                              layer.setBrush(shape.color);
                              layer.drawPolygon(polygon);
                          }
                      });
    painter.save();
    painter.setClipRect(clip);
    painter.setPen(Qt::NoPen);
    // The forecast area is drawn straight onto the widget on each paint, over the cached areas and
    // under the grid.
    for (const Run& run : forecast_runs_)
        _paint_fill(painter, area, run, color_of(COLOR_FORECAST, FILL_OPACITY));
    painter.restore();

    // Computed once and shared by the grid and the axes so lines and labels match.
    const std::vector<ValueTick> percents = _percent_ticks(area, px_per_pt);
    const XWindow* window = window_ ? &*window_ : nullptr;
    paint_grid(painter, area, px_per_pt, percents, window);

    std::vector<ChartLayer::Shape> pieces;
    for (const ColouredRun& piece : pieces_)
        if (window_ && piece.points.size() >= 2)
            pieces.push_back({_to_pixels(area, piece.points), piece.color});
    piece_layer_.paint(painter, size, std::move(pieces), 1.0,
                       [&](QPainter& layer, const std::vector<ChartLayer::Shape>& shapes) {
                           layer.setClipRect(clip);
                           for (const ChartLayer::Shape& shape : shapes) {
                               const QPen pen =
                                   line_pen(shape.color, PIECE_WIDTH_PT, px_per_pt, Qt::RoundCap);
                               stroke_line(layer, shape.points, pen, area.height());
                           }
                       });
    // The history line of the forecast chart is see-through as a whole: drawn
    // solid in its layer, then laid on at its opacity, so that it never shows
    // darker where it crosses itself.
    std::vector<ChartLayer::Shape> history;
    for (const Run& run : history_runs_)
        if (window_ && run.size() >= 2)
            history.push_back({_to_pixels(area, run), color_of(COLOR_DISCHARGE)});
    history_layer_.paint(painter, size, std::move(history), HISTORY_LINE_OPACITY,
                         [&](QPainter& layer, const std::vector<ChartLayer::Shape>& shapes) {
                             layer.setClipRect(clip);
                             for (const ChartLayer::Shape& shape : shapes) {
                                 const QPen pen = line_pen(shape.color, HISTORY_LINE_WIDTH_PT,
                                                           px_per_pt, Qt::SquareCap);
                                 stroke_line(layer, shape.points, pen, area.height());
                             }
                         });

    painter.save();
    painter.setClipRect(clip);
    painter.setBrush(Qt::NoBrush);
    QPen dashed =
        line_pen(color_of(COLOR_FORECAST), FORECAST_LINE_WIDTH_PT, px_per_pt, Qt::FlatCap);
    // Dash lengths count in pen widths: 4 and 2 times 1.5 pt.
    dashed.setDashPattern({FORECAST_DASH_ON, FORECAST_DASH_OFF});
    painter.setPen(dashed);
    for (const Run& run : forecast_runs_) _paint_run(painter, area, run);
    painter.restore();

    // Drawn last with the clip restored, so labels outside the plot area show.
    paint_axes(painter, area, px_per_pt, percents, window, slanted_, text_of(Y_LABEL));
}

void ChartWidget::_paint_fill(QPainter& painter, const PlotArea& area, const Run& run,
                              const QColor& color) const {
    // Same closing to the 0 percent baseline as the fill layer.
    if (run.size() < 2 || !window_) return;
    QPolygonF polygon = _to_pixels(area, run);
    const double baseline = percent_to_y(area, 0.0);
    polygon.append(QPointF(polygon.back().x(), baseline));
    polygon.append(QPointF(polygon.front().x(), baseline));
    painter.setBrush(color);
    painter.drawPolygon(polygon);
}

void ChartWidget::_paint_run(QPainter& painter, const PlotArea& area, const Run& run) const {
    if (run.size() < 2 || !window_) return;
    painter.drawPolyline(_to_pixels(area, run));
}

QPolygonF ChartWidget::_to_pixels(const PlotArea& area, const Run& run) const {
    QPolygonF polyline;
    // Without a window there is no mapping, so callers get an empty polygon.
    if (!window_) return polyline;
    polyline.reserve(static_cast<qsizetype>(run.size()));
    for (const ChartPoint& point : run) {
        polyline.append(
            QPointF(time_to_x(area, *window_, point.time), percent_to_y(area, point.percent)));
    }
    return polyline;
}

int ChartWidget::data_redraws() const {
    // Sum over the three cached layers; the forecast area and curve are drawn on every paint and
    // not counted.
    return fill_layer_.redraws() + piece_layer_.redraws() + history_layer_.redraws();
}

std::vector<ValueTick> ChartWidget::_percent_ticks(const PlotArea& area, double px_per_pt) const {
    std::vector<ValueTick> ticks;
    for (double percent : percent_ticks(area.height(), px_per_pt))
        ticks.push_back(
            {percent_to_y(area, percent), QString::fromStdString(format_tick_value(percent))});
    return ticks;
}

std::vector<Box> ChartWidget::time_label_boxes() const {
    // Uses the same plot area and label placement as paintEvent, so the boxes match what is
    // painted at the current size.
    const PlotArea area = plot_area(width(), height(), slanted_);
    std::vector<Box> boxes;
    if (!window_) return boxes;
    for (const TimeLabel& label :
         time_labels(area, *window_, pixels_per_point(ui_scale_factor()), slanted_))
        boxes.push_back(time_label_box(label.centre, label.width, label.height, slanted_));
    return boxes;
}

} // namespace cellora
