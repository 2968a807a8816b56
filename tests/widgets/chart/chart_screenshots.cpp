// Renders both charts to PNG files for a person to look at: a simulated day
// (a night's sleep without samples, a stretch of high drain, a charge up to
// full), its forecast, and both charts without data.
#include "widgets/chart_widget.h"

#include "analysis/plot_view.h"
#include "analysis/sample_series.h"
#include "support/test_clock.h"
#include "widgets/ui_scale.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace cellora {
namespace {

QString shot_path(const char* name) {
    QDir().mkpath(CELLORA_SCREENSHOT_DIR);
    return QString(CELLORA_SCREENSHOT_DIR) + "/" + name;
}

LocalTime day_at(int hour, int minute) {
    return add_seconds(from_civil(CivilTime{2024, 5, 1, 0, 0, 0, 0}),
                       hour * 3600.0 + minute * 60.0);
}

struct Stretch {
    LocalTime from, to;
    double start_percent, end_percent;
    StateCode state;
};

// One sample every 20 s, as the log would hold them.
SampleSeries simulated_day() {
    const std::vector<Stretch> day{
        {day_at(0, 0), day_at(2, 0), 80, 65, STATE_ON_BATTERY},
        // asleep from 02:00 to 08:00: no samples
        {day_at(8, 0), day_at(10, 0), 64, 45, STATE_ON_BATTERY},
        {day_at(10, 0), day_at(10, 40), 45, 30, STATE_HIGH_DRAIN},
        {day_at(10, 40), day_at(13, 0), 30, 18, STATE_ON_BATTERY},
        {day_at(13, 0), day_at(15, 0), 18, 100, STATE_CHARGING},
        {day_at(15, 0), day_at(17, 0), 100, 100, STATE_FULL},
        {day_at(17, 0), day_at(23, 59), 100, 55, STATE_ON_BATTERY},
    };
    SampleSeries series;
    for (const Stretch& s : day) {
        const double length = seconds_between(s.from, s.to);
        for (double t = 0; t < length; t += 20.0) {
            const double percent = s.start_percent + (s.end_percent - s.start_percent) * t / length;
            series.append(add_seconds(s.from, t), percent, s.state);
        }
    }
    return series;
}

void save(ChartWidget& chart, const char* name) {
    const QImage image = chart.grab().toImage();
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(shot_path(name))) << name;
}

TEST(ChartScreenshots, SimulatedDayAndItsForecast) {
    setup_fonts();
    const SampleSeries series = simulated_day();
    const PlotView view(series);
    const LocalTime now = view.times().back();
    testing::TestClock clock(now);
    const double threshold = gap_threshold(view.times());

    ChartWidget history;
    history.set_history(
        build_history_segments(view.times(), view.percents(), view.states(), threshold),
        history_x_window(view.times(), now, clock));
    save(history, "chart_history_day.png");
    // The size the history page gives it in a freshly opened window.
    history.resize(600, 460);
    save(history, "chart_history_day_large.png");

    // Straight down from the last reading to an empty battery, as the forecast draws it.
    const double last = view.percents().back();
    const LocalTime end = add_seconds(now, last / 6.0 * 3600.0);
    std::vector<LocalTime> forecast_times;
    std::vector<double> forecast_percents;
    for (int i = 0; i <= 30; ++i) {
        forecast_times.push_back(add_seconds(now, seconds_between(now, end) * i / 30.0));
        forecast_percents.push_back(last * (1.0 - i / 30.0));
    }
    ChartWidget forecast;
    forecast.set_forecast(insert_gap_breaks(view.times(), view.percents(), threshold),
                          forecast_times, forecast_percents,
                          forecast_x_window(view.times(), now, end, clock));
    save(forecast, "chart_forecast_day.png");
}

TEST(ChartScreenshots, ChartsWithoutData) {
    setup_fonts();
    testing::TestClock clock(day_at(14, 7));
    ChartWidget history;
    history.set_history({}, history_x_window({}, clock.now(), clock));
    save(history, "chart_history_empty.png");
    ChartWidget forecast;
    forecast.set_forecast({}, {}, {}, forecast_x_window({}, clock.now(), std::nullopt, clock));
    save(forecast, "chart_forecast_empty.png");
}

} // namespace
} // namespace cellora
