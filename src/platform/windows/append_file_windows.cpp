#include "platform/append_file.h"

#include <windows.h>

#include <cerrno>
#include <limits>
#include <system_error>

namespace cellora::platform {

namespace {

// The errno value a C runtime gives for the Win32 errors a file can meet.
int errno_from(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_DELETE_PENDING:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
        return EINVAL;
    default:
        return EIO;
    }
}

FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            (std::uint64_t{info.nFileIndexHigh} << 32) | std::uint64_t{info.nFileIndexLow}};
}

class Win32AppendFile final : public AppendFile {
public:
    Win32AppendFile(HANDLE file, FileIdentity identity) : file_(file), identity_(identity) {}
    ~Win32AppendFile() override { CloseHandle(file_); }
    Win32AppendFile(const Win32AppendFile&) = delete;
    Win32AppendFile& operator=(const Win32AppendFile&) = delete;

    WriteResult append(std::string_view bytes) override {
        WriteResult result;
        while (result.written < bytes.size()) {
            // Both offsets all ones: at the end of the file, as an append
            // handle writes; this handle also needs the right to truncate.
            OVERLAPPED at_end{};
            at_end.Offset = 0xFFFFFFFF;
            at_end.OffsetHigh = 0xFFFFFFFF;
            const std::size_t rest = bytes.size() - result.written;
            const DWORD chunk = static_cast<DWORD>(rest < std::numeric_limits<DWORD>::max()
                                                       ? rest
                                                       : std::numeric_limits<DWORD>::max());
            DWORD n = 0;
            if (!WriteFile(file_, bytes.data() + result.written, chunk, &n, &at_end)) {
                result.written += n;
                result.error = errno_from(GetLastError());
                break;
            }
            if (n == 0) {
                result.error = EIO;
                break;
            }
            result.written += n;
        }
        return result;
    }

    std::optional<std::uint64_t> size() override {
        LARGE_INTEGER length{};
        if (!GetFileSizeEx(file_, &length)) return std::nullopt;
        return static_cast<std::uint64_t>(length.QuadPart);
    }

    int truncate(std::uint64_t length) override {
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
        if (!SetFileInformationByHandle(file_, FileEndOfFileInfo, &end, sizeof end))
            return errno_from(GetLastError());
        return 0;
    }

    int sync() override { return FlushFileBuffers(file_) ? 0 : errno_from(GetLastError()); }

    FileIdentity identity() const override { return identity_; }

private:
    HANDLE file_;
    FileIdentity identity_;
};

} // namespace

std::optional<FileStatus> file_status(const std::filesystem::path& path) {
    // No access to the content, and every sharing mode, so that this look
    // never stands in the way of anyone who has the file open.
    const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!ok) return std::nullopt;
    return FileStatus{identity_of(info),
                      (std::uint64_t{info.nFileSizeHigh} << 32) | std::uint64_t{info.nFileSizeLow}};
}

std::unique_ptr<AppendFile> open_append_file(const std::filesystem::path& path) {
    // FILE_SHARE_DELETE lets the user delete or move the log while it is
    // open; the writer notices by the file's identity and starts a new one.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::system_error(errno_from(GetLastError()), std::generic_category(), "open");
    // A pipe or a device under the log's name is refused as on Linux.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        throw std::system_error(ENXIO, std::generic_category(), "open");
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        throw std::system_error(errno_from(error), std::generic_category(), "open");
    }
    return std::make_unique<Win32AppendFile>(file, identity_of(info));
}

} // namespace cellora::platform
