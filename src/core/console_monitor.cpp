/*
 * Runs the console mode: it opens the log for appending and loads the health history beside it,
 * then loops. Each pass reads the battery, appends a row, records the day's health row, prints one
 * line and pauses. When the log cannot be opened, one line naming the folder and the reason is
 * printed and 1 is returned before any reading. An exception inside the loop ends it with a
 * message, after which the log is closed and 0 returned.
 */
#include "core/console_monitor.h"

#include <optional>

#include <fmt/format.h>

#include "core/error_reason.h"
#include "core/health_history.h"
#include "core/program_paths.h"

namespace cellora {

std::string reading_line(std::string_view timestamp, const PowerStatus& status) {
    std::string line =
        fmt::format("{} | 电量: {:5.1f}% | 充电中: {} | 剩余秒数: {}", timestamp, status.percent,
                    status.power_plugged ? "True" : "False", status.secsleft);
    const auto rate = status.charge_rate_mw();
    // The power part is added only while plugged in with a known, nonzero rate, so a rate of 45000
    // mW adds " | 充电功率: 45.0 W".
    if (status.power_plugged && rate && *rate != 0)
        line += fmt::format(" | 充电功率: {:.1f} W", static_cast<double>(*rate) / 1000.0);
    return line;
}

std::string unusable_log_line(const std::filesystem::path& csv_path, int error_number) {
    std::error_code ec;
    // The error_code form does not throw; when it fails, the folder of the path as given is shown
    // instead.
    const auto absolute = std::filesystem::absolute(csv_path, ec);
    return "无法在数据文件夹中写入 " + path_to_utf8(csv_path.filename()) +
           "，控制台监控不启动: " + path_to_utf8((ec ? csv_path : absolute).parent_path()) + " (" +
           error_reason(error_number) + ")";
}

int monitor_battery(BatteryReader& reader, Clock& clock, std::ostream& out, const Pause& pause,
                    int interval_seconds, const std::filesystem::path& csv_path) {
    std::optional<LogWriter> log;
    HealthHistory health(health_log_path(csv_path));
    try {
        log.emplace(LogWriter::open_append(csv_path));
    } catch (const LogError& e) {
        out << unusable_log_line(csv_path, e.error_number()) << std::endl;
        return 1;
    }
    try {
        out << "开始监控电池，间隔 " << interval_seconds
            << " 秒，日志文件: " << path_to_utf8(csv_path) << "\n"
            << "按 Ctrl+C 停止。" << std::endl;
        while (true) {
            const PowerStatus status = reader.get_battery_status();
            const LocalTime now = clock.now();
            log->append_row(now, status);
            // A row that cannot be written is tried again with the next
            // reading; the monitor itself goes on.
            health.record(now, status);
            out << reading_line(format_iso_seconds(now), status) << std::endl;
            // 1000LL keeps the product in long long, so a large interval does not overflow int; 10
            // s gives 10000 ms.
            if (pause(std::chrono::milliseconds(interval_seconds * 1000LL))) break;
        }
        out << "\n监控已停止。" << std::endl;
    } catch (const std::exception& e) {
        out << "发生错误: " << e.what() << std::endl;
    }
    // log is always engaged here, since a failed open returned above.
    log->close();
    return 0;
}

} // namespace cellora
