#pragma once
// A value that tells its listeners about every write. Header lines, cards and
// the settings switches are bound to such variables: code changes what a
// widget shows only by writing the variable, and the write handlers (saving
// the settings, registering autostart, redrawing) follow from that one write.
//
// An Observable is a handle: copies share one value and one handler list, so
// a widget can keep its own copy and never outlive the variable it writes.
// Every write notifies, also a write of the value already held: picking the
// entry a dropdown already shows must save the settings again.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/subscription.h"

namespace cellora {

template <typename T> class Observable {
public:
    using Handler = std::function<void(const T&)>;

    Observable() : Observable(T{}) {}
    explicit Observable(T initial) : state_(std::make_shared<State>(std::move(initial))) {}

    const T& get() const { return state_->value; }

    // Stores the value, then runs every handler in the order they were added.
    // A handler may write the variable again, add handlers (they hear from
    // the next write on) or cancel any subscription, its own included.
    void set(T value) {
        // Local owners: a handler may delete the widget that holds this
        // handle, and may add or cancel entries while the loop runs.
        const std::shared_ptr<State> state = state_;
        state->value = std::move(value);
        const auto entries = state->entries;
        for (const auto& entry : entries) {
            if (entry->active) entry->handler(state->value);
        }
    }

    // For owners that live as long as the variable (the page's own handlers).
    void add_handler(Handler handler) const { register_entry(std::move(handler)); }

    // For widgets and other listeners that may go first.
    [[nodiscard]] Subscription subscribe(Handler handler) const {
        const std::uint64_t id = register_entry(std::move(handler));
        std::weak_ptr<State> weak = state_;
        return Subscription([weak, id] {
            if (auto state = weak.lock()) state->remove(id);
        });
    }

    // Two handles of the same variable.
    bool same_as(const Observable& other) const { return state_ == other.state_; }

private:
    struct Entry {
        std::uint64_t id = 0;
        Handler handler;
        bool active = true;
    };
    struct State {
        explicit State(T initial) : value(std::move(initial)) {}
        void remove(std::uint64_t id) {
            std::erase_if(entries, [id](const std::shared_ptr<Entry>& entry) {
                if (entry->id != id) return false;
                entry->active = false;
                return true;
            });
        }
        T value;
        std::vector<std::shared_ptr<Entry>> entries;
        std::uint64_t next_id = 1;
    };

    std::uint64_t register_entry(Handler handler) const {
        const std::uint64_t id = state_->next_id++;
        state_->entries.push_back(std::make_shared<Entry>(Entry{id, std::move(handler), true}));
        return id;
    }

    std::shared_ptr<State> state_;
};

} // namespace cellora
