#pragma once
// Appending rows to battery_log.csv, so that the file keeps loading whatever
// happens to it meanwhile: deleted or moved while open, a full disk, a header
// or a last line cut off by a power cut.
#include <filesystem>

#include "core/battery_status.h"
#include "core/line_appender.h"
#include "core/local_time.h"

namespace cellora {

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
    explicit LogWriter(LineAppender file) : file_(std::move(file)) {}

    LineAppender file_;
};

} // namespace cellora
