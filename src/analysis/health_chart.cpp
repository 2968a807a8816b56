/*
 * Builds the health tab's capacity chart. Rows are sorted by date and cut to one per day, and the
 * days with a positive capacity become the full and design lines. The full line's first and last
 * day set the window, with a tick step of at least a day. capacity_axis then fits round ticks to
 * the values of both lines, and capacity_steps_for_height gives it the step count for a plot
 * height.
 */
#include "analysis/health_chart.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace cellora {

namespace {

// A flat line or a narrow band still gets this share of its value as room,
// so that a constant design capacity is not drawn on the plot's edge.
constexpr double MIN_ROOM_SHARE = 0.02;
// Room above and below the values, as a share of their spread.
constexpr double ROOM_SHARE = 0.05;

// The rows by date, the first row of each day only.
std::vector<HealthRow> one_row_per_day(std::span<const HealthRow> rows) {
    // stable_sort keeps the input order within a day, so the unique after it keeps the first row
    // given for each date.
    std::vector<HealthRow> days(rows.begin(), rows.end());
    std::stable_sort(days.begin(), days.end(),
                     [](const HealthRow& a, const HealthRow& b) { return a.date < b.date; });
    days.erase(std::unique(days.begin(), days.end(),
                           [](const HealthRow& a, const HealthRow& b) { return a.date == b.date; }),
               days.end());
    return days;
}

bool usable(const std::optional<std::int64_t>& mwh) {
    return mwh.has_value() && *mwh > 0;
}

} // namespace

LocalTime start_of(LocalDate date) {
    return from_civil({date.year, date.month, date.day, 0, 0, 0, 0});
}

int health_chart_days(std::span<const HealthRow> rows) {
    const std::vector<HealthRow> days = one_row_per_day(rows);
    return static_cast<int>(std::count_if(days.begin(), days.end(), [](const HealthRow& row) {
        return usable(row.full_charged_capacity_mwh);
    }));
}

std::optional<HealthChart> health_chart(std::span<const HealthRow> rows) {
    HealthChart chart;
    for (const HealthRow& row : one_row_per_day(rows)) {
        const LocalTime day = start_of(row.date);
        if (usable(row.full_charged_capacity_mwh))
            chart.full.push_back({day, static_cast<double>(*row.full_charged_capacity_mwh)});
        if (usable(row.designed_capacity_mwh))
            chart.design.push_back({day, static_cast<double>(*row.designed_capacity_mwh)});
    }
    // The window comes from the full line alone; design points on days without a full-charge
    // capacity can lie outside it.
    if (chart.full.size() < static_cast<std::size_t>(MIN_HEALTH_CHART_DAYS)) return std::nullopt;
    const LocalTime left = chart.full.front().time;
    const LocalTime right = chart.full.back().time;
    TickStep step = tick_step(left, right);
    // A step in months is always coarser than a day, so only a step in minutes is raised to the
    // floor.
    if (step.months == 0 && step.minutes < MIN_HEALTH_TICK_STEP.minutes)
        step = MIN_HEALTH_TICK_STEP;
    chart.window = XWindow{left, right, step};
    return chart;
}

CapacityAxis capacity_axis(std::span<const CapacityPoint> full,
                           std::span<const CapacityPoint> design, int max_steps) {
    max_steps = std::clamp(max_steps, 1, MAX_CAPACITY_STEPS);
    double lowest = INFINITY;
    double highest = -INFINITY;
    for (const auto points : {full, design})
        for (const CapacityPoint& point : points) {
            lowest = std::min(lowest, point.mwh);
            highest = std::max(highest, point.mwh);
        }
    // With no points at all both ends stay infinite; they become 0, and the room of 1 below then
    // gives an axis from 0 to 1.
    if (!std::isfinite(lowest) || !std::isfinite(highest)) lowest = highest = 0.0;
    // E.g. full 45000 and design 50000: room is max(250, 1000, 1) = 1000, so the values to cover
    // run from 44000 to 51000.
    const double room =
        std::max({(highest - lowest) * ROOM_SHARE, std::abs(highest) * MIN_ROOM_SHARE, 1.0});
    const double low_value = std::max(0.0, lowest - room);
    const double high_value = highest + room;

    constexpr std::array<double, 4> NICE{1.0, 2.0, 2.5, 5.0};
    const double spread = high_value - low_value;
    // One power of ten below the rough step, so the finest fitting step is met.
    double scale = std::pow(10.0, std::floor(std::log10(spread / max_steps)) - 1.0);
    for (;; scale *= 10.0) {
        for (const double nice : NICE) {
            const double step = nice * scale;
            const double low = std::floor(low_value / step) * step;
            const double high = std::ceil(high_value / step) * step;
            // llround absorbs the rounding error of the division, so a whole count is not read as
            // one more or one less.
            const auto count = static_cast<int>(std::llround((high - low) / step));
            // Steps are tried from fine to coarse, so the first one that fits is the finest round
            // step within max_steps.
            if (count > max_steps) continue;
            CapacityAxis axis{low, high, step, {}};
            for (int i = 0; i <= count; ++i) axis.ticks.push_back(low + i * step);
            return axis;
        }
    }
}

int capacity_steps_for_height(double plot_height_pt, double label_pt) {
    // Zero, negative or NaN sizes give one interval; the negated comparisons are what also catch
    // NaN.
    if (!(label_pt > 0.0) || !(plot_height_pt > 0.0)) return 1;
    // Each interval needs twice the label height: a 200 pt plot with 12 pt labels fits floor(8.33)
    // = 8.
    const double fitting = std::floor(plot_height_pt / (2.0 * label_pt));
    return static_cast<int>(std::clamp(fitting, 1.0, static_cast<double>(MAX_CAPACITY_STEPS)));
}

} // namespace cellora
