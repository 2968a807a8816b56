#pragma once
// A week of battery use and a month of health rows, small enough to work out
// every figure of the report by hand (see battery_report_test.cpp).
#include <vector>

#include "analysis/sample_series.h"
#include "core/health_log.h"
#include "core/local_time.h"

namespace cellora::testing {

inline LocalTime on(int month, int day, int hour, int minute = 0) {
    return from_civil({2025, month, day, hour, minute, 0, 0});
}

// Thursday 2025-05-01 at noon.
inline LocalTime report_now() {
    return on(5, 1, 12);
}

// Samples a minute apart from `from`, the percent moving linearly from `p0`
// to `p1` over `minutes` minutes (minutes + 1 samples).
inline void add_run(SampleSeries& s, LocalTime from, int minutes, double p0, double p1,
                    StateCode state) {
    for (int k = 0; k <= minutes; ++k)
        s.append(add_seconds(from, 60.0 * k), p0 + (p1 - p0) * k / minutes, state);
}

inline SampleSeries report_series() {
    SampleSeries s;
    // 04-10: an hour on battery, 100 → 75 (25 points an hour).
    add_run(s, on(4, 10, 10), 60, 100.0, 75.0, STATE_ON_BATTERY);
    add_run(s, on(4, 10, 11, 1), 59, 76.0, 100.0, STATE_CHARGING);
    // 04-29: a lone sample on battery two hours before a run: the gap is no use.
    s.append(on(4, 29, 8), 95.0, STATE_ON_BATTERY);
    // Two hours on battery, 90 → 60 (15 an hour), then an hour's charge.
    add_run(s, on(4, 29, 10), 120, 90.0, 60.0, STATE_ON_BATTERY);
    add_run(s, on(4, 29, 12, 1), 59, 61.0, 90.0, STATE_CHARGING);
    // 04-30: an hour on battery, 100 → 80 (20 an hour), half an hour of high
    // drain, 79.5 → 64.5 (30 an hour), a charge.
    add_run(s, on(4, 30, 8), 60, 100.0, 80.0, STATE_ON_BATTERY);
    add_run(s, on(4, 30, 9, 1), 30, 79.5, 64.5, STATE_HIGH_DRAIN);
    add_run(s, on(4, 30, 9, 32), 58, 65.0, 95.0, STATE_CHARGING);
    // 05-01: an hour on battery, 80 → 70 (10 an hour), then mains.
    add_run(s, on(5, 1, 10), 60, 80.0, 70.0, STATE_ON_BATTERY);
    add_run(s, on(5, 1, 11, 1), 10, 70.0, 75.0, STATE_CHARGING);
    return s;
}

// The health falls 0.1 points a day: 100 on 04-10, 97.9 on 05-01.
inline std::vector<HealthRow> report_health_rows() {
    return {
        {{2025, 4, 10}, 50000, 50000, 100}, {{2025, 4, 17}, 49650, 50000, 105},
        {{2025, 4, 24}, 49300, 50000, 110}, {{2025, 4, 29}, 49050, 50000, std::nullopt},
        {{2025, 5, 1}, 48950, 50000, 120},
    };
}

} // namespace cellora::testing
