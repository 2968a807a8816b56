#pragma once
// A file written only at its end, as the battery log is, and the identity of
// the file a path names now, so that a writer notices when its file was
// deleted, moved away or replaced and can start a new one at the path.
// Errors are errno values on every system (Windows errors are mapped), so
// that messages about them read the same everywhere.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace cellora::platform {

// Which file, whatever its name: device and inode, or volume serial number
// and file index.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The file that a path names now, and its size: a writer compares both with
// what it left, so that it notices another program's bytes, a truncation or
// a replaced file before its next row.
struct FileStatus {
    FileIdentity identity;
    std::uint64_t size = 0;
};

// The status of the file that `path` names now (following a symbolic link);
// nothing when it names none or cannot be asked.
std::optional<FileStatus> file_status(const std::filesystem::path& path);

// How much of a write reached the file, and why it stopped: error 0 when
// every byte was written.
struct WriteResult {
    std::size_t written = 0;
    int error = 0;
};

class AppendFile {
public:
    virtual ~AppendFile() = default;
    // Writes at the end of the file, whatever else appended meanwhile.
    virtual WriteResult append(std::string_view bytes) = 0;
    // The file's size now; nothing when the system cannot tell.
    virtual std::optional<std::uint64_t> size() = 0;
    // Cuts the file to `length` bytes; 0 or the error.
    virtual int truncate(std::uint64_t length) = 0;
    // Puts the written bytes on the disk; 0 or the error.
    virtual int sync() = 0;
    virtual FileIdentity identity() const = 0;
};

// Opens `path` for writing at its end, creating it when missing. Throws
// std::system_error whose code is the errno value in the generic category;
// ENXIO for anything but a regular file (a pipe, a socket, a device), which
// is refused without waiting for a reader.
std::unique_ptr<AppendFile> open_append_file(const std::filesystem::path& path);

} // namespace cellora::platform
