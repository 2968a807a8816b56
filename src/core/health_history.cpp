/*
 * Keeps the rows of the health log in memory next to the writer that adds to the file. Both record
 * and clear change the rows and then call every handler. Each subscription holds only a weak
 * pointer to the handler map, so ending it after the history is gone does nothing.
 */
#include "core/health_history.h"

#include <exception>
#include <span>

namespace cellora {

HealthHistory::HealthHistory(std::filesystem::path path)
    : path_(std::move(path)),
      handlers_(std::make_shared<std::map<std::uint64_t, std::function<void()>>>()) {
    if (path_.empty()) return;
    try {
        rows_ = load_health_log(path_);
        writer_.emplace(path_, rows_);
    } catch (const std::exception&) {
        rows_.clear();
    }
}

void HealthHistory::record(LocalTime now, const PowerStatus& reading) {
    if (!writer_) return;
    try {
        if (auto row = writer_->record(now, reading)) {
            rows_.push_back(*row);
            changed();
        }
    } catch (const std::exception&) {
        // Tried again with the next reading.
    }
}

void HealthHistory::clear() {
    rows_.clear();
    if (!path_.empty()) {
        try {
            // After a failed start, clear still tries to create a writer with no known rows.
            if (!writer_) writer_.emplace(path_, std::span<const HealthRow>{});
            writer_->clear();
        } catch (const std::exception&) {
            writer_.reset();
        }
    }
    // Listeners are told even when emptying the file failed, since the rows in memory are gone
    // either way.
    changed();
}

Subscription HealthHistory::subscribe(std::function<void()> handler) const {
    // Ids only grow, so handlers run in the order they subscribed.
    const std::uint64_t id = next_id_++;
    handlers_->emplace(id, std::move(handler));
    std::weak_ptr<std::map<std::uint64_t, std::function<void()>>> weak = handlers_;
    return Subscription([weak, id] {
        if (auto handlers = weak.lock()) handlers->erase(id);
    });
}

void HealthHistory::changed() {
    for (const auto& [id, handler] : *handlers_) handler();
}

} // namespace cellora
