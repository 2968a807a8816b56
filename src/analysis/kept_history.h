#pragma once
// What the window keeps of the battery's past: the series of samples, the
// log its rows are appended to and the health log beside it, with the rules
// that keep the three in step.
#include <filesystem>
#include <optional>

#include "analysis/sample_series.h"
#include "analysis/sampler.h"
#include "core/battery_status.h"
#include "core/health_history.h"
#include "core/local_time.h"
#include "core/log_writer.h"

namespace cellora {

class KeptHistory {
public:
    // `log_path` empty: nothing is read or written, the series alone is kept.
    // The health log beside it is read at once.
    explicit KeptHistory(std::filesystem::path log_path);
    KeptHistory(const KeptHistory&) = delete;
    KeptHistory& operator=(const KeptHistory&) = delete;

    // Opens the log for rows (a damaged header is mended then, so the rows
    // behind it load now rather than at the next start), then loads it into
    // the series. A log that cannot be opened leaves the window running
    // without it.
    void open();

    // One sampling run: the sample into the series, its row into the log
    // (a lost row never costs the sample), the day's health row, then the
    // run's analysis, over the series as the log holds it now.
    SampleRun sample(const PowerStatus& reading, LocalTime now, bool high_drain_notify);

    // Loads the log anew when the series found it rewritten by another
    // program; true when it did.
    bool reload_if_changed();

    // Empties the log (a fresh one with its header), the health log and the
    // series. Without a log file afterwards when the log cannot be made.
    void reset();

    const SampleSeries& series() const { return series_; }
    bool logging() const { return log_.has_value(); }
    HealthHistory& health() { return health_; }
    const HealthHistory& health() const { return health_; }

private:
    std::filesystem::path log_path_;
    SampleSeries series_;
    Sampler sampler_{series_};
    std::optional<LogWriter> log_;
    HealthHistory health_;
};

} // namespace cellora
