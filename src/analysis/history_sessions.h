#pragma once
// The finished stretches of the whole series: consecutive samples in one
// state without a gap between them, newest first.
#include <cstdint>
#include <vector>

#include "analysis/sample_series.h"
#include "core/local_time.h"

namespace cellora {

// Stretches of two samples or more that last less than this are dropped.
inline constexpr std::int64_t MIN_SESSION_SECONDS = 60;

struct HistorySession {
    LocalTime start_time;
    LocalTime end_time;
    double start_percent = 0.0;
    double end_percent = 0.0;
    StateCode state_code = STATE_ON_BATTERY;
    std::int64_t duration_seconds = 0; // cut toward zero
    bool operator==(const HistorySession&) const = default;
};

// Reads the series' session index, so the cost follows the number of state
// changes and wide gaps, not the number of samples.
std::vector<HistorySession> get_history_sessions(const SampleSeries& series);

// The same cut by a walk over every sample and a median of every spacing: the
// definition that the indexed cut must match, and its yardstick.
std::vector<HistorySession> get_history_sessions_full_scan(const SampleSeries& series);

} // namespace cellora
