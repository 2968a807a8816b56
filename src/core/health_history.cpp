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
            if (!writer_) writer_.emplace(path_, std::span<const HealthRow>{});
            writer_->clear();
        } catch (const std::exception&) {
            writer_.reset();
        }
    }
    changed();
}

Subscription HealthHistory::subscribe(std::function<void()> handler) const {
    const std::uint64_t id = next_id_++;
    handlers_->emplace(id, std::move(handler));
    std::weak_ptr<std::map<std::uint64_t, std::function<void()>>> weak = handlers_;
    return Subscription([weak, id] {
        if (auto handlers = weak.lock()) handlers->erase(id);
    });
}

void HealthHistory::changed() {
    // By the ids of this moment: a handler may end any subscription, its
    // own too, or add one (heard from the next change on).
    const auto handlers = handlers_;
    std::vector<std::uint64_t> ids;
    for (const auto& entry : *handlers) ids.push_back(entry.first);
    for (const std::uint64_t id : ids) {
        const auto it = handlers->find(id);
        if (it == handlers->end()) continue;
        const std::function<void()> handler = it->second;
        handler();
    }
}

} // namespace cellora
