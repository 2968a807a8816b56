#pragma once
// The text of battery_log.csv: its name, its header and its rows. Every
// writer and reader of the log takes the format from here.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/battery_status.h"
#include "core/local_time.h"

namespace cellora {

inline constexpr const char* LOG_FILE_NAME = "battery_log.csv";
inline constexpr std::string_view LOG_HEADER = "timestamp,percent,secsleft,power_plugged\r\n";

// The shortest text that reads back as the same double, always with a decimal
// point: 85.0, 85.71428571428571, 0.00001.
std::string format_percent(double percent);

// One row, CR LF included: 2024-05-01T14:03:27,85.71428571428571,9840,0
std::string format_log_row(LocalTime time, double percent, std::int64_t secsleft, bool plugged);
inline std::string format_log_row(LocalTime time, const PowerStatus& status) {
    return format_log_row(time, status.percent, status.secsleft, status.power_plugged);
}

} // namespace cellora
