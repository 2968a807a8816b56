#pragma once
// A notice for the user: where it shows (the desktop's notification service
// or the tray balloon) is the window's business.
#include <string>

namespace cellora {

struct Balloon {
    std::string title;
    std::string message;
    bool operator==(const Balloon&) const = default;
};

} // namespace cellora
