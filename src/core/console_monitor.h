#pragma once
// The console mode: a reading every few seconds, appended to the log and
// printed as one line.
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/battery_log.h"
#include "core/battery_status.h"
#include "core/local_time.h"

namespace cellora {

// "{timestamp} | 电量: {percent:5.1f}% | 充电中: {plugged} | 剩余秒数: {secsleft}..."
std::string reading_line(std::string_view timestamp, const PowerStatus& status);

// Sleeps up to the given time; true when a stop (Ctrl+C) was asked for.
using Pause = std::function<bool(std::chrono::milliseconds)>;

// Runs until stopped (Ctrl+C) or until a reading or a write of the log fails.
// Each day's first usable reading also goes to battery_health.csv beside the
// log.
void monitor_battery(BatteryReader& reader, Clock& clock, std::ostream& out, const Pause& pause,
                     int interval_seconds = 10,
                     const std::filesystem::path& csv_path = LOG_FILE_NAME);

} // namespace cellora
