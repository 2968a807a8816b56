/*
 * Reads a stretch of the open log back into samples, parsing it under the same columns the load
 * used.
 */
#include "core/log_source.h"

namespace cellora {

bool LogSource::read_rows(std::uint64_t offset, std::size_t length, ParsedRows& rows) {
    buffer_.resize(length);
    const auto got = file_->read_at(offset, buffer_);
    if (!got || *got != length) return false;
    LogRowParser(columns_, rows).parse_lines(std::string_view(buffer_.data(), length));
    return true;
}

} // namespace cellora
