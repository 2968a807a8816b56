#pragma once
// Appending the day's row to battery_health.csv: the first usable reading of
// each local calendar day, and never a day the file already holds.
#include <filesystem>
#include <optional>
#include <span>

#include "core/battery_status.h"
#include "core/health_log.h"
#include "core/line_appender.h"
#include "core/local_time.h"

namespace cellora {

class HealthLogWriter {
public:
    // `rows` is what the file holds now (load_health_log): no day up to the
    // latest of theirs is written again, so a restart on the same day adds
    // nothing and a clock set back writes nothing until it passes that day.
    HealthLogWriter(std::filesystem::path path, std::span<const HealthRow> rows,
                    AppendFileOpener opener = nullptr);

    // Writes the day's row of `reading` when it is the first reading of a
    // day after the latest row's whose full-charge capacity is known and not
    // 0, and returns it; nothing when no row is due. Throws LogError when the
    // row cannot be written; the next reading tries again.
    std::optional<HealthRow> record(LocalTime now, const PowerStatus& reading);

    // Empties the file down to its header; the next usable reading writes
    // its day again. Throws LogError.
    void clear();
    void close() { file_.close(); }

    const std::filesystem::path& path() const { return file_.path(); }

private:
    LineAppender file_;
    std::optional<LocalDate> last_date_;
};

} // namespace cellora
