#pragma once
// The battery report as one self-contained HTML page: no script, no outside
// file, the system's fonts, the charts inline, laid out for A4 in print.
#include <string>

#include "analysis/battery_report_data.h"

namespace cellora {

std::string battery_report_html(const BatteryReport& report);

} // namespace cellora
