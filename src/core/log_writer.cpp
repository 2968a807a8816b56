#include "core/log_writer.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "core/log_rows.h"
#include "core/program_paths.h"
#include "platform/system.h"

namespace cellora {

namespace {

namespace fs = std::filesystem;

std::unique_ptr<platform::AppendFile> open_file(const fs::path& path,
                                                const AppendFileOpener& opener) {
    try {
        return opener ? opener(path) : platform::open_append_file(path);
    } catch (const std::system_error& e) {
        throw LogError(file_error_message(e.code().value(), path));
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

void write_all(platform::AppendFile& file, std::string_view bytes, const fs::path& path) {
    const platform::WriteResult result = file.append(bytes);
    if (result.error != 0) throw LogError(file_error_message(result.error, path));
}

// Rewrites the file with our header in front of its old bytes, which keep
// their own lines; a cut-off copy of our header is simply replaced. The new
// content goes to a file of its own beside the old one and takes its place
// in one rename, so a power cut leaves one or the other. False (and the file
// as it was) when that cannot be done.
bool put_header_in_front(const fs::path& path, bool torn_header) {
    std::error_code ec;
    // A symbolic link stays a link: the file it names is replaced.
    const fs::path target = fs::is_symlink(path, ec) ? fs::canonical(path, ec) : path;
    if (ec) return false;
    std::ifstream in(target, std::ios::binary);
    if (!in) return false;
    std::unique_ptr<platform::AppendFile> out;
    fs::path temp;
    std::random_device random;
    for (int attempt = 0; !out && attempt < 8; ++attempt) {
        temp = target;
        temp += fmt::format(".repair-{:08x}", random());
        try {
            out = platform::open_append_file(temp, platform::OpenMode::CreateNew);
        } catch (const std::system_error& e) {
            if (e.code().value() != EEXIST) return false;
        }
    }
    if (!out) return false;
    try {
        write_all(*out, LOG_HEADER, temp);
        if (!torn_header) {
            std::vector<char> block(std::size_t{1} << 20);
            char last = '\n';
            while (in.read(block.data(), static_cast<std::streamsize>(block.size())) ||
                   in.gcount() > 0) {
                const auto n = static_cast<std::size_t>(in.gcount());
                write_all(*out, std::string_view(block.data(), n), temp);
                last = block[n - 1];
            }
            if (in.bad()) throw LogError("read");
            if (last == '\r')
                write_all(*out, "\n", temp);
            else if (last != '\n')
                write_all(*out, "\r\n", temp);
        }
        if (out->sync() != 0) throw LogError("sync");
        out.reset();
        in.close();
        fs::permissions(temp, fs::status(target).permissions(), ec);
        platform::replace_file(temp, target);
        return true;
    } catch (const std::exception&) {
        out.reset();
        fs::remove(temp, ec);
        return false;
    }
}

} // namespace

std::string file_error_message(int error_number, const fs::path& path) {
    return fmt::format("[Errno {}] {}: '{}'", error_number, std::strerror(error_number),
                       path_to_utf8(path));
}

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
    if (const int error = writer.file_->truncate(0))
        throw LogError(file_error_message(error, path));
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
        return;
    }
    if (result.written > 0) {
        // Part of the bytes landed: cut them away again, so the file ends
        // with its last whole line, or else begin the next row on a line of
        // its own. A retry would put the landed bytes in twice.
        const auto size = file_->size();
        if (!size || *size < result.written || file_->truncate(*size - result.written) != 0)
            torn_ = true;
    }
    throw LogError(file_error_message(result.error, path_));
}

void LogWriter::append_row(LocalTime time, const PowerStatus& status) {
    // One stat a row: a log deleted or moved away while open would otherwise
    // swallow every later row.
    if (!file_ || platform::file_identity(path_) != file_->identity()) open();
    std::string row = format_log_row(time, status);
    if (torn_) row.insert(0, "\r\n");
    write(row);
}

void LogWriter::close() {
    file_.reset();
}

} // namespace cellora
