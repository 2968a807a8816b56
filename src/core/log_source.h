#pragma once
// The loaded log, kept open so that the rows of any stretch of it can be read
// again later, exactly as the load read them: the sample series holds the
// times of the loaded rows but leaves their percents in the file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/log_rows.h"
#include "platform/read_at_file.h"

namespace cellora {

class LogSource {
public:
    LogSource(std::unique_ptr<platform::ReadAtFile> file, const LogColumns& columns)
        : file_(std::move(file)), columns_(columns) {}

    // The file's bytes from `offset` on; fewer only at its end, nothing on
    // an error.
    std::optional<std::size_t> read_bytes(std::uint64_t offset, std::span<char> buffer) {
        return file_->read_at(offset, buffer);
    }

    // Appends to `rows` the samples of the lines in [offset, offset + length),
    // which must begin at a line's start, parsed under the header's columns
    // by the parser that loaded them. False when the bytes cannot all be read.
    bool read_rows(std::uint64_t offset, std::size_t length, ParsedRows& rows);

private:
    std::unique_ptr<platform::ReadAtFile> file_;
    LogColumns columns_;
    std::vector<char> buffer_;
};

} // namespace cellora
