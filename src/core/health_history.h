#pragma once
// The health log of the running program: the rows battery_health.csv held at
// start and those written since, the writer that adds each day's row, and
// the listeners that show them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/battery_status.h"
#include "core/health_log.h"
#include "core/health_log_writer.h"
#include "core/local_time.h"
#include "core/subscription.h"

namespace cellora {

class HealthHistory {
public:
    // Reads the file at `path`. An empty path means no health log; a file
    // that cannot be read is not written either, since a day it holds could
    // then be written twice.
    explicit HealthHistory(std::filesystem::path path);
    HealthHistory(const HealthHistory&) = delete;
    HealthHistory& operator=(const HealthHistory&) = delete;

    const std::vector<HealthRow>& rows() const { return rows_; }
    // Whether rows are written.
    bool writing() const { return writer_.has_value(); }

    // Writes the day's row of the reading when it is due (see
    // HealthLogWriter::record) and tells the listeners. A row that cannot be
    // written is dropped; the next reading tries again.
    void record(LocalTime now, const PowerStatus& reading);
    // Empties the file down to its header and forgets the rows. Where the
    // file cannot be emptied, no row is written for the rest of the run.
    void clear();

    // `handler` runs after every change of rows(): a row written, or all
    // cleared. It may not add or end subscriptions.
    [[nodiscard]] Subscription subscribe(std::function<void()> handler) const;

private:
    void changed();

    std::filesystem::path path_;
    std::vector<HealthRow> rows_;
    std::optional<HealthLogWriter> writer_;
    // Shared with the subscriptions, which may outlive the history.
    std::shared_ptr<std::map<std::uint64_t, std::function<void()>>> handlers_;
    mutable std::uint64_t next_id_ = 0;
};

} // namespace cellora
