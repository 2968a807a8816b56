#pragma once
// The registration of a listener, ended when the holder goes.
#include <functional>
#include <utility>

namespace cellora {

// Ends a handler's registration when destroyed; a listener holds one for each
// source it hears from, so a source never calls into a deleted listener. Safe
// whichever of the two goes first.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel();

private:
    std::function<void()> cancel_;
};

} // namespace cellora
