#include "platform/console_attach.h"

#include <windows.h>

#include <cstdio>

#include "platform/system.h"

namespace cellora::platform {
namespace {

// A handle the starter gave us: a file, a pipe or a console it shares.
bool usable(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    return GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

void attach_console() {
    const bool out_usable = usable(STD_OUTPUT_HANDLE);
    const bool err_usable = usable(STD_ERROR_HANDLE);
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
        // Already attached (a console build, or a second call) means there is
        // nothing to do; any other failure means the starter has no console.
        if (GetLastError() == ERROR_ACCESS_DENIED) {
            init_console();
            return;
        }
        // Lines going to a file or a pipe need no console window, and there
        // is no keyboard to press Ctrl+C on (the program prints on standard
        // output only).
        if (out_usable) return;
        if (!AllocConsole()) return;
    }
    // The C runtime found no stream for a handle that was missing at start;
    // those now go to the console, while redirected ones stay where they are.
    if (!out_usable && !std::freopen("CONOUT$", "w", stdout)) return;
    if (!err_usable && !std::freopen("CONOUT$", "w", stderr)) return;
    init_console();
}

} // namespace cellora::platform
