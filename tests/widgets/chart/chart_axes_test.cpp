#include "widgets/chart_axes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace cellora {
namespace {

LocalTime at(int hour, int minute, int second = 0) {
    return from_civil(CivilTime{2024, 5, 1, hour, minute, second, 0});
}

TEST(ChartAxes, PlotAreaUsesTheSinglePlotMarginsAndMakesRoomForSlantedLabels) {
    EXPECT_EQ(plot_area(600, 300, false), (PlotArea{75, 36, 540, 267}));
    EXPECT_EQ(plot_area(600, 300, true), (PlotArea{75, 36, 540, 240}));
    // The margins are fractions: a resized surface keeps the proportions.
    EXPECT_EQ(plot_area(1200, 600, true), (PlotArea{150, 72, 1080, 480}));
    EXPECT_DOUBLE_EQ(pixels_per_point(1.0) * 72.0, 100.0);
    EXPECT_DOUBLE_EQ(pixels_per_point(1.5) * 72.0, 150.0);
}

TEST(ChartAxes, MapsTheWindowOntoTheAreaAndPercentsFromZeroTo105) {
    const PlotArea area{75, 36, 540, 240};
    const XWindow window{at(10, 0), at(10, 15), TickStep::of_minutes(3)};
    EXPECT_DOUBLE_EQ(time_to_x(area, window, at(10, 0)), 75.0);
    EXPECT_DOUBLE_EQ(time_to_x(area, window, at(10, 15)), 540.0);
    EXPECT_DOUBLE_EQ(time_to_x(area, window, at(10, 7, 30)), 307.5);
    // Outside the window the mapping goes on; the painter clips.
    EXPECT_DOUBLE_EQ(time_to_x(area, window, at(10, 30)), 1005.0);
    EXPECT_DOUBLE_EQ(
        time_to_x(area, XWindow{at(10, 0), at(10, 0), TickStep::of_minutes(1)}, at(11, 0)), 75.0);

    EXPECT_DOUBLE_EQ(percent_to_y(area, 0.0), 240.0);
    EXPECT_DOUBLE_EQ(percent_to_y(area, 105.0), 36.0);
    EXPECT_DOUBLE_EQ(percent_to_y(area, 52.5), 138.0);
    EXPECT_GT(percent_to_y(area, 100.0), 36.0); // full charge stays below the top edge
}

TEST(ChartAxes, PercentTicksThinOutOnShortAxes) {
    const double ppp = pixels_per_point(1.0);
    using ::testing::ElementsAre;
    // The 600 x 300 figure: 204 px of axis.
    EXPECT_THAT(percent_ticks(204, ppp), ElementsAre(0, 20, 40, 60, 80, 100));
    // Taller surfaces keep the same steps: never more than nine of them.
    EXPECT_THAT(percent_ticks(800, ppp), ElementsAre(0, 20, 40, 60, 80, 100));
    EXPECT_THAT(percent_ticks(100, ppp), ElementsAre(0, 50, 100));
    EXPECT_THAT(percent_ticks(5, ppp), ElementsAre(0));
}

TEST(ChartAxes, TickValuesUseThePlainHyphenMinus) {
    EXPECT_EQ(format_tick_value(-20.0), "-20");
    EXPECT_EQ(format_tick_value(-0.0), "0");
    EXPECT_EQ(format_tick_value(100.0), "100");
    EXPECT_EQ(format_tick_value(2.5), "2.5");
}

// The four corners of a w x h label drawn centred on `c` and turned by the
// slant, counterclockwise on screen.
std::vector<Point> turned_corners(Point c, double w, double h) {
    const double a = -SLANT_DEGREES * std::numbers::pi / 180.0;
    std::vector<Point> corners;
    for (auto [dx, dy] :
         {std::pair{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}}) {
        corners.push_back(
            {c.x + dx * std::cos(a) - dy * std::sin(a), c.y + dx * std::sin(a) + dy * std::cos(a)});
    }
    return corners;
}

TEST(ChartAxes, SlantedTimeLabelsEndAtTheirTickAndHangBelowIt) {
    const double w = 30, h = 11, tick_x = 200, top = 250;
    const Point upright = time_label_center(tick_x, top, w, h, false);
    EXPECT_DOUBLE_EQ(upright.x, tick_x);
    EXPECT_DOUBLE_EQ(upright.y, top + h / 2);

    const auto corners = turned_corners(time_label_center(tick_x, top, w, h, true), w, h);
    double max_x = -1e9, min_y = 1e9;
    for (const Point& p : corners) {
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
    }
    EXPECT_NEAR(max_x, tick_x, 1e-9);
    EXPECT_NEAR(min_y, top, 1e-9);
    // The end of the text touches both edges: its bottom corner is the
    // rightmost point and its top corner the highest, so the label leans up
    // towards its tick.
    EXPECT_NEAR(corners[2].x, tick_x, 1e-9);
    EXPECT_NEAR(corners[1].y, top, 1e-9);
}

TEST(ChartAxes, YLabelSitsLeftOfTheWidestPercentLabel) {
    const PlotArea area{75, 36, 540, 240};
    const double ppp = pixels_per_point(1.0);
    const double x = y_label_center_x(area, 20.0, 14.0, ppp);
    EXPECT_NEAR(x, 75.0 - (3.0 + 3.5 + 4.0) * ppp - 20.0 - 7.0, 1e-9);
    // Its outer edge stays inside the figure at the start size.
    EXPECT_GT(x - 7.0, 0.0);
}

} // namespace
} // namespace cellora
