#pragma once
// The "耗尽预估" page, and what a sampling run draws on both charts (the
// history chart sits on the "电池记录" page, ui/history_page.h).
#include <QWidget>

#include <optional>
#include <span>

#include "analysis/plot_view.h"
#include "core/local_time.h"
#include "widgets/chart_widget.h"

namespace cellora {

// A page that holds one chart with plain-pixel margins around it.
class ChartPage : public QWidget {
public:
    explicit ChartPage(QWidget* parent = nullptr);

    ChartWidget* chart() const { return chart_; }

private:
    ChartWidget* chart_ = nullptr;
};

// What one sampling run hands to the charts.
struct PlotData {
    PlotPoints plot;
    std::span<const LocalTime> pred_times;
    std::span<const double> pred_percents;
    LocalTime now;
    std::optional<LocalTime> predicted_end_time;
};

// Redraws both charts from the run's view of the series and its forecast.
// `clock` gives the windows of charts without data.
void redraw_plots(ChartWidget& history, ChartWidget& forecast, const PlotData& data, Clock& clock);

// Empties both charts at once; their time windows stay until the next redraw.
void clear_plots(ChartWidget& history, ChartWidget& forecast);

} // namespace cellora
