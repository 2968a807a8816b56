#pragma once
// `cellora --report FILE`: the battery report from the data folder's files,
// with the live values of a reading when there is a battery.
#include <filesystem>
#include <optional>
#include <ostream>

#include "core/battery_status.h"
#include "core/local_time.h"

namespace cellora {

// Loads battery_log.csv and battery_health.csv from `data_folder` as the
// window loads them, writes the report to `file`, and prints
// "报告已保存: {file}" to `out` (status 0) or "无法写入报告: {reason}" to
// `err` (status 1). `reading` is none without a battery; the battery's name
// in the report is the reading's.
int run_report_command(const std::filesystem::path& file, const std::filesystem::path& data_folder,
                       const std::optional<PowerStatus>& reading, LocalTime now, std::ostream& out,
                       std::ostream& err);

} // namespace cellora
