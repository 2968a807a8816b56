#include "ui/chart_pages.h"

#include <QVBoxLayout>

#include "analysis/chart_geometry.h"

namespace cellora {

ChartPage::ChartPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 5, 10, 5);
    chart_ = new ChartWidget(this);
    // The figure follows its surface; its 600 x 300 start size is only a hint.
    chart_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(chart_);
}

void redraw_plots(ChartWidget& history, ChartWidget& forecast, const PlotData& data, Clock& clock) {
    const PlotPoints& plot = data.plot;
    const double threshold = gap_threshold(plot.times);
    // Fewer than two points draw no line, but the window still follows them.
    const HistorySegments segments =
        plot.size() >= 2 ? build_history_segments(plot.times, plot.percents, plot.states, threshold)
                         : HistorySegments{};
    history.set_history(segments, history_x_window(plot.times, data.now, clock));

    const BrokenLine line =
        plot.empty() ? BrokenLine{} : insert_gap_breaks(plot.times, plot.percents, threshold);
    forecast.set_forecast(line, data.pred_times, data.pred_percents,
                          forecast_x_window(plot.times, data.now, data.predicted_end_time, clock));
}

void clear_plots(ChartWidget& history, ChartWidget& forecast) {
    history.clear();
    forecast.clear();
}

} // namespace cellora
