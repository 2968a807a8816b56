#pragma once
// Appending rows to battery_log.csv, so that the file keeps loading whatever
// happens to it meanwhile: deleted or moved while open, a full disk, a header
// or a last line cut off by a power cut.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/battery_status.h"
#include "core/local_time.h"
#include "core/log_format.h"
#include "platform/append_file.h"

namespace cellora {

class LogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // A failed file operation, its message made by file_error_message.
    LogError(int error_number, const std::filesystem::path& path);
    // The errno value behind the error; 0 when there is none.
    int error_number() const { return error_number_; }

private:
    int error_number_ = 0;
};

// Message for a failed file operation, in the form the console shows:
// [Errno 13] Permission denied: 'battery_log.csv'
std::string file_error_message(int error_number, const std::filesystem::path& path);

// How the writer opens its file; tests hand in files whose writes fail.
using AppendFileOpener =
    std::function<std::unique_ptr<platform::AppendFile>(const std::filesystem::path&)>;

// An open log. Every row is on its way to the disk before append_row returns.
class LogWriter {
public:
    // Opens for appending, creating the file when needed, and makes it ready
    // for rows: an empty file gets the header; a file whose first line is not
    // a whole header that our rows load under gets the header put in front,
    // its old bytes kept on lines of their own; a file whose last line was cut
    // off gets its line end, so the next row starts on a line of its own.
    // Throws LogError.
    static LogWriter open_append(const std::filesystem::path& path,
                                 AppendFileOpener opener = nullptr);
    // Discards the old content and writes the header. Throws LogError.
    static LogWriter create_fresh(const std::filesystem::path& path,
                                  AppendFileOpener opener = nullptr);

    LogWriter(LogWriter&&) = default;
    LogWriter& operator=(LogWriter&&) = default;

    // Appends one row. When the path no longer names the open file (deleted,
    // moved away, replaced), or the file's size is not where the last row left
    // it (another program appended to it or cut it, a copy-and-truncate
    // rotation emptied it), the file at the path is made ready anew first, as
    // open_append makes it: a header in front of an emptied file, a line end
    // after bytes that lack one. Throws LogError when the row cannot be written;
    // the row is then dropped and the file still ends with a whole line (or,
    // where it cannot be cut back, the next row starts on a line of its own).
    void append_row(LocalTime time, const PowerStatus& status);
    void close();

private:
    LogWriter(std::filesystem::path path, AppendFileOpener opener);
    void open();
    void write(std::string_view bytes);

    std::filesystem::path path_;
    AppendFileOpener opener_;
    std::unique_ptr<platform::AppendFile> file_;
    // The file's size after our last write; nothing when the system did not tell.
    std::optional<std::uint64_t> left_at_;
    bool torn_ = false; // the file ends inside a row that could not be cut away
};

} // namespace cellora
