#pragma once
// A file read at any offset through a handle kept open: the loaded log's
// rows are read again from it long after the load. The handle keeps the
// file's bytes readable when the file is moved, deleted or replaced by name,
// and never stands in the way of whoever writes, moves or deletes it. Reads
// go through the system call into the caller's buffer, never through a
// mapping, whose pages would count as the program's memory.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

namespace cellora::platform {

class ReadAtFile {
public:
    virtual ~ReadAtFile() = default;
    // Fills `buffer` from `offset` on; fewer bytes only at the file's end.
    // Nothing when the system reports an error.
    virtual std::optional<std::size_t> read_at(std::uint64_t offset, std::span<char> buffer) = 0;
};

// Nothing when `path` cannot be opened for reading or names no regular file.
std::unique_ptr<ReadAtFile> open_read_at_file(const std::filesystem::path& path);

} // namespace cellora::platform
