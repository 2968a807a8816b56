#pragma once
// The battery report's numbers as one JSON object, for scripts and shops:
// keys in English snake_case, times in ISO 8601 with their UTC offset.
#include <functional>
#include <string>

#include "analysis/battery_report_data.h"

namespace cellora {

// Seconds east of UTC that the local wall clock stood at `t`.
using UtcOffsetAt = std::function<int(LocalTime)>;
// This machine's time zone, as the C library knows it.
int system_utc_offset(LocalTime t);

// "2025-05-01T14:03:27+08:00".
std::string format_iso_with_offset(LocalTime t, int offset_seconds);

std::string battery_report_json(const BatteryReport& report,
                                const UtcOffsetAt& offset_at = system_utc_offset);

} // namespace cellora
