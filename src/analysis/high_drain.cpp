/*
 * Classifies each new reading and applies the high-drain rule. A window reaches back from a sample
 * over the samples at most 300 s older, and it counts when its newest percent is at least 4 points
 * below its oldest. A window that is found can be marked, and the window just before it can be
 * checked the same way.
 */
#include "analysis/high_drain.h"

namespace cellora {

namespace {

// The oldest index reached walking back from `start` while samples lie at
// most 300 s before `reference`.
std::size_t window_start(const SampleSeries& series, std::size_t start, LocalTime reference) {
    std::size_t j = start;
    while (j > 0 && seconds_between(series.time(j - 1), reference) <= HIGH_DRAIN_WINDOW_SECONDS)
        --j;
    return j;
}

bool dropped(const SampleSeries& series, std::size_t older, std::size_t newer) {
    return series.percent(newer) - series.percent(older) <= HIGH_DRAIN_DROP_POINTS;
}

} // namespace

StateCode classify_reading(const PowerStatus& reading) {
    if (!reading.power_plugged) return STATE_ON_BATTERY;
    const auto rate = reading.charge_rate_mw();
    // An unknown charge rate counts as charging; only an exact 0 counts as full.
    return rate && *rate == 0 ? STATE_FULL : STATE_CHARGING;
}

std::optional<std::size_t> find_high_drain_window(const SampleSeries& series) {
    if (series.size() < 2) return std::nullopt;
    const std::size_t newest = series.size() - 1;
    const std::size_t j = window_start(series, newest, series.time(newest));
    // j == newest means no other sample lies within 300 s, and a single sample makes no window.
    if (j == newest || !dropped(series, j, newest)) return std::nullopt;
    return j;
}

void mark_high_drain(SampleSeries& series, std::size_t from) {
    for (std::size_t i = from; i < series.size(); ++i) {
        const StateCode s = series.state(i);
        if (s != STATE_CHARGING && s != STATE_FULL) series.set_state(i, STATE_HIGH_DRAIN);
    }
}

bool previous_window_drained(const SampleSeries& series, std::size_t start) {
    if (start == 0) return false;
    const std::size_t k = window_start(series, start, series.time(start));
    return k < start && dropped(series, k, start);
}

} // namespace cellora
