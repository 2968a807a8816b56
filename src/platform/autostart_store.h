#pragma once
// Where the "start when I log on" entry lives: the Run key of the current
// user on Windows, an XDG autostart file on Linux.
#include <memory>
#include <string>

namespace cellora::platform {

class AutostartStore {
public:
    virtual ~AutostartStore() = default;
    // Each throws std::runtime_error with a readable message on failure.
    virtual bool has_entry() = 0;
    // `command` is the full command line: the quoted executable path, plus
    // " --minimized" for a hidden start.
    virtual void write_entry(const std::string& command) = 0;
    // Removing an entry that does not exist is no error.
    virtual void remove_entry() = 0;
};

std::unique_ptr<AutostartStore> create_autostart_store();

} // namespace cellora::platform
