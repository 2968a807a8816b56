#pragma once
// Starting with the user's session: the entry exists or not; it is the only
// record of the choice.
#include <filesystem>
#include <ostream>
#include <string>

#include "platform/autostart_store.h"

namespace cellora {

// The entry's command: the executable's full path in double quotes, plus
// " --minimized" for a hidden start.
std::string startup_command(const std::filesystem::path& executable, bool minimized);

// True when the entry exists; any failure reads as off.
bool check_startup(platform::AutostartStore& store);

// Writes (enable) or removes the entry. A failure prints
// "Startup setting error: {e}" on `out` and changes nothing else.
void set_startup(platform::AutostartStore& store, const std::filesystem::path& executable,
                 bool enable, bool minimized, std::ostream& out);

} // namespace cellora
