/*
 * Reads, writes and removes the session-start entry through the given store. Every std::exception
 * from the store is caught here: it reads as off when checking, and is printed when changing the
 * entry.
 */
#include "core/autostart.h"

#include <exception>

#include "core/program_paths.h"

namespace cellora {

std::string startup_command(const std::filesystem::path& executable, bool minimized) {
    // Built with append: GCC 12 warns falsely (-Wrestrict) on `"\"" + text` at -O3.
    std::string command;
    // The quotes keep a path that contains spaces as one argument of the command.
    command.append(1, '"').append(path_to_utf8(executable)).append(1, '"');
    if (minimized) command.append(" --minimized");
    return command;
}

bool check_startup(platform::AutostartStore& store) {
    try {
        return store.has_entry();
    } catch (const std::exception&) {
        return false;
    }
}

void set_startup(platform::AutostartStore& store, const std::filesystem::path& executable,
                 bool enable, bool minimized, std::ostream& out) {
    try {
        if (enable)
            store.write_entry(startup_command(executable, minimized));
        else
            store.remove_entry();
    } catch (const std::exception& e) {
        out << "Startup setting error: " << e.what() << std::endl;
    }
}

} // namespace cellora
