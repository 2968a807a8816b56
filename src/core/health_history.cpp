#include "core/health_history.h"

#include <exception>
#include <span>
#include <string>
#include <utility>

#include "core/diagnostics.h"

namespace cellora {

HealthHistory::HealthHistory(std::filesystem::path path) : path_(std::move(path)) {
    if (path_.empty()) return;
    try {
        rows_ = load_health_log(path_);
        writer_.emplace(path_, rows_);
    } catch (const std::exception& e) {
        diagnostics::report("health log",
                            std::string("not read, nothing is written to it: ") + e.what());
        rows_.clear();
    }
}

void HealthHistory::record(LocalTime now, const PowerStatus& reading) {
    if (!writer_) return;
    try {
        if (auto row = writer_->record(now, reading)) {
            rows_.push_back(*row);
            listeners_.notify();
        }
    } catch (const std::exception& e) {
        // Tried again with the next reading.
        diagnostics::report("health log", std::string("row dropped: ") + e.what());
    }
}

void HealthHistory::clear() {
    rows_.clear();
    if (!path_.empty()) {
        try {
            if (!writer_) writer_.emplace(path_, std::span<const HealthRow>{});
            writer_->clear();
        } catch (const std::exception& e) {
            diagnostics::report("health log",
                                std::string("not emptied, nothing more is written to it: ") +
                                    e.what());
            writer_.reset();
        }
    }
    listeners_.notify();
}

Subscription HealthHistory::subscribe(std::function<void()> handler) const {
    return listeners_.subscribe(std::move(handler));
}

} // namespace cellora
