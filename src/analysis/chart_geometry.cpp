/*
 * Turns the sample lists into what the charts draw. A gap threshold, taken from the median spacing
 * of neighbouring times, decides which neighbours build_history_segments joins into coloured
 * segments and fill chunks, and where insert_gap_breaks puts a NaN point so the line breaks. The
 * window functions pick each chart's edges and tick step, and read the passed Clock only when
 * there are no samples.
 */
#include "analysis/chart_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cellora {

namespace {

// Half of a microsecond span, a half microsecond going to the even neighbour.
std::int64_t half_span_us(std::int64_t span_us) {
    if (span_us < 0) return -half_span_us(-span_us);
    std::int64_t half = span_us / 2;
    // An odd span leaves a half microsecond, which goes up only when the truncated half is odd: a
    // span of 3 gives 2, and a span of 5 also gives 2.
    if (span_us % 2 != 0 && half % 2 != 0) ++half;
    return half;
}

StateCode state_at(std::span<const StateCode> states, std::size_t i) {
    return i < states.size() ? states[i] : STATE_ON_BATTERY;
}

std::string_view color_of(StateCode state) {
    if (state == STATE_CHARGING || state == STATE_FULL) return COLOR_CHARGE;
    if (state == STATE_HIGH_DRAIN) return COLOR_FAST_DRAIN;
    return COLOR_DISCHARGE;
}

LocalTime minus_span(LocalTime t) {
    return add_seconds(t, -MIN_PLOT_SPAN_SECONDS);
}
LocalTime plus_span(LocalTime t) {
    return add_seconds(t, MIN_PLOT_SPAN_SECONDS);
}

} // namespace

std::optional<double> median_of(std::span<double> values) {
    if (values.empty()) return std::nullopt;
    const std::size_t mid = values.size() / 2;
    // nth_element puts the upper middle at mid with nothing larger before it, so for an even count
    // the lower middle is the largest of the first mid values: {4,1,3,2} gives 3 and 2, and a
    // median of 2.5.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid),
                     values.end());
    const double upper = values[mid];
    if (values.size() % 2 == 1) return upper;
    const double lower = *std::max_element(values.begin(), values.begin() + mid);
    return (lower + upper) / 2.0;
}

double gap_threshold_for_median(std::optional<double> median_spacing_seconds) {
    if (!median_spacing_seconds) return GAP_FLOOR_SECONDS;
    // A median spacing of 120 s gives 600 s; one of 30 s gives 150 s, which is raised to the 300 s
    // floor.
    return std::max(GAP_FLOOR_SECONDS, GAP_MEDIAN_FACTOR * *median_spacing_seconds);
}

double gap_threshold(std::span<const LocalTime> times) {
    if (times.size() < 2) return GAP_FLOOR_SECONDS;
    std::vector<double> spacings;
    spacings.reserve(times.size() - 1);
    for (std::size_t i = 1; i < times.size(); ++i)
        spacings.push_back(seconds_between(times[i - 1], times[i]));
    return gap_threshold_for_median(median_of(spacings));
}

HistorySegments build_history_segments(std::span<const LocalTime> times,
                                       std::span<const double> percents,
                                       std::span<const StateCode> states, double threshold) {
    HistorySegments out;
    const std::size_t n = std::min(times.size(), percents.size());
    if (n < 2) return out;
    out.segments.reserve(n - 1);
    out.colors.reserve(n - 1);
    FillChunk open;
    auto add_to_open_chunk = [&](std::size_t i) {
        if (!std::isfinite(percents[i])) return;
        open.times.push_back(times[i]);
        open.percents.push_back(percents[i]);
    };
    auto close_open_chunk = [&] {
        // A chunk of one point has no area to fill and is dropped: times 0, 60 and 1000 s at a 300
        // s threshold give one segment and one chunk of two points, and the lone third point is
        // left out.
        if (open.times.size() > 1) out.fill_chunks.push_back(std::move(open));
        open = FillChunk{};
    };
    add_to_open_chunk(0);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // A percent that could not be read is a break like a gap: a line
        // through it would be a guess, and a NaN must never reach a painter.
        const bool joined = std::isfinite(percents[i]) && std::isfinite(percents[i + 1]) &&
                            seconds_between(times[i], times[i + 1]) <= threshold;
        if (joined) {
            out.segments.push_back({{times[i], percents[i]}, {times[i + 1], percents[i + 1]}});
            // A segment takes the colour of the state at its later point.
            out.colors.push_back(color_of(state_at(states, i + 1)));
        } else {
            close_open_chunk();
        }
        add_to_open_chunk(i + 1);
    }
    close_open_chunk();
    return out;
}

BrokenLine insert_gap_breaks(std::span<const LocalTime> times, std::span<const double> percents,
                             double threshold) {
    BrokenLine out;
    const std::size_t n = std::min(times.size(), percents.size());
    out.times.reserve(n);
    out.percents.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        out.times.push_back(times[i]);
        out.percents.push_back(percents[i]);
        if (i + 1 < n && seconds_between(times[i], times[i + 1]) > threshold) {
            // The break sits halfway between the two samples, at 10:10 for samples at 10:00 and
            // 10:20, so the painter meets the NaN inside the gap.
            const std::int64_t span_us = times[i + 1].us - times[i].us;
            out.times.push_back(LocalTime{times[i].us + half_span_us(span_us)});
            out.percents.push_back(std::numeric_limits<double>::quiet_NaN());
        }
    }
    return out;
}

std::vector<LocalTime> time_ticks(const XWindow& window) {
    return time_ticks(window.left, window.right, window.tick_step);
}

XWindow history_x_window(std::span<const LocalTime> times, LocalTime now, Clock& clock,
                         std::optional<LocalTime> cut) {
    if (times.empty()) {
        const LocalTime t = clock.now();
        return {minus_span(t), t, EMPTY_CHART_TICK_STEP};
    }
    const LocalTime first = cut.value_or(times.front());
    const LocalTime right =
        seconds_between(first, now) <= MIN_PLOT_SPAN_SECONDS ? plus_span(first) : now;
    return {first, right, tick_step(first, right)};
}

XWindow forecast_x_window(std::span<const LocalTime> times, LocalTime now,
                          std::optional<LocalTime> predicted_end_time, Clock& clock,
                          std::optional<LocalTime> cut) {
    if (times.empty()) {
        const LocalTime t = clock.now();
        return {t, plus_span(t), EMPTY_CHART_TICK_STEP};
    }
    const LocalTime right =
        predicted_end_time && *predicted_end_time > now ? *predicted_end_time : now;
    LocalTime left = cut.value_or(times.front());
    // Too short a span is widened leftwards to 15 minutes before the right edge, which can reach
    // past the first sample.
    if (seconds_between(left, right) < MIN_PLOT_SPAN_SECONDS) left = minus_span(right);
    return {left, right, tick_step(left, right)};
}

} // namespace cellora
