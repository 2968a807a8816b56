// Operating-system services for Windows.
#include "platform/system.h"

#include <windows.h>

#include <algorithm>
#include <system_error>
#include <vector>

namespace cellora::platform {

CivilNow local_civil_now() {
    FILETIME utc_file{};
    GetSystemTimePreciseAsFileTime(&utc_file);
    SYSTEMTIME utc{}, local{};
    // Through SYSTEMTIME so that the zone's own daylight rule decides the
    // offset (FileTimeToLocalFileTime only knows the bias in force today).
    if (!FileTimeToSystemTime(&utc_file, &utc) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "local time");
    // Zone offsets are whole minutes, so the fraction of the second is the
    // UTC one; SYSTEMTIME itself only carries milliseconds.
    ULARGE_INTEGER ticks{};
    ticks.LowPart = utc_file.dwLowDateTime;
    ticks.HighPart = utc_file.dwHighDateTime;
    const int microsecond = static_cast<int>((ticks.QuadPart % 10'000'000) / 10);
    return CivilNow{local.wYear,   local.wMonth,  local.wDay, local.wHour,
                    local.wMinute, local.wSecond, microsecond};
}

std::filesystem::path executable_path() {
    // A path may be longer than MAX_PATH; GetModuleFileNameW cuts it without
    // failing, so grow the buffer until the answer fits with room to spare.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                    "GetModuleFileNameW");
        if (length < buffer.size())
            return std::filesystem::path(buffer.data(), buffer.data() + length);
        if (buffer.size() >= 32768 * 2)
            throw std::system_error(ERROR_INSUFFICIENT_BUFFER, std::system_category(),
                                    "GetModuleFileNameW");
        buffer.resize(buffer.size() * 2);
    }
}

void init_console() {
    // Our texts are UTF-8; a console left on the OEM code page (936 on a
    // Chinese system) would show them garbled. Bytes sent to a pipe or file
    // are not affected by this.
    SetConsoleOutputCP(CP_UTF8);
}

namespace stop_request {
namespace {

HANDLE stop_event() {
    // Manual reset: once asked to stop, every later wait returns at once.
    static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

BOOL WINAPI on_console_event(DWORD type) {
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        SetEvent(stop_event());
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The system ends the process as soon as this handler returns. Give
        // the main thread a moment to say goodbye and close the log; its
        // normal exit ends this thread too. Windows allows about 5 s.
        SetEvent(stop_event());
        Sleep(4000);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void install_handlers() {
    if (!stop_event())
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "CreateEventW");
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

bool wait_for(std::chrono::milliseconds timeout) {
    const auto ms = timeout.count() <= 0 ? 0 : timeout.count();
    // INFINITE is 0xFFFFFFFF; stay below it so a long wait is never endless.
    const DWORD wait = static_cast<DWORD>(std::min<long long>(ms, INFINITE - 1));
    return WaitForSingleObject(stop_event(), wait) == WAIT_OBJECT_0;
}

bool requested() {
    return WaitForSingleObject(stop_event(), 0) == WAIT_OBJECT_0;
}

void request() {
    SetEvent(stop_event());
}

} // namespace stop_request

} // namespace cellora::platform
