#include "core/log_writer.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "core/log_rows.h"
#include "core/program_paths.h"
#include "platform/replace_file.h"
#include "platform/system.h"

namespace cellora {

namespace {

namespace fs = std::filesystem;

std::unique_ptr<platform::AppendFile> open_file(const fs::path& path,
                                                const AppendFileOpener& opener) {
    try {
        return opener ? opener(path) : platform::open_append_file(path);
    } catch (const std::system_error& e) {
        throw LogError(e.code().value(), path);
    }
}

// Whether the file's first line is a whole header that the rows we append
// load under, and if not, whether the file is no more than the start of our
// own header (cut off while a new log was being made).
struct FileStart {
    bool header_ok = true;
    bool torn_header = false;
};

FileStart inspect_start(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) == 0 || ec) return {};
    std::ifstream in(path, std::ios::binary);
    std::string head(LINE_LIMIT + 1, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (head.empty()) return {};
    const char* const end = head.data() + head.size();
    const char* const line_end = find_line_break(head.data(), end);
    FileStart start;
    start.header_ok =
        line_end != end &&
        read_header(std::string_view(head.data(), static_cast<std::size_t>(line_end - head.data())))
            .takes_writer_rows();
    start.torn_header = !start.header_ok && in.eof() && LOG_HEADER.starts_with(head);
    return start;
}

std::optional<char> last_byte(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    char last;
    if (!in.seekg(-1, std::ios::end) || !in.get(last)) return std::nullopt;
    return last;
}

// Rewrites the file with our header in front of its old bytes, which keep
// their own lines; a cut-off copy of our header is simply replaced. The one
// way of replacing a file gives the rest: the new content in a file of its
// own, synced and renamed over the old one (a power cut leaves one or the
// other), a symbolic link of the user's kept, the file's mode carried over.
// False (and the file as it was) when that cannot be done.
bool put_header_in_front(const fs::path& path, bool torn_header) {
    try {
        platform::replace_file_from(path, [&](const platform::ByteSink& write) {
            write(LOG_HEADER);
            if (torn_header) return;
            // Open only while it is copied: Windows renames nothing over a
            // file that is still open without shared deletion.
            std::ifstream in(path, std::ios::binary);
            if (!in) throw LogError("open");
            std::vector<char> block(std::size_t{1} << 20);
            char last = '\n';
            while (in.read(block.data(), static_cast<std::streamsize>(block.size())) ||
                   in.gcount() > 0) {
                const auto n = static_cast<std::size_t>(in.gcount());
                write(std::string_view(block.data(), n));
                last = block[n - 1];
            }
            if (in.bad()) throw LogError("read");
            if (last == '\r')
                write("\n");
            else if (last != '\n')
                write("\r\n");
        });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

std::string file_error_message(int error_number, const fs::path& path) {
    return fmt::format("[Errno {}] {}: '{}'", error_number, std::strerror(error_number),
                       path_to_utf8(path));
}

LogError::LogError(int error_number, const fs::path& path)
    : std::runtime_error(file_error_message(error_number, path)), error_number_(error_number) {}

LogWriter::LogWriter(fs::path path, AppendFileOpener opener)
    : path_(std::move(path)), opener_(std::move(opener)) {}

LogWriter LogWriter::open_append(const fs::path& path, AppendFileOpener opener) {
    LogWriter writer(path, std::move(opener));
    writer.open();
    return writer;
}

LogWriter LogWriter::create_fresh(const fs::path& path, AppendFileOpener opener) {
    LogWriter writer(path, std::move(opener));
    writer.file_ = open_file(path, writer.opener_);
    if (const int error = writer.file_->truncate(0)) throw LogError(error, path);
    writer.left_at_ = 0;
    writer.write(LOG_HEADER);
    return writer;
}

void LogWriter::open() {
    file_.reset();
    torn_ = false;
    const FileStart start = inspect_start(path_);
    // When the repair fails, rows are still appended: kept on disk, they
    // load once a later start manages it.
    if (!start.header_ok) put_header_in_front(path_, start.torn_header);
    file_ = open_file(path_, opener_);
    try {
        const auto size = file_->size();
        left_at_ = size;
        if (size && *size == 0) {
            write(LOG_HEADER);
        } else {
            const auto last = last_byte(path_);
            if (last == '\r')
                write("\n");
            else if (last && *last != '\n')
                write("\r\n");
        }
    } catch (const LogError&) {
        // Not ready for rows: the next row tries the whole opening again.
        file_.reset();
        throw;
    }
}

void LogWriter::write(std::string_view bytes) {
    const platform::WriteResult result = file_->append(bytes);
    if (result.error == 0) {
        torn_ = false;
        if (left_at_) *left_at_ += result.written;
        return;
    }
    if (result.written > 0) {
        // Part of the bytes landed: cut them away again, so the file ends
        // with its last whole line, or else begin the next row on a line of
        // its own. A retry would put the landed bytes in twice.
        const auto size = file_->size();
        if (!size || *size < result.written || file_->truncate(*size - result.written) != 0) {
            torn_ = true;
            left_at_ = file_->size();
        }
    }
    throw LogError(result.error, path_);
}

void LogWriter::append_row(LocalTime time, const PowerStatus& status) {
    // One stat a row: a log deleted or moved away while open would otherwise
    // swallow every later row, and another program's bytes without a line
    // end, or a cut inside a row, would glue our row onto a broken one.
    const auto now = platform::file_status(path_);
    if (!file_ || !now || now->identity != file_->identity() ||
        (left_at_ && now->size != *left_at_))
        open();
    std::string row = format_log_row(time, status);
    if (torn_) row.insert(0, "\r\n");
    write(row);
}

void LogWriter::close() {
    file_.reset();
}

} // namespace cellora
