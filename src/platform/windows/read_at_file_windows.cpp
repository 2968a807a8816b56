/*
 * Gives positional reads on a file that other processes may keep writing, renaming or deleting.
 * open_read_at_file opens it read-only with full sharing and wraps the handle; read_at then fills
 * a buffer from a given offset without relying on a shared file position.
 */
#include "platform/read_at_file.h"

#include <windows.h>

#include <algorithm>
#include <limits>

namespace cellora::platform {

namespace {

class Win32ReadAtFile final : public ReadAtFile {
public:
    explicit Win32ReadAtFile(HANDLE file) : file_(file) {}
    ~Win32ReadAtFile() override { CloseHandle(file_); }
    Win32ReadAtFile(const Win32ReadAtFile&) = delete;
    Win32ReadAtFile& operator=(const Win32ReadAtFile&) = delete;

    // Returns the bytes read, fewer than the buffer when the end of file comes first, or nothing
    // on any other read failure, even after a partial read.
    std::optional<std::size_t> read_at(std::uint64_t offset, std::span<char> buffer) override {
        std::size_t got = 0;
        while (got < buffer.size()) {
            const std::uint64_t at = offset + got;
            OVERLAPPED where{};
            where.Offset = static_cast<DWORD>(at);
            where.OffsetHigh = static_cast<DWORD>(at >> 32);
            // One ReadFile takes at most a DWORD count, so larger buffers are filled over several
            // passes.
            const DWORD want = static_cast<DWORD>(
                std::min<std::size_t>(buffer.size() - got, std::numeric_limits<DWORD>::max()));
            DWORD n = 0;
            if (!ReadFile(file_, buffer.data() + got, want, &n, &where)) {
                if (GetLastError() == ERROR_HANDLE_EOF) break;
                return std::nullopt;
            }
            if (n == 0) break;
            got += n;
        }
        return got;
    }

private:
    HANDLE file_;
};

} // namespace

std::unique_ptr<ReadAtFile> open_read_at_file(const std::filesystem::path& path) {
    // Every sharing mode: the writer appends and cuts, the user may move or
    // delete the log, and the header's repair renames a new file over it.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A file that cannot be opened gives nullptr rather than an exception.
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32ReadAtFile>(file);
}

} // namespace cellora::platform
