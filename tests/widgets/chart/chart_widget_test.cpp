// The chart painted offscreen and read back pixel by pixel at places that the
// axis functions compute: lines in their colours, light areas under them,
// nothing across gaps, and what stays after clearing.
#include "widgets/chart_widget.h"

#include "support/qt_warnings.h"
#include "widgets/ui_scale.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cellora {
namespace {

LocalTime at(int hour, int minute, int second = 0) {
    return from_civil(CivilTime{2024, 5, 1, hour, minute, second, 0});
}

// 15 minutes with a tick (and a vertical grid line) every 3 minutes; probes
// stay off the ticks and off the percent grid (multiples of 20).
const XWindow WINDOW{at(10, 0), at(10, 15), TickStep::of_minutes(3)};

QColor blend(std::string_view over, double opacity, std::string_view under) {
    const QColor a(QString::fromUtf8(over.data(), static_cast<qsizetype>(over.size())));
    const QColor b(QString::fromUtf8(under.data(), static_cast<qsizetype>(under.size())));
    auto mix = [&](int x, int y) {
        return static_cast<int>(std::lround(x * opacity + y * (1 - opacity)));
    };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

QColor solid(std::string_view name) {
    return blend(name, 1.0, name);
}

::testing::AssertionResult close_to(const QColor& actual, const QColor& expected) {
    const int d = std::max({std::abs(actual.red() - expected.red()),
                            std::abs(actual.green() - expected.green()),
                            std::abs(actual.blue() - expected.blue())});
    if (d <= 4) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual.name().toStdString() << " is not " << expected.name().toStdString();
}

class Probe {
public:
    explicit Probe(ChartWidget& chart)
        : image_(chart.grab().toImage()),
          area_(plot_area(chart.width(), chart.height(), chart.labels_slanted())) {}
    QColor at(LocalTime t, double percent) const {
        return pixel(time_to_x(area_, WINDOW, t), percent_to_y(area_, percent));
    }
    QColor pixel(double x, double y) const {
        return image_.pixelColor(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
    }
    const PlotArea& area() const { return area_; }

private:
    QImage image_;
    PlotArea area_;
};

HistorySegments two_stretches() {
    // Charging then high drain at 50 %, a gap, then on battery at 30 %.
    const std::vector<LocalTime> times{at(10, 0), at(10, 3), at(10, 6), at(10, 10), at(10, 13)};
    const std::vector<double> percents{50, 50, 50, 30, 30};
    const std::vector<StateCode> states{STATE_ON_BATTERY, STATE_CHARGING, STATE_HIGH_DRAIN,
                                        STATE_ON_BATTERY, STATE_ON_BATTERY};
    return build_history_segments(times, percents, states, 200.0);
}

// A year thinned to 300 points: a day's charge and discharge sampled every
// 29 hours, so the line runs up and down across the whole plot.
HistorySegments zigzag_year(LocalTime first) {
    std::vector<LocalTime> times;
    std::vector<double> percents;
    std::vector<StateCode> states;
    for (int i = 0; i < 300; ++i) {
        times.push_back(add_seconds(first, i * 29.0 * 3600));
        percents.push_back(i % 2 ? 95.0 - i % 7 : 10.0 + i % 5);
        states.push_back(i % 2 ? STATE_CHARGING : STATE_ON_BATTERY);
    }
    return build_history_segments(times, percents, states, 1e9);
}

TEST(ChartLayers, DenseLinesAreThoseThatCrossTheRowsManyTimes) {
    QPolygonF flat, zigzag;
    for (int i = 0; i < 300; ++i) {
        flat.append(QPointF(i * 2.0, 100.0 + i * 0.1));
        zigzag.append(QPointF(i * 2.0, i % 2 ? 20.0 : 200.0));
    }
    EXPECT_FALSE(dense_line(flat, 200.0));
    EXPECT_TRUE(dense_line(zigzag, 200.0));
    EXPECT_FALSE(dense_line(QPolygonF{{0, 0}, {1, 200}}, 200.0));
}

TEST(ChartLayers, TheDataIsDrawnAnewOnlyWhenItMovesVisibly) {
    const LocalTime first = at(10, 0);
    const HistorySegments year = zigzag_year(first);
    const LocalTime last = add_seconds(first, 299 * 29.0 * 3600);
    ChartWidget chart;
    chart.set_history(year, XWindow{first, last, TickStep::of_months(1)});
    chart.grab();
    const int redraws = chart.data_redraws();
    EXPECT_GT(redraws, 0);

    // One second later over a year moves every point by far less than a
    // pixel: the lines and areas are copied, not drawn again.
    chart.set_history(year, XWindow{first, add_seconds(last, 1.0), TickStep::of_months(1)});
    chart.grab();
    EXPECT_EQ(chart.data_redraws(), redraws);

    // A day later they move visibly; a new size redraws as well.
    chart.set_history(year, XWindow{first, add_seconds(last, 86400.0), TickStep::of_months(1)});
    chart.grab();
    EXPECT_GT(chart.data_redraws(), redraws);
    const int moved = chart.data_redraws();
    chart.resize(chart.width() + 10, chart.height());
    chart.grab();
    EXPECT_GT(chart.data_redraws(), moved);
}

TEST(ChartLayers, ADenseLineDrawnPieceByPieceCoversThePixelsOfOnePath) {
    // The same zigzag as one stroked path and as separate pieces: every
    // pixel that one paints solidly the other paints at least half.
    QPolygonF zigzag;
    for (int i = 0; i < 120; ++i) zigzag.append(QPointF(20 + i * 3.0, i % 2 ? 30.0 : 260.0));
    ASSERT_TRUE(dense_line(zigzag, 280.0));
    QPen pen(Qt::black, 3.5);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::RoundJoin);
    auto draw = [&](bool pieces) {
        QImage image(420, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(pen);
        if (pieces) {
            ChartLayer layer;
            layer.paint(painter, image.size(), {{zigzag, Qt::black}}, 1.0,
                        [&](QPainter& p, const std::vector<ChartLayer::Shape>&) {
                            stroke_line(p, zigzag, pen, 280.0);
                        });
        } else {
            painter.drawPolyline(zigzag);
        }
        return image;
    };
    const QImage path = draw(false), pieces = draw(true);
    int solid_pixels = 0, uncovered = 0;
    for (int y = 0; y < path.height(); ++y)
        for (int x = 0; x < path.width(); ++x) {
            const int a = qAlpha(path.pixel(x, y)), b = qAlpha(pieces.pixel(x, y));
            if (a == 255 || b == 255) ++solid_pixels;
            if ((a == 255 && b < 128) || (b == 255 && a < 128)) ++uncovered;
        }
    EXPECT_EQ(uncovered, 0);
    EXPECT_GT(solid_pixels, 10000);
}

TEST(ChartWidget, StartsAsAnEmptySixByThreeInchFigure) {
    ChartWidget chart;
    EXPECT_EQ(chart.size(), QSize(static_cast<int>(600 * ui_scale_factor()),
                                  static_cast<int>(300 * ui_scale_factor())));
    EXPECT_FALSE(chart.time_window().has_value());
    EXPECT_FALSE(chart.labels_slanted());
    // Painting without any data shows the bare frame.
    const Probe probe(chart);
    EXPECT_TRUE(close_to(probe.pixel(300, 100), solid(COLOR_BG)));
}

TEST(ChartWidget, HistoryPiecesTakeTheirColoursAndFillDownToZeroExceptAcrossGaps) {
    ChartWidget chart;
    chart.set_history(two_stretches(), WINDOW);
    EXPECT_TRUE(chart.labels_slanted());
    const Probe probe(chart);
    const QColor fill = blend(COLOR_FILL, FILL_OPACITY, COLOR_BG);
    EXPECT_TRUE(close_to(probe.at(at(10, 1, 30), 50), solid(COLOR_CHARGE)));
    EXPECT_TRUE(close_to(probe.at(at(10, 4, 30), 50), solid(COLOR_FAST_DRAIN)));
    EXPECT_TRUE(close_to(probe.at(at(10, 11, 30), 30), solid(COLOR_DISCHARGE)));
    EXPECT_TRUE(close_to(probe.at(at(10, 1, 30), 30), fill));
    EXPECT_TRUE(close_to(probe.at(at(10, 4, 30), 10), fill));
    EXPECT_TRUE(close_to(probe.at(at(10, 11, 30), 10), fill));
    // Over the lines, and across the gap, the background shows.
    EXPECT_TRUE(close_to(probe.at(at(10, 1, 30), 70), solid(COLOR_BG)));
    EXPECT_TRUE(close_to(probe.at(at(10, 8), 30), solid(COLOR_BG)));
    EXPECT_TRUE(close_to(probe.at(at(10, 8), 10), solid(COLOR_BG)));

    // A redraw replaces the areas rather than adding to them.
    chart.set_history(two_stretches(), WINDOW);
    EXPECT_TRUE(close_to(Probe(chart).at(at(10, 1, 30), 30), fill));
}

TEST(ChartWidget, ClearingDropsLinesAndAreasButKeepsFrameAndWindow) {
    ChartWidget chart;
    chart.set_history(two_stretches(), WINDOW);
    chart.clear();
    EXPECT_EQ(chart.time_window(), WINDOW);
    EXPECT_TRUE(chart.labels_slanted());
    const Probe probe(chart);
    EXPECT_TRUE(close_to(probe.at(at(10, 1, 30), 50), solid(COLOR_BG)));
    EXPECT_TRUE(close_to(probe.at(at(10, 1, 30), 30), solid(COLOR_BG)));
    // The dashed percent grid line at 40 % is still there somewhere along its row.
    bool grid_seen = false;
    const double grid_y = percent_to_y(probe.area(), 40);
    for (double x = probe.area().left + 2; x < probe.area().left + 60; x += 1) {
        grid_seen |= !close_to(probe.pixel(x, grid_y), solid(COLOR_BG));
    }
    EXPECT_TRUE(grid_seen);
}

TEST(ChartWidget, OnlyTheLeftAndBottomFrameLinesAreDrawn) {
    ChartWidget chart;
    chart.set_history({}, WINDOW);
    const Probe probe(chart);
    const PlotArea& a = probe.area();
    const double mid_y = percent_to_y(a, 30);
    const double mid_x = time_to_x(a, WINDOW, at(10, 1, 30));
    const QColor bg = solid(COLOR_BG);
    EXPECT_FALSE(close_to(probe.pixel(a.left - 0.5, mid_y), bg));
    EXPECT_FALSE(close_to(probe.pixel(mid_x, a.bottom - 0.5), bg));
    EXPECT_TRUE(close_to(probe.pixel(a.right - 0.5, mid_y), bg));
    EXPECT_TRUE(close_to(probe.pixel(a.right + 0.5, mid_y), bg));
    EXPECT_TRUE(close_to(probe.pixel(mid_x, a.top - 0.5), bg));
    EXPECT_TRUE(close_to(probe.pixel(mid_x, a.top + 0.5), bg));
}

TEST(ChartWidget, ForecastChartBreaksTheHistoryAndDashesTheForecast) {
    const std::vector<LocalTime> times{at(10, 0), at(10, 2), at(10, 8), at(10, 10)};
    const std::vector<double> percents{80, 80, 60, 60};
    const BrokenLine history = insert_gap_breaks(times, percents, 300.0);
    std::vector<LocalTime> forecast_times;
    std::vector<double> forecast_percents;
    for (int i = 0; i <= 30; ++i) {
        forecast_times.push_back(add_seconds(at(10, 10), i * 10.0));
        forecast_percents.push_back(60.0 - i * 2.0);
    }

    ChartWidget chart;
    chart.set_forecast(history, forecast_times, forecast_percents, WINDOW);
    const Probe probe(chart);
    EXPECT_TRUE(
        close_to(probe.at(at(10, 1), 80), blend(COLOR_DISCHARGE, HISTORY_LINE_OPACITY, COLOR_BG)));
    EXPECT_TRUE(close_to(probe.at(at(10, 9, 30), 60),
                         blend(COLOR_DISCHARGE, HISTORY_LINE_OPACITY, COLOR_BG)));
    // Nothing joins the two sides of the gap.
    for (double percent : {62.0, 70.0, 78.0}) {
        EXPECT_TRUE(close_to(probe.at(at(10, 5), percent), solid(COLOR_BG))) << percent;
    }
    // Below the history there is no area; below the forecast a grey one.
    EXPECT_TRUE(close_to(probe.at(at(10, 1), 30), solid(COLOR_BG)));
    const QColor grey_fill = blend(COLOR_FORECAST, FILL_OPACITY, COLOR_BG);
    EXPECT_TRUE(close_to(probe.at(at(10, 12, 30), 10), grey_fill));

    // Along the forecast line: grey dashes with gaps between them.
    int on = 0, off = 0;
    for (int i = 0; i < 400; ++i) {
        const double f = 0.05 + 0.9 * i / 400.0;
        const QColor c = probe.at(add_seconds(at(10, 10), f * 300.0), 60.0 * (1 - f));
        on += close_to(c, solid(COLOR_FORECAST)) ? 1 : 0;
        off += c.lightness() > 215 ? 1 : 0;
    }
    EXPECT_GT(on, 40);
    EXPECT_GT(off, 40);

    // Without a prediction the grey area goes and the history stays.
    chart.set_forecast(history, {}, {}, WINDOW);
    const Probe again(chart);
    EXPECT_TRUE(close_to(again.at(at(10, 12, 30), 10), solid(COLOR_BG)));
    EXPECT_TRUE(
        close_to(again.at(at(10, 1), 80), blend(COLOR_DISCHARGE, HISTORY_LINE_OPACITY, COLOR_BG)));
}

// A percent that could not be read back is NaN. Whatever geometry a caller
// hands over, each one breaks its line and its area, and none reaches the
// painter: a NaN corner sent the raster engine into a spin for minutes.
TEST(ChartWidget, AMissingPercentBreaksEveryLineAndAreaAndNeverReachesThePainter) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<ChartPoint> points{
        {at(10, 0), 50}, {at(10, 2), 50}, {at(10, 4), nan}, {at(10, 6), 50}, {at(10, 8), 50}};
    HistorySegments history;
    FillChunk chunk;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        history.segments.push_back({points[i], points[i + 1]});
        history.colors.push_back(COLOR_DISCHARGE);
    }
    for (const ChartPoint& p : points) {
        chunk.times.push_back(p.time);
        chunk.percents.push_back(p.percent);
    }
    history.fill_chunks.push_back(chunk);
    std::vector<LocalTime> forecast_times;
    std::vector<double> forecast_percents;
    for (const ChartPoint& p : points) {
        forecast_times.push_back(p.time);
        forecast_percents.push_back(p.percent - 20.0); // clear of the history line
    }
    const BrokenLine line{chunk.times, chunk.percents};

    const testing::QtWarnings warnings;
    ChartWidget with_history, with_forecast;
    with_history.set_history(history, WINDOW);
    with_forecast.set_forecast(line, forecast_times, forecast_percents, WINDOW);
    const QColor fill = blend(COLOR_FILL, FILL_OPACITY, COLOR_BG);
    const QColor grey_fill = blend(COLOR_FORECAST, FILL_OPACITY, COLOR_BG);
    const QColor faded = blend(COLOR_DISCHARGE, HISTORY_LINE_OPACITY, COLOR_BG);
    const Probe h(with_history), f(with_forecast);
    for (const LocalTime t : {at(10, 1), at(10, 7)}) {
        EXPECT_TRUE(close_to(h.at(t, 50), solid(COLOR_DISCHARGE)));
        EXPECT_TRUE(close_to(h.at(t, 10), fill));
        EXPECT_TRUE(close_to(f.at(t, 50), faded));
        EXPECT_TRUE(close_to(f.at(t, 10), grey_fill));
    }
    // Around the missing point neither a line nor an area.
    for (const Probe* probe : {&h, &f})
        for (const double percent : {50.0, 30.0, 10.0})
            EXPECT_TRUE(close_to(probe->at(at(10, 4), percent), solid(COLOR_BG))) << percent;
    EXPECT_EQ(warnings.naming("NaN"), "");
}

// Every kind of time label stands whole inside the figure: hours and dates
// of a day, the year's months, and the longest, a first tick named with its
// day and time, right at the plot's left edge (a step of 1,000 minutes from
// 10:40 never meets a midnight). A narrow figure moves that one right.
TEST(ChartWidget, TimeLabelsStandInsideTheFigure) {
    const LocalTime ten_forty = LocalTime{28'576'000LL * 60 * US_PER_SECOND};
    ASSERT_EQ(ten_forty, at(10, 40));
    const struct {
        const char* name;
        XWindow window;
    } cases[] = {
        {"24 h", {add_seconds(at(20, 15), -86400.0), at(20, 15), TickStep::of_minutes(180)}},
        {"a year", {at(0, 0), add_seconds(at(0, 0), 365 * 86400.0), TickStep::of_months(2)}},
        {"3 days, no midnight",
         {ten_forty, add_seconds(ten_forty, 3 * 86400.0), TickStep::of_minutes(1000)}},
    };
    for (const auto& c : cases) {
        ChartWidget chart;
        for (const QSize size : {chart.sizeHint(), QSize(400, 300)}) {
            chart.resize(size);
            chart.set_history({}, c.window);
            const std::vector<Box> boxes = chart.time_label_boxes();
            ASSERT_GE(boxes.size(), 3u) << c.name;
            for (const Box& box : boxes) {
                EXPECT_GE(box.left, 0.0) << c.name << " at " << size.width();
                EXPECT_LE(box.right, size.width()) << c.name;
                EXPECT_LE(box.bottom, size.height()) << c.name << " at " << size.width();
            }
        }
    }
}

} // namespace
} // namespace cellora
