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
#include <functional>
#include <memory>
#include <utility>

#include "core/listener_list.h"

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
        // A local owner: a handler may delete the widget that holds this handle.
        const std::shared_ptr<State> state = state_;
        state->value = std::move(value);
        state->handlers.notify(state->value);
    }

    // For owners that live as long as the variable (the page's own handlers).
    void add_handler(Handler handler) const { state_->handlers.add(std::move(handler)); }

    // For widgets and other listeners that may go first.
    [[nodiscard]] Subscription subscribe(Handler handler) const {
        return state_->handlers.subscribe(std::move(handler));
    }

    // Two handles of the same variable.
    bool same_as(const Observable& other) const { return state_ == other.state_; }

private:
    struct State {
        explicit State(T initial) : value(std::move(initial)) {}
        T value;
        ListenerList<const T&> handlers;
    };

    std::shared_ptr<State> state_;
};

} // namespace cellora
