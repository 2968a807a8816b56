#pragma once
// The "耗尽预估" page, and what a sampling run draws on both charts (the
// history chart sits on the "电池记录" page, ui/history_page.h).
#include <QWidget>

#include <optional>
#include <vector>

#include "analysis/sample_series.h"
#include "analysis/stride_cache.h"
#include "core/local_time.h"
#include "core/settings.h"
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

// What one sampling run hands to the charts besides the series: its time and
// its forecast (the curve from now to the predicted empty time, or none).
struct ChartRun {
    LocalTime now;
    std::vector<LocalTime> pred_times;
    std::vector<double> pred_percents;
    std::optional<LocalTime> predicted_end_time;
};

// What each chart keeps of the series it drew, for the next redraw.
struct ChartStrides {
    StrideCache history;
    StrideCache forecast;
};

// Redraws both charts from the series: the history chart over the chosen
// range, the forecast chart over the part of that range that keeps the
// forecast readable. `clock` gives the windows of charts without data.
void redraw_plots(ChartWidget& history, ChartWidget& forecast, const SampleSeries& series,
                  ChartRange range, const ChartRun& run, Clock& clock, ChartStrides& strides);

// Empties both charts at once; their time windows stay until the next redraw.
void clear_plots(ChartWidget& history, ChartWidget& forecast);

} // namespace cellora
