#pragma once
// Writing the battery report to a file: the one call behind both the
// "导出报告" button of the health tab and `cellora --report FILE`.
#include <filesystem>
#include <string>

#include "analysis/battery_report_data.h"

namespace cellora {

enum class ReportFormat { Html, Json };

// JSON for a name ending in ".json" (any case), HTML for every other.
ReportFormat report_format_for(const std::filesystem::path& path);

std::string battery_report_text(const BatteryReport& report, ReportFormat format);

// Gathers the report from what the caller holds in memory and replaces the
// file at `path` with it in the format its name asks for, whole or not at
// all. Throws std::filesystem::filesystem_error (its what() names the
// reason) when the file cannot be written.
void write_battery_report(const std::filesystem::path& path, const BatteryReportInputs& inputs);

} // namespace cellora
