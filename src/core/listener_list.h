#pragma once
// The listeners of one source, called in the order they subscribed. The
// settings store and the observable variables of the window both keep theirs
// here.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/subscription.h"

namespace cellora {

template <typename... Args> class ListenerList {
public:
    using Listener = std::function<void(Args...)>;

    ListenerList() : state_(std::make_shared<State>()) {}

    // Calls every listener that is subscribed when the call begins. A
    // listener may subscribe (heard from the next call on), cancel any
    // subscription, its own too, or destroy the list's owner meanwhile.
    void notify(Args... args) const {
        const std::shared_ptr<State> state = state_;
        const auto entries = state->entries;
        for (const auto& entry : entries)
            if (entry->active) entry->listener(args...);
    }

    // For listeners that live as long as the source.
    void add(Listener listener) const { register_entry(std::move(listener)); }

    // For listeners that may go first: the subscription ends the call-backs.
    [[nodiscard]] Subscription subscribe(Listener listener) const {
        const std::uint64_t id = register_entry(std::move(listener));
        std::weak_ptr<State> weak = state_;
        return Subscription([weak, id] {
            if (const auto state = weak.lock()) state->remove(id);
        });
    }

private:
    struct Entry {
        std::uint64_t id = 0;
        Listener listener;
        bool active = true;
    };
    struct State {
        void remove(std::uint64_t id) {
            std::erase_if(entries, [id](const std::shared_ptr<Entry>& entry) {
                if (entry->id != id) return false;
                entry->active = false; // a call already under way skips it
                return true;
            });
        }
        std::vector<std::shared_ptr<Entry>> entries;
        std::uint64_t next_id = 1;
    };

    std::uint64_t register_entry(Listener listener) const {
        const std::uint64_t id = state_->next_id++;
        state_->entries.push_back(std::make_shared<Entry>(Entry{id, std::move(listener), true}));
        return id;
    }

    std::shared_ptr<State> state_;
};

} // namespace cellora
