/*
 * Runs the report from the command line. It rejects a path with no file name, loads the battery
 * log into a series and cuts it into sessions, reads the health log, and passes all of that with
 * the reading to write_battery_report. Any exception along the way becomes one error line and
 * status 1.
 */
#include "analysis/battery_report_command.h"

#include <exception>
#include <vector>

#include "analysis/battery_report_file.h"
#include "analysis/history_sessions.h"
#include "analysis/sample_series.h"
#include "core/battery_log.h"
#include "core/health_log.h"
#include "core/program_paths.h"

namespace cellora {

int run_report_command(const std::filesystem::path& file, const std::filesystem::path& data_folder,
                       const std::optional<PowerStatus>& reading, LocalTime now, std::ostream& out,
                       std::ostream& err) {
    // This is checked before any log is read, so a path such as a bare folder fails at once.
    if (file.empty() || !file.has_filename()) {
        err << "无法写入报告: 没有给出文件名" << std::endl;
        return 1;
    }
    try {
        SampleSeries series;
        load_history_from_csv(data_folder / LOG_FILE_NAME, series);
        const std::vector<HistorySession> sessions = get_history_sessions(series);
        const std::vector<HealthRow> health = load_health_log(data_folder / HEALTH_LOG_FILE);
        write_battery_report(file,
                             {series, sessions, health, reading, now, battery_name_of(reading)});
    } catch (const std::exception& e) {
        err << "无法写入报告: " << report_failure_reason(e) << std::endl;
        return 1;
    }
    out << "报告已保存: " << path_to_utf8(file) << std::endl;
    return 0;
}

} // namespace cellora
