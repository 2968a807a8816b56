/*
 * Builders shared by the analysis tests: times on 2025-05-01 and offsets from them, readings on
 * battery or on mains with secsleft set to -1, and a series' state codes listed in index order.
 */
#pragma once
// Small builders shared by the analysis tests.
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/sample_series.h"
#include "core/battery_status.h"
#include "core/local_time.h"
#include "support/test_clock.h"

namespace cellora::testing {

// A time on 2025-05-01 (the day of the worked examples).
inline LocalTime at(int hour, int minute, int second = 0, int microsecond = 0) {
    return from_civil({2025, 5, 1, hour, minute, second, microsecond});
}

inline LocalTime plus(LocalTime t, double seconds) {
    return add_seconds(t, seconds);
}

inline PowerStatus on_battery(double percent) {
    PowerStatus s;
    s.percent = percent;
    s.secsleft = -1;
    s.power_plugged = false;
    return s;
}

inline PowerStatus on_mains(double percent, std::optional<std::int64_t> charge_rate_mw = {}) {
    PowerStatus s;
    s.percent = percent;
    s.secsleft = -1;
    s.power_plugged = true;
    // Only a given rate attaches a detail block, and it holds that rate alone; without one the
    // reading has no detail at all, which the reminder tests treat differently from a rate of 0.
    if (charge_rate_mw) {
        s.detail = DetailedStatus{};
        s.detail->charge_rate_mw = charge_rate_mw;
    }
    return s;
}

inline std::vector<StateCode> states_of(const SampleSeries& series) {
    std::vector<StateCode> out;
    for (std::size_t i = 0; i < series.size(); ++i) out.push_back(series.state(i));
    return out;
}

} // namespace cellora::testing
