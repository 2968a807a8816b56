#pragma once
// Writing the battery report to a file: the one call behind both the
// "导出报告" button of the health tab and `cellora --report FILE`.
#include <exception>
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
// Reads the series, so it runs on the thread that owns it.
void write_battery_report(const std::filesystem::path& path, const BatteryReportInputs& inputs);

// What went wrong, for "无法写入报告: {reason}" and the tab's message box:
// a filesystem_error's reason alone (its what() repeats the operation and
// the path, which the caller names already), else what().
std::string report_failure_reason(const std::exception& e);

} // namespace cellora
