#pragma once
// A file of CR LF lines under a header, written only at its end, the way the
// program's logs are kept: whatever happens to the file meanwhile (deleted or
// moved while open, a full disk, a last line cut off by a power cut), every
// whole line in it stays readable.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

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

// How a file is opened for appending; tests hand in files whose writes fail.
using AppendFileOpener =
    std::function<std::unique_ptr<platform::AppendFile>(const std::filesystem::path&)>;

class LineAppender {
public:
    // Nothing is opened yet: the first line opens (and, when missing,
    // creates) the file. `header` is a whole line, its CR LF included.
    LineAppender(std::filesystem::path path, std::string header, AppendFileOpener opener = nullptr);
    // Run on the file's path before every opening but a fresh start, to
    // mend what the file's owner knows of its content (the log's header).
    using Mender = std::function<void(const std::filesystem::path&)>;
    void set_mender(Mender mender) { mender_ = std::move(mender); }

    LineAppender(LineAppender&&) = default;
    LineAppender& operator=(LineAppender&&) = default;

    // Appends one whole line (its CR LF included) and has it on its way to
    // the disk before returning. The file is opened first when it is not
    // open or the path names another file now (deleted, moved away,
    // replaced): an empty file gets the header, a file whose last line was
    // cut off gets its line end. Throws LogError when the line cannot be
    // written; it is then dropped and the file still ends with a whole line
    // (or, where it cannot be cut back, the next line starts on its own).
    void append_line(std::string_view line);
    // Opens now what the next line would open. Throws LogError.
    void open();
    // Discards the old content and writes the header. Throws LogError.
    void create_fresh();
    void close();

    const std::filesystem::path& path() const { return path_; }

private:
    // The file opened anew at the path, nothing written yet. Throws LogError.
    void open_file();
    void write(std::string_view bytes);

    std::filesystem::path path_;
    std::string header_;
    AppendFileOpener opener_;
    Mender mender_;
    std::unique_ptr<platform::AppendFile> file_;
    bool torn_ = false; // the file ends inside a line that could not be cut away
    // Where our last line left the file's end; another size at the next
    // line means another program wrote or cut the file meanwhile.
    std::optional<std::uint64_t> left_at_;
};

} // namespace cellora
