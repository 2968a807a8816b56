/*
 * Lays out the chart frame in widget pixels: plot_area cuts the plot rectangle from the figure,
 * time_to_x and percent_to_y map data into it, and the tick and label helpers place text around
 * it. Lengths given in points are multiplied by pixels_per_point first.
 */
#include "widgets/chart_axes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>

namespace cellora {

namespace {

// Fractions of the figure; top and bottom count from the bottom edge, hence 1 - x in plot_area. A
// 600 x 300 figure gets left 75, right 540, top 36, bottom 267.
constexpr double MARGIN_LEFT = 0.125;
constexpr double MARGIN_RIGHT = 0.9;
constexpr double MARGIN_TOP = 0.88;
constexpr double MARGIN_BOTTOM = 0.11;
constexpr double MARGIN_BOTTOM_SLANTED = 0.2;
constexpr int MAX_PERCENT_STEPS = 9;
constexpr double POINTS_PER_INCH = 72.0;

} // namespace

double pixels_per_point(double ui_scale) {
    return FIGURE_DPI / POINTS_PER_INCH * ui_scale;
}

PlotArea plot_area(double figure_width, double figure_height, bool slanted_labels) {
    const double bottom = slanted_labels ? MARGIN_BOTTOM_SLANTED : MARGIN_BOTTOM;
    return PlotArea{figure_width * MARGIN_LEFT, figure_height * (1.0 - MARGIN_TOP),
                    figure_width * MARGIN_RIGHT, figure_height * (1.0 - bottom)};
}

double time_to_x(const PlotArea& area, const XWindow& window, LocalTime t) {
    const double span = static_cast<double>(window.right.us - window.left.us);
    // A window without width would divide by zero.
    if (span <= 0.0) return area.left;
    return area.left + static_cast<double>(t.us - window.left.us) / span * area.width();
}

double percent_to_y(const PlotArea& area, double percent) {
    return area.bottom - (percent - Y_MIN) / (Y_MAX - Y_MIN) * area.height();
}

std::vector<double> percent_ticks(double plot_height_px, double px_per_pt) {
    const double height_pt = plot_height_px / px_per_pt;
    // Allows only as many steps as keep the labels two label heights apart: a 231 px area at about
    // 1.39 px/pt is 166 pt, so 10 steps fit, clamped to 9.
    const int fitting = static_cast<int>(std::floor(height_pt / (2.0 * TICK_LABEL_PT)));
    const int steps_allowed = std::clamp(fitting, 1, MAX_PERCENT_STEPS);
    const double range = Y_MAX - Y_MIN;
    constexpr std::array<double, 5> NICE{1.0, 2.0, 2.5, 5.0, 10.0};
    double step = range;
    // Powers of ten go upwards and nice factors smallest first, so the first fit is the finest
    // step: with 9 allowed, a step of 10 needs 11 steps but 20 needs 6, giving 0, 20, ..., 100.
    // The 1e-9 keeps rounding from adding a step.
    for (double scale = 1.0; scale <= range * 10.0; scale *= 10.0) {
        const auto fits = std::find_if(NICE.begin(), NICE.end(), [&](double nice) {
            return std::ceil(range / (nice * scale) - 1e-9) <= steps_allowed;
        });
        if (fits != NICE.end()) {
            step = *fits * scale;
            break;
        }
    }
    std::vector<double> ticks;
    for (int i = 0; Y_MIN + i * step <= Y_MAX + 1e-9; ++i) ticks.push_back(Y_MIN + i * step);
    return ticks;
}

std::string format_tick_value(double value) {
    // -0 compares equal to 0, so this stores +0.
    if (value == 0.0) value = 0.0; // no "-0"
    char text[32];
    std::snprintf(text, sizeof text, "%.12g", value);
    return text;
}

Point time_label_center(double tick_x, double top, double text_width, double text_height,
                        bool slanted) {
    if (!slanted) return Point{tick_x, top + text_height / 2.0};
    const double angle = SLANT_DEGREES * std::numbers::pi / 180.0;
    // The turned text's bounding box; moving the centre half its width left puts the box's right
    // edge on the tick.
    const double box_width = text_width * std::cos(angle) + text_height * std::sin(angle);
    const double box_height = text_width * std::sin(angle) + text_height * std::cos(angle);
    return Point{tick_x - box_width / 2.0, top + box_height / 2.0};
}

Box time_label_box(Point centre, double text_width, double text_height, bool slanted) {
    double box_width = text_width, box_height = text_height;
    if (slanted) {
        const double angle = SLANT_DEGREES * std::numbers::pi / 180.0;
        box_width = text_width * std::cos(angle) + text_height * std::sin(angle);
        box_height = text_width * std::sin(angle) + text_height * std::cos(angle);
    }
    return Box{centre.x - box_width / 2.0, centre.y - box_height / 2.0, centre.x + box_width / 2.0,
               centre.y + box_height / 2.0};
}

double y_label_center_x(const PlotArea& area, double widest_tick_label, double label_height,
                        double px_per_pt) {
    const double tick_room = (TICK_LENGTH_PT + TICK_PAD_PT + AXIS_LABEL_PAD_PT) * px_per_pt;
    return area.left - tick_room - widest_tick_label - label_height / 2.0;
}

} // namespace cellora
