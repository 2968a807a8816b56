/*
 * Picks the report format from the file's extension, renders the gathered report as JSON or HTML
 * text, and hands the whole text to platform::replace_file.
 */
#include "analysis/battery_report_file.h"

#include <algorithm>
#include <cctype>

#include "analysis/battery_report_html.h"
#include "analysis/battery_report_json.h"
#include "platform/replace_file.h"

namespace cellora {

ReportFormat report_format_for(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // Lowercasing first lets REPORT.JSON and report.Json both choose JSON; an empty or other
    // extension gives HTML.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".json" ? ReportFormat::Json : ReportFormat::Html;
}

std::string battery_report_text(const BatteryReport& report, ReportFormat format) {
    return format == ReportFormat::Json ? battery_report_json(report) : battery_report_html(report);
}

void write_battery_report(const std::filesystem::path& path, const BatteryReportInputs& inputs) {
    const std::string text =
        battery_report_text(gather_battery_report(inputs), report_format_for(path));
    platform::replace_file(path, text);
}

} // namespace cellora
