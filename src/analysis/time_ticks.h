#pragma once
// Where the time axis of both charts puts its major ticks and what their
// labels say. Steps are round for the span shown (a few minutes up to months).
// A label names a date only where the tick is that date's midnight, so no
// label reads as a time it is not: a tick at 21:00 never reads as its date,
// which the next tick, three hours on, would seem to follow a day later.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/local_time.h"

namespace cellora {

// A step of whole minutes, or of calendar months (minutes then 0).
struct TickStep {
    std::int64_t minutes = 0;
    int months = 0;
    static constexpr TickStep of_minutes(std::int64_t n) { return {n, 0}; }
    static constexpr TickStep of_months(int n) { return {0, n}; }
    bool operator==(const TickStep&) const = default;
};

inline constexpr std::int64_t MINUTES_PER_HOUR = 60;
inline constexpr std::int64_t MINUTES_PER_DAY = 24 * MINUTES_PER_HOUR;
inline constexpr std::int64_t MINUTES_PER_WEEK = 7 * MINUTES_PER_DAY;

// The round steps, finest first. Steps of minutes all divide a day or are
// whole days, so their ticks fall on the same times every day; weeks start on
// Mondays, months on their first day. Months beyond one keep a year of
// history at a handful of ticks.
inline constexpr std::array ROUND_TICK_STEPS{
    TickStep::of_minutes(1),
    TickStep::of_minutes(2),
    TickStep::of_minutes(5),
    TickStep::of_minutes(10),
    TickStep::of_minutes(15),
    TickStep::of_minutes(30),
    TickStep::of_minutes(MINUTES_PER_HOUR),
    TickStep::of_minutes(2 * MINUTES_PER_HOUR),
    TickStep::of_minutes(3 * MINUTES_PER_HOUR),
    TickStep::of_minutes(6 * MINUTES_PER_HOUR),
    TickStep::of_minutes(12 * MINUTES_PER_HOUR),
    TickStep::of_minutes(MINUTES_PER_DAY),
    TickStep::of_minutes(2 * MINUTES_PER_DAY),
    TickStep::of_minutes(MINUTES_PER_WEEK),
    TickStep::of_minutes(2 * MINUTES_PER_WEEK),
    TickStep::of_months(1),
    TickStep::of_months(2),
    TickStep::of_months(3),
    TickStep::of_months(6),
    TickStep::of_months(12),
};

// A round step is chosen that cuts the span into at most this many intervals,
// which gives about four to eight ticks.
inline constexpr double MAX_TICK_INTERVALS = 8.0;

// A fifth of the window's minutes, halves to even, at least 1.
std::int64_t tick_interval_minutes(LocalTime left, LocalTime right);

// For a window of up to a day, a fifth of its minutes when that is a round
// step; otherwise, and for every longer window, the finest round step that
// gives at most MAX_TICK_INTERVALS intervals (the coarsest beyond that).
TickStep tick_step(LocalTime left, LocalTime right);

// The ticks of `step` inside [left, right], edges included, at most
// MAX_TIME_TICKS of them. Minute steps sit on whole multiples counted from
// midnight (weeks from a Monday midnight), so ticks stay put while the window
// slides; month steps on the first of every month whose number from January
// is a multiple of the step.
inline constexpr std::size_t MAX_TIME_TICKS = 1000;
std::vector<LocalTime> time_ticks(LocalTime left, LocalTime right, TickStep step);

// Month steps label every tick "%Y-%m": a year of history reads its years.
// Steps of minutes label a tick at midnight "%m-%d" and every other one
// "%H:%M"; a window of more than a day without a midnight tick labels its
// first tick "%m-%d %H:%M", so that the day shown is never a guess.
std::vector<std::string> time_tick_labels(std::span<const LocalTime> ticks, LocalTime left,
                                          LocalTime right, TickStep step);

} // namespace cellora
