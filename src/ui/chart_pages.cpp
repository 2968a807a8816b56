/*
 * Holds the forecast page's chart container and the two functions a sampling run calls to draw or
 * empty both charts. redraw_plots reads the same series through two RangeViews: the history
 * chart's starts at now minus the chosen range, or at the beginning when the range has no span.
 * The forecast chart's starts at now minus forecast_history_seconds, with a steady step. Each view
 * writes to its own StrideCache in ChartStrides.
 */
#include "ui/chart_pages.h"

#include <QVBoxLayout>

#include "analysis/chart_geometry.h"
#include "analysis/chart_range.h"
#include "analysis/forecast_window.h"

namespace cellora {

ChartPage::ChartPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    // Plain pixels, not scaled.
    layout->setContentsMargins(10, 5, 10, 5);
    chart_ = new ChartWidget(this);
    // The figure follows its surface; its 600 x 300 start size is only a hint.
    chart_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(chart_);
}

void redraw_plots(ChartWidget& history, ChartWidget& forecast, const SampleSeries& series,
                  ChartRange range, const ChartRun& run, Clock& clock, ChartStrides& strides) {
    const std::optional<double> range_span = range_seconds(range);
    const RangeView shown(
        series, range_span ? std::optional(add_seconds(run.now, -*range_span)) : std::nullopt,
        &strides.history);
    const PlotPoints plot = shown.points();
    // Fewer than two points draw no line, but the window still follows them.
    const HistorySegments segments =
        plot.size() >= 2 ? build_history_segments(plot.times, plot.percents, plot.states,
                                                  gap_threshold(plot.times))
                         : HistorySegments{};
    history.set_history(segments, history_x_window(plot.times, run.now, clock, shown.cut()));

    const double back = forecast_history_seconds(run.now, run.predicted_end_time, range_span);
    // The forecast view always has a start time, even when the history range has none.
    const RangeView recent(series, add_seconds(run.now, -back), &strides.forecast,
                           RangeStep::Steady);
    const PlotPoints near = recent.points();
    // An empty recent view gives an empty line, and insert_gap_breaks is not called.
    const BrokenLine line =
        near.empty() ? BrokenLine{}
                     : insert_gap_breaks(near.times, near.percents, gap_threshold(near.times));
    forecast.set_forecast(
        line, run.pred_times, run.pred_percents,
        forecast_x_window(near.times, run.now, run.predicted_end_time, clock, recent.cut()));
}

void clear_plots(ChartWidget& history, ChartWidget& forecast) {
    history.clear();
    forecast.clear();
}

} // namespace cellora
