#include "core/health_log_writer.h"

#include <string>

namespace cellora {

namespace {

std::string header_line() {
    return std::string(HEALTH_LOG_HEADER) + "\r\n";
}

} // namespace

HealthLogWriter::HealthLogWriter(std::filesystem::path path, std::span<const HealthRow> rows,
                                 AppendFileOpener opener)
    : file_(std::move(path), header_line(), std::move(opener)) {
    // The latest day rather than the last row's: a day the file holds is
    // never written twice, whatever order a hand-edited file is in.
    for (const HealthRow& row : rows)
        if (!last_date_ || row.date > *last_date_) last_date_ = row.date;
}

std::optional<HealthRow> HealthLogWriter::record(LocalTime now, const PowerStatus& reading) {
    const LocalDate today = local_date(now);
    if (last_date_ && today <= *last_date_) return std::nullopt;
    auto row = health_row_of(today, reading);
    if (!row) return std::nullopt;
    file_.append_line(format_health_row(*row));
    last_date_ = today;
    return row;
}

void HealthLogWriter::clear() {
    // Only once the old rows are gone: a failed clear keeps them, and their
    // days are still not written again.
    file_.create_fresh();
    last_date_.reset();
}

} // namespace cellora
