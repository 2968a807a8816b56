#pragma once
// What the capacity chart of the health tab draws, from the rows of the
// health log: the full-charge capacity of every day, the design capacity as
// its own line, the time window with the dated ticks of the other charts, and
// a capacity axis of round steps that keeps the wear visible.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/chart_geometry.h"
#include "analysis/time_ticks.h"
#include "core/health_log.h"
#include "core/local_time.h"

namespace cellora {

// Fewer days than this draw no chart: one point makes no line.
inline constexpr int MIN_HEALTH_CHART_DAYS = 2;
// Rows are daily, so ticks between days would name times no row has.
inline constexpr TickStep MIN_HEALTH_TICK_STEP = TickStep::of_minutes(MINUTES_PER_DAY);
// The most intervals the capacity axis is cut into.
inline constexpr int MAX_CAPACITY_STEPS = 9;

struct CapacityPoint {
    LocalTime time; // the day's midnight
    double mwh = 0.0;
    bool operator==(const CapacityPoint&) const = default;
};

// The axis from `low` to `high` (mWh) with a tick every `step`.
struct CapacityAxis {
    double low = 0.0;
    double high = 0.0;
    double step = 0.0;
    std::vector<double> ticks;
    bool operator==(const CapacityAxis&) const = default;
};

struct HealthChart {
    std::vector<CapacityPoint> full;   // days with a full-charge capacity, oldest first
    std::vector<CapacityPoint> design; // days with a design capacity, oldest first
    XWindow window;                    // the first day to the last
};

// The midnight that starts `date`.
LocalTime start_of(LocalDate date);

// Distinct days with a non-zero full-charge capacity.
int health_chart_days(std::span<const HealthRow> rows);

// The chart of every day, whatever range the other charts show; none while
// fewer than MIN_HEALTH_CHART_DAYS days have a full-charge capacity. Rows may
// come in any order; a day given twice counts once, with its first row.
std::optional<HealthChart> health_chart(std::span<const HealthRow> rows);

// The round step (1, 2, 2.5 or 5 times a power of ten) that cuts the values
// into at most `max_steps` intervals (at least 1, at most MAX_CAPACITY_STEPS),
// the axis widened to whole steps around them with a little room above and
// below, never below 0. A flat line gets room of its own.
CapacityAxis capacity_axis(std::span<const CapacityPoint> full,
                           std::span<const CapacityPoint> design, int max_steps);

// How many intervals fit a plot of this height in points when each tick
// label wants `label_pt` points and as much again of space.
int capacity_steps_for_height(double plot_height_pt, double label_pt);

} // namespace cellora
