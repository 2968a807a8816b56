#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/replace_file_steps.h"

namespace cellora::platform::replace_steps {

namespace {

namespace fs = std::filesystem;

std::error_code last_error() {
    return {static_cast<int>(GetLastError()), std::system_category()};
}

} // namespace

fs::path resolve_own_links(const fs::path& path) {
    // Our folders are the user's own (%LOCALAPPDATA%, %TEMP%, the program's
    // folder), and making a link takes rights a planted one would need, so
    // a link is followed to the file it leads to.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return path;
    const HANDLE handle =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return path; // a dangling link is replaced itself
    std::vector<wchar_t> buffer(MAX_PATH);
    DWORD length = 0;
    for (;;) {
        length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                           FILE_NAME_NORMALIZED);
        if (length < buffer.size()) break;
        buffer.resize(length + 1);
    }
    CloseHandle(handle);
    if (length == 0) return path;
    return fs::path(buffer.data(), buffer.data() + length);
}

std::optional<unsigned> file_mode(const fs::path&) {
    // Rights live in the folder's inherited ACL, which a new file gets too.
    return std::nullopt;
}

std::error_code write_new_file(const fs::path& file,
                               const std::function<void(const ByteSink&)>& produce,
                               std::optional<unsigned>) {
    // CREATE_NEW fails on any name that exists, a link included.
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
            return std::make_error_code(std::errc::file_exists);
        return {static_cast<int>(code), std::system_category()};
    }
    std::error_code error;
    try {
        produce([handle](std::string_view bytes) {
            while (!bytes.empty()) {
                const DWORD chunk =
                    static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
                DWORD written = 0;
                if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0)
                    throw std::system_error(last_error());
                bytes.remove_prefix(written);
            }
        });
        if (!FlushFileBuffers(handle)) error = last_error();
    } catch (const std::system_error& e) {
        error = e.code();
    } catch (...) {
        CloseHandle(handle);
        throw;
    }
    if (!CloseHandle(handle) && !error) error = last_error();
    return error;
}

std::error_code rename_over(const fs::path& from, const fs::path& to) {
    // WRITE_THROUGH: the call returns only once the rename is on disk, so a
    // power cut leaves either the old or the new file, never neither.
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return last_error();
    return {};
}

unsigned long current_process_id() {
    return GetCurrentProcessId();
}

bool process_running(unsigned long pid) {
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

} // namespace cellora::platform::replace_steps
