#pragma once
// The report's two charts as inline SVG: text a browser draws and prints
// without any script or outside file.
#include <span>
#include <string>

#include "analysis/battery_report_usage.h"
#include "core/health_log.h"

namespace cellora {

// Shown in place of the capacity chart while the log holds fewer days.
inline constexpr const char* TOO_FEW_HEALTH_DAYS = "健康记录不足两天";

// The full-charge capacity per day as a line, the design capacity dashed,
// over the days of `rows` (oldest first); with fewer than two days the chart
// says TOO_FEW_HEALTH_DAYS.
std::string capacity_chart_svg(std::span<const HealthRow> rows);

// The points used on battery per day as bars, each labelled with its value.
std::string daily_use_chart_svg(std::span<const DayUse> days);

} // namespace cellora
