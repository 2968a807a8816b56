#pragma once
// One chart of the battery charge over time: a plot area with a fixed 0-105
// percent axis and a time axis, painted from the geometry that the analysis
// code computes. The history chart is fed with set_history, the forecast
// chart with set_forecast; a chart holds only what it was last given.
#include <QColor>
#include <QImage>
#include <QPen>
#include <QPolygonF>
#include <QWidget>

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "analysis/chart_geometry.h"
#include "core/local_time.h"
#include "widgets/chart_axes.h"
#include "widgets/chart_painting.h"

namespace cellora {

// Whether a line through `points` is better drawn piece by piece: one that
// runs up and down across the plot many times over (a long history thinned
// to a few hundred points) makes a single stroked or filled path cross every
// pixel row hundreds of times, and the rasteriser pays for each crossing.
bool dense_line(const QPolygonF& points, double plot_height);

// Strokes `points` with `pen` (round joins): as one path, or for a dense line
// piece by piece with round caps, which covers the same pixels far faster;
// the two ends keep the pen's cap.
void stroke_line(QPainter& painter, const QPolygonF& points, QPen pen, double plot_height);

// A picture of lines or areas kept between paints. Redrawn only when a shape
// moves by more than DRIFT_PIXELS, which no one can see on an antialiased
// line: a year of history moves by a hundred-thousandth of a pixel from one
// second to the next, a day by a hundredth, and drawing either costs far more
// than drawing the rest of the chart. At half a pixel a 24-hour chart keeps
// its picture for about a minute.
class ChartLayer {
public:
    static constexpr double DRIFT_PIXELS = 0.5;

    struct Shape {
        QPolygonF points;
        QColor color;
    };

    // Draws the layer onto `painter` at `opacity`, first painting it anew
    // with `draw` (on a clear, antialiased painter) when the size or any
    // shape differs from the last picture.
    void paint(QPainter& painter, QSize size, std::vector<Shape> shapes, double opacity,
               const std::function<void(QPainter&, const std::vector<Shape>&)>& draw);
    void clear();
    // How many times the picture was painted anew.
    int redraws() const { return redraws_; }

private:
    bool same_as(QSize size, const std::vector<Shape>& shapes) const;

    QImage image_;
    std::vector<Shape> shapes_;
    int redraws_ = 0;
};

class ChartWidget : public QWidget {
public:
    explicit ChartWidget(QWidget* parent = nullptr);

    // The coloured pieces (joined into runs where they meet) and the light
    // areas under them, over `window`. Here and in set_forecast a percent
    // that is not a finite number breaks its line or area, and is not drawn.
    void set_history(const HistorySegments& geometry, const XWindow& window);

    // The history as one line broken at its NaN points, then the dashed
    // forecast curve with the grey area under it, over `window`. Empty
    // forecast lists draw neither.
    void set_forecast(const BrokenLine& history, std::span<const LocalTime> forecast_times,
                      std::span<const double> forecast_percents, const XWindow& window);

    // Drops every line and area; axes, grid and the time window stay until
    // the next set_history or set_forecast.
    void clear();

    // The time window of the last redraw; none before the first one.
    std::optional<XWindow> time_window() const { return window_; }
    // The time labels lean once the chart has been drawn with data or
    // cleared; the plot area makes room for them.
    bool labels_slanted() const { return slanted_; }

    // Where the time labels stand, in widget pixels, as they are painted.
    std::vector<Box> time_label_boxes() const;

    QSize sizeHint() const override;

    // How many times the lines and areas of the data were drawn anew, rather
    // than copied from the last paint.
    int data_redraws() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct ColouredRun {
        std::vector<ChartPoint> points;
        QColor color;
    };
    using Run = std::vector<ChartPoint>;
    std::vector<ValueTick> _percent_ticks(const PlotArea& area, double px_per_pt) const;
    void _paint_fill(QPainter& painter, const PlotArea& area, const Run& run,
                     const QColor& color) const;
    void _paint_run(QPainter& painter, const PlotArea& area, const Run& run) const;
    QPolygonF _to_pixels(const PlotArea& area, const Run& run) const;

    std::optional<XWindow> window_;
    bool slanted_ = false;
    std::vector<ColouredRun> pieces_;
    std::vector<Run> piece_fills_;
    std::vector<Run> history_runs_;
    std::vector<Run> forecast_runs_;
    // The areas under the pieces, the pieces, and the history line of the
    // forecast chart.
    ChartLayer fill_layer_;
    ChartLayer piece_layer_;
    ChartLayer history_layer_;
};

} // namespace cellora
