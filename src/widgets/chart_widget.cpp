#include "widgets/chart_widget.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "widgets/ui_scale.h"

namespace cellora {

namespace {

QColor color_of(std::string_view name, double opacity = 1.0) {
    QColor color(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QString text_of(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QFont chart_font(double points, double px_per_pt) {
    QFont font(text_of(CHART_FAMILY));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * px_per_pt))));
    return font;
}

QPen line_pen(const QColor& color, double width_pt, double px_per_pt, Qt::PenCapStyle cap) {
    QPen pen(color, width_pt * px_per_pt);
    pen.setCapStyle(cap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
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
    if (points.size() < 3 || plot_height <= 0.0) return false;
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
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    for (qsizetype i = 1; i < points.size(); ++i) painter.drawLine(points[i - 1], points[i]);
    if (end_cap == Qt::RoundCap) return;
    pen.setCapStyle(end_cap);
    painter.setPen(pen);
    painter.drawLine(points[0], points[1]);
    painter.drawLine(points[points.size() - 2], points[points.size() - 1]);
}

void ChartLayer::paint(QPainter& painter, QSize size, std::vector<Shape> shapes, double opacity,
                       const std::function<void(QPainter&, const std::vector<Shape>&)>& draw) {
    if (shapes.empty()) {
        clear();
        return;
    }
    if (!same_as(size, shapes)) {
        if (image_.size() != size) image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image_.fill(Qt::transparent);
        QPainter layer(&image_);
        layer.setRenderHint(QPainter::Antialiasing);
        draw(layer, shapes);
        shapes_ = std::move(shapes);
        ++redraws_;
    }
    painter.save();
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
        const std::size_t n = std::min(chunk.times.size(), chunk.percents.size());
        run.reserve(n);
        for (std::size_t i = 0; i < n; ++i) run.push_back({chunk.times[i], chunk.percents[i]});
        add_finite_runs(piece_fills_, run);
    }
    window_ = window;
    slanted_ = true;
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
    painter.fillRect(rect(), color_of(COLOR_BG));
    painter.setRenderHint(QPainter::Antialiasing);
    const double px_per_pt = pixels_per_point(ui_scale_factor());
    const PlotArea area = plot_area(width(), height(), slanted_);
    const QRectF clip(QPointF(area.left, area.top), QPointF(area.right, area.bottom));

    // Areas lowest, the grid over them, the lines on top.
    const QSize size = this->size();
    std::vector<ChartLayer::Shape> fills;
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
                              polygon.append(QPointF(polygon.back().x(), baseline));
                              polygon.append(QPointF(polygon.front().x(), baseline));
                              layer.setBrush(shape.color);
                              layer.drawPolygon(polygon);
                          }
                      });
    painter.save();
    painter.setClipRect(clip);
    painter.setPen(Qt::NoPen);
    for (const Run& run : forecast_runs_)
        _paint_fill(painter, area, run, color_of(COLOR_FORECAST, FILL_OPACITY));
    painter.restore();

    _paint_grid(painter, area, px_per_pt);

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
    dashed.setDashPattern({FORECAST_DASH_ON, FORECAST_DASH_OFF});
    painter.setPen(dashed);
    for (const Run& run : forecast_runs_) _paint_run(painter, area, run);
    painter.restore();

    _paint_frame_and_labels(painter, area, px_per_pt);
}

void ChartWidget::_paint_fill(QPainter& painter, const PlotArea& area, const Run& run,
                              const QColor& color) const {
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
    if (!window_) return polyline;
    polyline.reserve(static_cast<qsizetype>(run.size()));
    for (const ChartPoint& point : run) {
        polyline.append(
            QPointF(time_to_x(area, *window_, point.time), percent_to_y(area, point.percent)));
    }
    return polyline;
}

int ChartWidget::data_redraws() const {
    return fill_layer_.redraws() + piece_layer_.redraws() + history_layer_.redraws();
}

void ChartWidget::_paint_grid(QPainter& painter, const PlotArea& area, double px_per_pt) const {
    QPen pen(color_of(COLOR_GRID, GRID_OPACITY), GRID_WIDTH_PT * px_per_pt);
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern({GRID_DASH_ON, GRID_DASH_OFF});
    painter.setPen(pen);
    for (double percent : percent_ticks(area.height(), px_per_pt)) {
        const double y = percent_to_y(area, percent);
        painter.drawLine(QPointF(area.left, y), QPointF(area.right, y));
    }
    if (!window_) return;
    for (LocalTime tick : time_ticks(*window_)) {
        const double x = time_to_x(area, *window_, tick);
        painter.drawLine(QPointF(x, area.top), QPointF(x, area.bottom));
    }
}

std::vector<ChartWidget::TimeLabel> ChartWidget::_time_labels(const PlotArea& area,
                                                              double px_per_pt) const {
    std::vector<TimeLabel> out;
    if (!window_) return out;
    const QFontMetricsF metrics(chart_font(TICK_LABEL_PT, px_per_pt));
    const double label_gap = (TICK_LENGTH_PT + TICK_PAD_PT) * px_per_pt;
    const std::vector<LocalTime> ticks = time_ticks(*window_);
    const std::vector<std::string> labels =
        time_tick_labels(ticks, window_->left, window_->right, window_->tick_step);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        TimeLabel label{QString::fromStdString(labels[i]), {}, 0.0, metrics.height()};
        label.width = metrics.horizontalAdvance(label.text);
        const double x = time_to_x(area, *window_, ticks[i]);
        label.centre =
            time_label_center(x, area.bottom + label_gap, label.width, label.height, slanted_);
        // A long first label on a narrow figure moves right rather than
        // lose its first characters.
        const Box box = time_label_box(label.centre, label.width, label.height, slanted_);
        if (box.left < 0.0) label.centre.x -= box.left;
        out.push_back(std::move(label));
    }
    return out;
}

std::vector<Box> ChartWidget::time_label_boxes() const {
    const PlotArea area = plot_area(width(), height(), slanted_);
    std::vector<Box> boxes;
    for (const TimeLabel& label : _time_labels(area, pixels_per_point(ui_scale_factor())))
        boxes.push_back(time_label_box(label.centre, label.width, label.height, slanted_));
    return boxes;
}

void ChartWidget::_paint_frame_and_labels(QPainter& painter, const PlotArea& area,
                                          double px_per_pt) const {
    const QColor axis = color_of(COLOR_AXIS);
    QPen pen(axis, FRAME_WIDTH_PT * px_per_pt);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    // Only the left and bottom frame lines: the chart stays open at the top
    // and the right.
    painter.drawLine(QPointF(area.left, area.top), QPointF(area.left, area.bottom));
    painter.drawLine(QPointF(area.left, area.bottom), QPointF(area.right, area.bottom));

    const double tick_length = TICK_LENGTH_PT * px_per_pt;
    const double label_gap = (TICK_LENGTH_PT + TICK_PAD_PT) * px_per_pt;
    const QFont tick_font = chart_font(TICK_LABEL_PT, px_per_pt);
    const QFontMetricsF tick_metrics(tick_font);
    painter.setFont(tick_font);

    double widest = 0.0;
    for (double percent : percent_ticks(area.height(), px_per_pt)) {
        const double y = percent_to_y(area, percent);
        painter.drawLine(QPointF(area.left - tick_length, y), QPointF(area.left, y));
        const QString text = QString::fromStdString(format_tick_value(percent));
        const double w = tick_metrics.horizontalAdvance(text);
        widest = std::max(widest, w);
        const QRectF box(area.left - label_gap - w, y - tick_metrics.height() / 2.0, w,
                         tick_metrics.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
    }

    if (window_) {
        for (LocalTime tick : time_ticks(*window_)) {
            const double x = time_to_x(area, *window_, tick);
            painter.drawLine(QPointF(x, area.bottom), QPointF(x, area.bottom + tick_length));
        }
        for (const TimeLabel& label : _time_labels(area, px_per_pt)) {
            painter.save();
            painter.translate(label.centre.x, label.centre.y);
            if (slanted_) painter.rotate(-SLANT_DEGREES);
            painter.drawText(
                QRectF(-label.width / 2.0, -label.height / 2.0, label.width, label.height),
                Qt::AlignCenter, label.text);
            painter.restore();
        }
    }

    const QFont label_font = chart_font(AXIS_LABEL_PT, px_per_pt);
    const QFontMetricsF label_metrics(label_font);
    const QString label = text_of(Y_LABEL);
    const double w = label_metrics.horizontalAdvance(label);
    const double h = label_metrics.height();
    painter.setFont(label_font);
    painter.save();
    painter.translate(y_label_center_x(area, widest, h, px_per_pt), (area.top + area.bottom) / 2.0);
    painter.rotate(-90.0);
    painter.drawText(QRectF(-w / 2.0, -h / 2.0, w, h), Qt::AlignCenter, label);
    painter.restore();
}

} // namespace cellora
