#include "core/subscription.h"

namespace cellora {

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        cancel();
        cancel_ = std::exchange(other.cancel_, {});
    }
    return *this;
}

void Subscription::cancel() {
    // Cleared before the call, so a second cancel (or the destructor after an
    // explicit one) does nothing.
    if (auto cancel = std::exchange(cancel_, {})) cancel();
}

} // namespace cellora
