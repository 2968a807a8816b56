#pragma once
// The numbers behind a chart's frame: where the plot area sits in the figure,
// how times and percents map to pixels, where the ticks go and what their
// labels say. The chart widget only paints what these functions decide.
#include <cstddef>

#include "core/palette.h"
#include <string>
#include <string_view>
#include <vector>

#include "analysis/chart_geometry.h"
#include "core/local_time.h"

namespace cellora {

// The figure is laid out in points at this resolution (600 x 300 pixels for
// its 6 x 3 inch start size); the window's scale factor multiplies it like
// every other design size.
inline constexpr double FIGURE_DPI = 100.0;
inline constexpr double FIGURE_WIDTH_INCHES = 6.0;
inline constexpr double FIGURE_HEIGHT_INCHES = 3.0;

inline constexpr double Y_MIN = 0.0;
inline constexpr double Y_MAX = 105.0;
inline constexpr std::string_view Y_LABEL = "电量 (%)";

// Look of both charts. Widths and lengths are in points.
inline constexpr std::string_view COLOR_BG = palette::PAGE;
inline constexpr std::string_view COLOR_AXIS = "#9ea3b0";
inline constexpr std::string_view COLOR_GRID = "#e6e9f0";
inline constexpr std::string_view COLOR_FORECAST = "#6c757d";
inline constexpr double GRID_OPACITY = 0.7;
inline constexpr double FILL_OPACITY = 0.1;
inline constexpr double HISTORY_LINE_OPACITY = 0.8;
inline constexpr double FRAME_WIDTH_PT = 0.8;
inline constexpr double GRID_WIDTH_PT = 0.8;
inline constexpr double PIECE_WIDTH_PT = 2.5;
inline constexpr double HISTORY_LINE_WIDTH_PT = 2.0;
inline constexpr double FORECAST_LINE_WIDTH_PT = 1.5;
inline constexpr double TICK_LENGTH_PT = 3.0;
inline constexpr double TICK_PAD_PT = 3.5;
inline constexpr double TICK_LABEL_PT = 8.0;
inline constexpr double AXIS_LABEL_PT = 10.0;
inline constexpr double AXIS_LABEL_PAD_PT = 4.0;
// Dash patterns in multiples of the line's own width.
inline constexpr double GRID_DASH_ON = 3.7;
inline constexpr double GRID_DASH_OFF = 1.6;
inline constexpr double FORECAST_DASH_ON = 4.0;
inline constexpr double FORECAST_DASH_OFF = 2.0;
inline constexpr double SLANT_DEGREES = 30.0;

// Pixels per point for a window scale factor.
double pixels_per_point(double ui_scale);

// A rectangle in widget pixels, y growing downwards.
struct PlotArea {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
    bool operator==(const PlotArea&) const = default;
};

// The usual margins of a figure with one plot area, as fractions of the
// figure; slanted time labels need more room at the bottom.
PlotArea plot_area(double figure_width, double figure_height, bool slanted_labels);

// Data to pixels. Times outside the window map outside the area (the painter
// clips); a window without width maps everything to its left edge.
double time_to_x(const PlotArea& area, const XWindow& window, LocalTime t);
double percent_to_y(const PlotArea& area, double percent);

// Percent ticks from Y_MIN: the finest step of 1, 2, 2.5, 5 or 10 times a
// power of ten that keeps the labels two label heights apart (and at most
// nine steps over the range).
std::vector<double> percent_ticks(double plot_height_px, double px_per_pt);

// A tick value as the axis writes it: shortest form, plain hyphen-minus.
std::string format_tick_value(double value);

struct Point {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Point&) const = default;
};

// Centre of a time label of the given size whose top edge hangs below the
// tick at `top`. Slanted labels are turned SLANT_DEGREES counterclockwise and
// their turned bounding box ends at the tick, so the text leans up to it;
// upright labels are centred on the tick.
Point time_label_center(double tick_x, double top, double text_width, double text_height,
                        bool slanted);

// The upright box around a time label of the given size centred on
// `centre`, turned SLANT_DEGREES when slanted.
struct Box {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    bool operator==(const Box&) const = default;
};
Box time_label_box(Point centre, double text_width, double text_height, bool slanted);

// Horizontal centre of the turned y axis label: left of the widest percent
// label, with the usual padding.
double y_label_center_x(const PlotArea& area, double widest_tick_label, double label_height,
                        double px_per_pt);

} // namespace cellora
