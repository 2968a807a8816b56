#pragma once
// A file of CR LF lines under a header, written only at its end, the way the
// program's logs are kept: whatever happens to the file meanwhile (deleted or
// moved while open, a full disk, a last line cut off by a power cut), every
// whole line in it stays readable.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/log_writer.h"
#include "platform/append_file.h"

namespace cellora {

class LineAppender {
public:
    // Nothing is opened yet: the first line opens (and, when missing,
    // creates) the file. `header` is a whole line, its CR LF included.
    LineAppender(std::filesystem::path path, std::string header, AppendFileOpener opener = nullptr);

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
    // Discards the old content and writes the header. Throws LogError.
    void create_fresh();
    void close();

    const std::filesystem::path& path() const { return path_; }

private:
    // The file opened anew at the path, nothing written yet. Throws LogError.
    void open_file();
    void open();
    void write(std::string_view bytes);

    std::filesystem::path path_;
    std::string header_;
    AppendFileOpener opener_;
    std::unique_ptr<platform::AppendFile> file_;
    bool torn_ = false; // the file ends inside a line that could not be cut away
    // Where our last line left the file's end; another size at the next
    // line means another program wrote or cut the file meanwhile.
    std::optional<std::uint64_t> left_at_;
};

} // namespace cellora
