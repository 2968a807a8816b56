#include "analysis/kept_history.h"

#include <exception>
#include <string>
#include <utility>

#include "core/diagnostics.h"
#include "core/health_log.h"
#include "core/log_loader.h"

namespace cellora {

KeptHistory::KeptHistory(std::filesystem::path log_path)
    : log_path_(std::move(log_path)),
      health_(log_path_.empty() ? std::filesystem::path() : health_log_path(log_path_)) {}

void KeptHistory::open() {
    if (log_path_.empty()) return;
    try {
        log_.emplace(LogWriter::open_append(log_path_));
    } catch (const std::exception& e) {
        // Runs without logging; sampling and the charts work on the series.
        diagnostics::report("log",
                            std::string("not opened, the window runs without it: ") + e.what());
        log_.reset();
    }
    load_history_from_csv(log_path_, series_);
}

SampleRun KeptHistory::sample(const PowerStatus& reading, LocalTime now, bool high_drain_notify) {
    sampler_.begin_sample(reading, now);
    if (log_) {
        try {
            log_->append_row(now, reading);
        } catch (const std::exception& e) {
            diagnostics::report("log", std::string("row dropped: ") + e.what());
        }
    }
    health_.record(now, reading);
    SampleRun run = sampler_.finish_sample(high_drain_notify);
    // The forecast has read the whole view: a rewrite it met is loaded before
    // the list and the charts read the series.
    if (reload_if_changed()) run.plot_view = PlotView(series_);
    return run;
}

bool KeptHistory::reload_if_changed() {
    if (!series_.log_changed()) return false;
    // Another program rewrote the log where the series reads its loaded
    // percents back: the history becomes what the log holds now, as at start.
    diagnostics::report("log",
                        "battery_log.csv was rewritten by another program; history loaded again");
    series_.clear();
    load_history_from_csv(log_path_, series_);
    return true;
}

void KeptHistory::reset() {
    if (log_) {
        try {
            log_->close();
        } catch (const std::exception&) {
        }
        log_.reset();
    }
    if (!log_path_.empty()) {
        try {
            log_.emplace(LogWriter::create_fresh(log_path_));
        } catch (const std::exception& e) {
            // No log for the rest of this run; the series is cleared anyway.
            diagnostics::report("log", std::string("not emptied, the window runs without it: ") +
                                           e.what());
            log_.reset();
        }
    }
    health_.clear();
    series_.clear();
}

} // namespace cellora
