#include "core/log_writer.h"

#include <fstream>
#include <string>
#include <vector>

#include "core/log_format.h"
#include "core/log_rows.h"
#include "platform/replace_file.h"

namespace cellora {

namespace {

namespace fs = std::filesystem;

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

// Rewrites the file with our header in front of its old bytes, which keep
// their own lines; a cut-off copy of our header is simply replaced. The one
// way of replacing a file gives the rest: the new content in a file of its
// own, synced and renamed over the old one (a power cut leaves one or the
// other), a symbolic link of the user's kept, the file's mode carried over.
// When that cannot be done the file stays as it was.
void put_header_in_front(const fs::path& path, bool torn_header) {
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
    } catch (const std::exception&) {
        // Left as it was; see mend_header.
    }
}

// A file whose first line is not a whole header that our rows load under
// gets the header put in front; when that fails, rows are still appended:
// kept on disk, they load once a later start manages it.
void mend_header(const fs::path& path) {
    const FileStart start = inspect_start(path);
    if (!start.header_ok) put_header_in_front(path, start.torn_header);
}

LineAppender log_file(const fs::path& path, AppendFileOpener opener) {
    LineAppender file(path, std::string(LOG_HEADER), std::move(opener));
    file.set_mender(mend_header);
    return file;
}

} // namespace

LogWriter LogWriter::open_append(const fs::path& path, AppendFileOpener opener) {
    LogWriter writer(log_file(path, std::move(opener)));
    writer.file_.open();
    return writer;
}

LogWriter LogWriter::create_fresh(const fs::path& path, AppendFileOpener opener) {
    LogWriter writer(log_file(path, std::move(opener)));
    writer.file_.create_fresh();
    return writer;
}

void LogWriter::append_row(LocalTime time, const PowerStatus& status) {
    file_.append_line(format_log_row(time, status));
}

void LogWriter::close() {
    file_.close();
}

} // namespace cellora
