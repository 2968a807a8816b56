#include "core/line_appender.h"

#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "core/program_paths.h"

namespace cellora {

namespace {

namespace fs = std::filesystem;

std::optional<char> last_byte(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    char last;
    if (!in.seekg(-1, std::ios::end) || !in.get(last)) return std::nullopt;
    return last;
}

} // namespace

std::string file_error_message(int error_number, const fs::path& path) {
    return fmt::format("[Errno {}] {}: '{}'", error_number, std::strerror(error_number),
                       path_to_utf8(path));
}

LogError::LogError(int error_number, const fs::path& path)
    : std::runtime_error(file_error_message(error_number, path)), error_number_(error_number) {}

LineAppender::LineAppender(fs::path path, std::string header, AppendFileOpener opener)
    : path_(std::move(path)), header_(std::move(header)), opener_(std::move(opener)) {}

void LineAppender::open_file() {
    file_.reset();
    torn_ = false;
    try {
        file_ = opener_ ? opener_(path_) : platform::open_append_file(path_);
    } catch (const std::system_error& e) {
        throw LogError(e.code().value(), path_);
    }
}

void LineAppender::open() {
    // Closed before the mender runs: Windows replaces no file that is still
    // open without shared deletion.
    file_.reset();
    if (mender_) mender_(path_);
    open_file();
    try {
        const auto size = file_->size();
        left_at_ = size;
        if (size && *size == 0) {
            write(header_);
        } else {
            const auto last = last_byte(path_);
            if (last == '\r')
                write("\n");
            else if (last && *last != '\n')
                write("\r\n");
        }
    } catch (const LogError&) {
        // Not ready for lines: the next line tries the whole opening again.
        file_.reset();
        throw;
    }
}

void LineAppender::write(std::string_view bytes) {
    const platform::WriteResult result = file_->append(bytes);
    if (result.error == 0) {
        torn_ = false;
        if (left_at_) *left_at_ += result.written;
        return;
    }
    if (result.written > 0) {
        // Part of the bytes landed: cut them away again, so the file ends
        // with its last whole line, or else begin the next line on a line of
        // its own. A retry would put the landed bytes in twice.
        const auto size = file_->size();
        if (!size || *size < result.written || file_->truncate(*size - result.written) != 0) {
            torn_ = true;
            left_at_ = file_->size();
        }
    }
    throw LogError(result.error, path_);
}

void LineAppender::append_line(std::string_view line) {
    // One stat a line: a file deleted or moved away while open would
    // otherwise swallow every later line, and another program's bytes without
    // a line end, or a cut inside a line, would glue ours onto a broken one.
    const auto now = platform::file_status(path_);
    if (!file_ || !now || now->identity != file_->identity() ||
        (left_at_ && now->size != *left_at_))
        open();
    if (!torn_) {
        write(line);
        return;
    }
    std::string mended = "\r\n";
    mended += line;
    write(mended);
}

void LineAppender::create_fresh() {
    open_file();
    try {
        if (const int error = file_->truncate(0)) throw LogError(error, path_);
        left_at_ = 0;
        write(header_);
    } catch (const LogError&) {
        // The next line opens the file anew and puts the header in.
        file_.reset();
        throw;
    }
}

void LineAppender::close() {
    file_.reset();
}

} // namespace cellora
