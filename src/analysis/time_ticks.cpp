/*
 * Chooses a step for a chart's time axis, places ticks at it and labels them. tick_step prefers a
 * fifth of a span of up to a day when that fifth is itself a round step. Otherwise it takes the
 * first round step that keeps the intervals within MAX_TICK_INTERVALS. time_ticks aligns ticks to
 * multiples of the step: week steps to Mondays, month steps to month starts, with at most
 * MAX_TIME_TICKS of them. Labels show hour and minute, a date at midnight, or year and month for
 * month steps.
 */
#include "analysis/time_ticks.h"

#include <algorithm>
#include <cstdio>

#include "core/rounding.h"

namespace cellora {

namespace {

constexpr std::int64_t US_PER_MINUTE = 60 * US_PER_SECOND;
// 1970-01-05, the first Monday of the local epoch: weeks count from it.
constexpr std::int64_t FIRST_MONDAY_US = 4 * MINUTES_PER_DAY * US_PER_MINUTE;
// The mean month of the Gregorian calendar, to weigh month steps by.
constexpr double SECONDS_PER_MONTH = 365.2425 / 12.0 * 86'400.0;

// Rounds toward negative infinity, so ticks before the epoch align like those after it.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

double step_seconds(TickStep step) {
    // Month steps are weighed by the mean month, so a month step's length is approximate, used
    // only to choose a step.
    return step.months > 0 ? step.months * SECONDS_PER_MONTH : step.minutes * 60.0;
}

bool is_round(std::int64_t minutes) {
    return std::find(ROUND_TICK_STEPS.begin(), ROUND_TICK_STEPS.end(),
                     TickStep::of_minutes(minutes)) != ROUND_TICK_STEPS.end();
}

std::vector<LocalTime> minute_ticks(LocalTime left, LocalTime right, std::int64_t minutes) {
    std::vector<LocalTime> ticks;
    const std::int64_t step = std::max<std::int64_t>(1, minutes) * US_PER_MINUTE;
    // Whole-week steps count from a Monday; every other step counts from the epoch.
    const std::int64_t origin = minutes % MINUTES_PER_WEEK == 0 ? FIRST_MONDAY_US : 0;
    // The first multiple at or after the left edge.
    std::int64_t tick = origin - floor_div(origin - left.us, step) * step;
    for (; tick <= right.us && ticks.size() < MAX_TIME_TICKS; tick += step)
        ticks.push_back(LocalTime{tick});
    return ticks;
}

std::vector<LocalTime> month_ticks(LocalTime left, LocalTime right, int months) {
    std::vector<LocalTime> ticks;
    const CivilTime first = to_civil(left);
    // Months counted from January of year 0, the first at or after the left edge.
    std::int64_t month = std::int64_t{first.year} * 12 + (first.month - 1);
    // A left edge exactly at a month's start keeps that month; any later moment moves on to the
    // next.
    if (from_civil(CivilTime{first.year, first.month, 1, 0, 0, 0, 0}) < left) ++month;
    // Rounds the month count up to a multiple of the step, e.g. month 7 with step 3: floor(-7 / 3)
    // = -3, giving month 9.
    month = -floor_div(-month, months) * months;
    for (; ticks.size() < MAX_TIME_TICKS; month += months) {
        // Floor division recovers year and month, so the month number stays in 1 to 12.
        const auto year = static_cast<int>(floor_div(month, 12));
        const LocalTime tick = from_civil(
            CivilTime{year, static_cast<int>(month - std::int64_t{year} * 12) + 1, 1, 0, 0, 0, 0});
        if (tick > right) break;
        ticks.push_back(tick);
    }
    return ticks;
}

std::string two_digits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

std::string date_label(const CivilTime& c) {
    return two_digits(c.month) + "-" + two_digits(c.day);
}

std::string month_label(const CivilTime& c) {
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d", c.year, c.month);
    return text;
}

std::string time_label(const CivilTime& c) {
    return two_digits(c.hour) + ":" + two_digits(c.minute);
}

} // namespace

std::int64_t tick_interval_minutes(LocalTime left, LocalTime right) {
    // A zero or reversed span counts as one minute.
    const double span_minutes = std::max(1.0, seconds_between(left, right) / 60.0);
    // A fifth of the span, rounded half to even and at least one minute: a 2-hour span gives 24
    // minutes.
    return std::max<std::int64_t>(1,
                                  static_cast<std::int64_t>(round_half_even(span_minutes / 5.0)));
}

TickStep tick_step(LocalTime left, LocalTime right) {
    const double span = seconds_between(left, right);
    // The fifth only counts for spans of up to a day, and only when it is itself one of the round
    // steps.
    if (span <= MINUTES_PER_DAY * 60.0) {
        const std::int64_t fifth = tick_interval_minutes(left, right);
        if (is_round(fifth)) return TickStep::of_minutes(fifth);
    }
    for (const TickStep step : ROUND_TICK_STEPS)
        if (span / step_seconds(step) <= MAX_TICK_INTERVALS) return step;
    // A span too wide for every round step gets the last one.
    return ROUND_TICK_STEPS.back();
}

std::vector<LocalTime> time_ticks(LocalTime left, LocalTime right, TickStep step) {
    // A reversed range has no ticks.
    if (right < left) return {};
    if (step.months > 0) return month_ticks(left, right, step.months);
    return minute_ticks(left, right, step.minutes);
}

std::vector<std::string> time_tick_labels(std::span<const LocalTime> ticks, LocalTime left,
                                          LocalTime right, TickStep step) {
    std::vector<std::string> labels;
    labels.reserve(ticks.size());
    bool any_midnight = false;
    for (const LocalTime tick : ticks) {
        const CivilTime c = to_civil(tick);
        if (step.months > 0) {
            labels.push_back(month_label(c));
            continue;
        }
        const bool midnight = c.hour == 0 && c.minute == 0;
        any_midnight |= midnight;
        labels.push_back(midnight ? date_label(c) : time_label(c));
    }
    // On a span longer than a day with no midnight tick, the first label gains its date, so the
    // day can still be read.
    if (step.months == 0 && !any_midnight && !ticks.empty() &&
        seconds_between(left, right) > MINUTES_PER_DAY * 60.0) {
        const CivilTime c = to_civil(ticks.front());
        labels.front() = date_label(c) + " " + time_label(c);
    }
    return labels;
}

} // namespace cellora
