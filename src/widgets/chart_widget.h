#pragma once
// One chart of the battery charge over time: a plot area with a fixed 0-105
// percent axis and a time axis, painted from the geometry that the analysis
// code computes. The history chart is fed with set_history, the forecast
// chart with set_forecast; a chart holds only what it was last given.
#include <QColor>
#include <QWidget>

#include <optional>
#include <span>
#include <vector>

#include "analysis/chart_geometry.h"
#include "core/local_time.h"
#include "widgets/chart_axes.h"

namespace cellora {

class ChartWidget : public QWidget {
public:
    explicit ChartWidget(QWidget* parent = nullptr);

    // The coloured pieces (joined into runs where they meet) and the light
    // areas under them, over `window`.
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

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct ColouredRun {
        std::vector<ChartPoint> points;
        QColor color;
    };
    using Run = std::vector<ChartPoint>;

    void _paint_grid(QPainter& painter, const PlotArea& area, double px_per_pt) const;
    void _paint_frame_and_labels(QPainter& painter, const PlotArea& area, double px_per_pt) const;
    void _paint_fill(QPainter& painter, const PlotArea& area, const Run& run,
                     const QColor& color) const;
    void _paint_run(QPainter& painter, const PlotArea& area, const Run& run) const;

    std::optional<XWindow> window_;
    bool slanted_ = false;
    std::vector<ColouredRun> pieces_;
    std::vector<Run> piece_fills_;
    std::vector<Run> history_runs_;
    Run forecast_;
};

} // namespace cellora
