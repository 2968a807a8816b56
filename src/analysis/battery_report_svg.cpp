/*
 * Draws the report's two charts as SVG strings on a fixed 680×240 viewBox, with the plot area set
 * inside margins. capacity_chart_svg plots full and design capacity per day against a padded Scale
 * and adds dated vertical ticks from time_ticks. daily_use_chart_svg draws one bar per day against
 * a Scale that starts at zero. Both charts use y_grid for the horizontal grid lines and labels.
 * polyline_runs turns a point list with gaps into separate polylines and dots.
 */
#include "analysis/battery_report_svg.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "analysis/battery_report_markup.h"
#include "analysis/time_ticks.h"

namespace cellora {

namespace {

constexpr double WIDTH = 680, HEIGHT = 240;
constexpr double LEFT = 64, RIGHT = 16, TOP = 14, BOTTOM = 30;
// The plot area is 680 − 64 − 16 = 600 wide and 240 − 14 − 30 = 196 high.
constexpr double PLOT_W = WIDTH - LEFT - RIGHT, PLOT_H = HEIGHT - TOP - BOTTOM;
constexpr const char* FULL_COLOUR = "#0078d4";
constexpr const char* DESIGN_COLOUR = "#6c757d";
constexpr const char* BAR_COLOUR = "#dc3545";
constexpr const char* GRID_COLOUR = "#dee2e6";

// Opens the svg element only; each caller appends its own closing tag. The label is escaped into
// aria-label.
std::string open_svg(const char* label) {
    return fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {} {}" )"
                       R"(role="img" aria-label="{}" font-size="11">)",
                       WIDTH, HEIGHT, escape_html(label));
}

// A round step of 1, 2 or 5 times a power of ten that cuts `span` into at
// most six parts.
double round_step(double span) {
    // A zero, negative or NaN span falls back to a step of 1.
    if (!(span > 0.0)) return 1.0;
    const double raw = span / 6.0;
    // For a span of 1234, raw is about 205.7 and power is 100. Steps of 100 and 200 are too small,
    // so 500 is chosen.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) return m * power;
    // Reached only if floating-point rounding leaves 10 × power just below raw.
    return 10.0 * power;
}

struct Scale {
    double low = 0, high = 1, step = 1;
    // Maps low to the bottom of the plot (y = 210) and high to TOP. For example, with low 0 and
    // high 50, the value 25 lands at 14 + 196 − 98 = 112.
    double y(double v) const { return TOP + PLOT_H - (v - low) / (high - low) * PLOT_H; }
};

// With from_zero, low is lowered to 0 and no padding is added; otherwise 10% of the range is added
// on each side. Both ends then snap to multiples of the step. For example, 40000..50000 is padded
// to 39000..51000, the step is 2000, and the axis becomes 38000..52000.
Scale scale_of(double low, double high, bool from_zero) {
    if (from_zero) low = std::min(0.0, low);
    // Widens equal or inverted bounds, such as a single value, by 1 so the scale has a range.
    if (!(high > low)) high = low + 1.0;
    const double pad = from_zero ? 0.0 : (high - low) * 0.1;
    Scale s;
    s.step = round_step(high - low + 2 * pad);
    s.low = std::floor((low - pad) / s.step) * s.step;
    s.high = std::ceil((high + pad) / s.step) * s.step;
    if (!(s.high > s.low)) s.high = s.low + s.step;
    return s;
}

void y_grid(std::string& out, const Scale& s, const char* unit) {
    // The half-step tolerance keeps floating-point drift from skipping the top line. Labels are
    // whole numbers, and unit is appended unescaped.
    for (double v = s.low; v <= s.high + s.step / 2; v += s.step) {
        const double y = s.y(v);
        out += fmt::format(R"(<line x1="{}" y1="{:.1f}" x2="{}" y2="{:.1f}" stroke="{}"/>)", LEFT,
                           y, WIDTH - RIGHT, y, GRID_COLOUR);
        out +=
            fmt::format(R"(<text x="{}" y="{:.1f}" text-anchor="end" fill="#495057">{}{}</text>)",
                        LEFT - 6, y + 4, escape_html(fmt::format("{:.0f}", v)), unit);
    }
}

using Points = std::vector<std::optional<std::pair<double, double>>>;

// A polyline for every run of known values (a day without a row is no gap:
// the line joins its neighbours); a lone value as a dot.
void polyline_runs(std::string& out, const Points& points, const char* colour, const char* extra) {
    // Consecutive present points collect in run, and each nullopt ends the current run. extra is
    // inserted into the polyline tag as raw markup.
    std::vector<std::pair<double, double>> run;
    auto flush = [&] {
        if (run.size() == 1)
            out += fmt::format(R"(<circle cx="{:.1f}" cy="{:.1f}" r="2" fill="{}"/>)", run[0].first,
                               run[0].second, colour);
        if (run.size() > 1) {
            std::string xy;
            for (const auto& [x, y] : run)
                xy += fmt::format("{}{:.1f},{:.1f}", xy.empty() ? "" : " ", x, y);
            out += fmt::format(R"(<polyline points="{}" fill="none" stroke="{}" stroke-width="2" )"
                               R"(stroke-linejoin="round" {}/>)",
                               xy, colour, extra);
        }
        run.clear();
    };
    for (const auto& p : points) {
        if (p)
            run.push_back(*p);
        else
            flush();
    }
    flush();
}

} // namespace

std::string capacity_chart_svg(std::span<const HealthRow> rows) {
    std::string out = open_svg("满电容量与设计容量 (mWh)");
    // Rows with neither capacity are dropped, so they create no point and no gap; x positions
    // still follow the dates.
    std::vector<const HealthRow*> days;
    for (const HealthRow& r : rows)
        if (r.full_charged_capacity_mwh || r.designed_capacity_mwh) days.push_back(&r);
    // With fewer than two kept rows, or with the first and last rows on the same date, the chart
    // shows a message instead. This also keeps last − first from being zero in x_of.
    if (days.size() < 2 || days.front()->date == days.back()->date) {
        out += fmt::format(R"(<text x="{}" y="{}" text-anchor="middle" fill="#6c757d" )"
                           R"(font-size="14">{}</text></svg>)",
                           WIDTH / 2, HEIGHT / 2, escape_html(TOO_FEW_HEALTH_DAYS));
        return out;
    }
    const std::int64_t first = day_number(days.front()->date);
    const std::int64_t last = day_number(days.back()->date);
    // Every kept row has at least one value, so low and high end up finite.
    double low = INFINITY, high = -INFINITY;
    for (const HealthRow* r : days)
        for (const auto& v : {r->full_charged_capacity_mwh, r->designed_capacity_mwh})
            if (v) {
                low = std::min(low, static_cast<double>(*v));
                high = std::max(high, static_cast<double>(*v));
            }
    const Scale s = scale_of(low, high, false);
    y_grid(out, s, "");
    auto x_of = [&](std::int64_t day) {
        return LEFT + static_cast<double>(day - first) / static_cast<double>(last - first) * PLOT_W;
    };
    // The dated ticks of the window's other charts.
    const LocalTime left{first * 86400 * US_PER_SECOND}, right{last * 86400 * US_PER_SECOND};
    const auto ticks = time_ticks(left, right, tick_step(left, right));
    const auto labels = time_tick_labels(ticks, left, right);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        // Places each tick by its fraction of the seconds across the window, which matches x_of at
        // midnights.
        const double x =
            LEFT + seconds_between(left, ticks[i]) / seconds_between(left, right) * PLOT_W;
        out += fmt::format(R"(<line x1="{:.1f}" y1="{}" x2="{:.1f}" y2="{}" stroke="{}"/>)", x, TOP,
                           x, TOP + PLOT_H, GRID_COLOUR);
        out +=
            fmt::format(R"(<text x="{:.1f}" y="{}" text-anchor="middle" fill="#495057">{}</text>)",
                        x, HEIGHT - 10, escape_html(labels[i]));
    }
    Points full, design;
    std::optional<std::int64_t> previous;
    for (const HealthRow* r : days) {
        const std::int64_t day = day_number(r->date);
        // Only the first row of each day is plotted; this catches repeated days only when they are
        // next to each other.
        if (previous && day == *previous) continue; // one point a day
        previous = day;
        auto point =
            [&](const std::optional<std::int64_t>& v) -> std::optional<std::pair<double, double>> {
            // A missing value breaks the line of that series alone; the other series continues
            // through the day.
            if (!v) return std::nullopt;
            return std::pair{x_of(day), s.y(static_cast<double>(*v))};
        };
        full.push_back(point(r->full_charged_capacity_mwh));
        design.push_back(point(r->designed_capacity_mwh));
    }
    // The design line is drawn first so the full-capacity line is painted over it.
    polyline_runs(out, design, DESIGN_COLOUR, R"(stroke-dasharray="6 4")");
    polyline_runs(out, full, FULL_COLOUR, "");
    out += "</svg>";
    return out;
}

std::string daily_use_chart_svg(std::span<const DayUse> days) {
    std::string out = open_svg("每天使用电池的电量 (百分点)");
    double high = 0.0;
    for (const DayUse& d : days) high = std::max(high, d.percent_points);
    // The axis reaches at least 10, so days with small values don't fill the whole plot height.
    const Scale s = scale_of(0.0, std::max(high, 10.0), true);
    y_grid(out, s, "%");
    // Each day gets an equal slot, for example 600 / 7 ≈ 85.7. The max with 1 avoids dividing by
    // zero when there are no days, in which case only the grid is drawn.
    const double slot = PLOT_W / static_cast<double>(std::max<std::size_t>(days.size(), 1));
    for (std::size_t i = 0; i < days.size(); ++i) {
        // Negative totals are clamped to 0 so bars never reach below the axis.
        const double v = std::max(days[i].percent_points, 0.0);
        const double x = LEFT + slot * static_cast<double>(i);
        const double top = s.y(v);
        // The bar spans the middle 60% of its slot and runs from the value down to the baseline at
        // y = 210.
        out +=
            fmt::format(R"(<rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" fill="{}"/>)",
                        x + slot * 0.2, top, slot * 0.6, TOP + PLOT_H - top, BAR_COLOUR);
        out += fmt::format(
            R"(<text x="{:.1f}" y="{:.1f}" text-anchor="middle" fill="#212529">{}</text>)",
            x + slot / 2, top - 4, escape_html(fmt::format("{:.1f}%", v)));
        out +=
            fmt::format(R"(<text x="{:.1f}" y="{}" text-anchor="middle" fill="#495057">{}</text>)",
                        x + slot / 2, HEIGHT - 10, escape_html(format_month_day(days[i].date)));
    }
    out += "</svg>";
    return out;
}

} // namespace cellora
