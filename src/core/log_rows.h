#pragma once
// Reading the log's lines back: the columns its header names, and the
// samples of the lines after it. A damaged line (too long, not UTF-8, not
// readable as CSV) costs only itself: it is skipped and reading goes on.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/local_time.h"

namespace cellora {

// The longest line read. A longer one is damage (a run of NUL bytes, a
// line whose end was lost): it is skipped as soon as it passes this length,
// so that memory stays bounded. It leaves room for every column of the log
// at the reader's field limit.
inline constexpr std::size_t LINE_LIMIT = std::size_t{1} << 20;

// Where the header puts the columns the loader reads; -1 for one it lacks.
struct LogColumns {
    int timestamp = -1;
    int percent = -1;
    int power_plugged = -1;
    bool writer_layout = false; // exactly our header: the writer's rows have a shortcut

    // Without these two no line can give a sample.
    bool loads_rows() const { return timestamp >= 0 && percent >= 0; }
    // The rows our writers append load under this header as they were written.
    bool takes_writer_rows() const { return timestamp == 0 && percent == 1 && power_plugged == 3; }
};

// The columns a header line (without its line break) names, found by name;
// with a repeated name the last column of that name counts. A damaged line
// names none.
LogColumns read_header(std::string_view line);

// The line breaks of the log: LF, CR LF, and a lone CR.
inline bool is_line_break(char c) {
    return c == '\n' || c == '\r';
}
// The first line break in [p, end), or `end`.
const char* find_line_break(const char* p, const char* end);

// Samples in file order, as one chunk of the file collects them; with
// `offsets`, where the line of each begins in the file, counted from
// `offsets_base` (a chunk is far shorter than 4 GiB).
struct ParsedRows {
    std::vector<LocalTime> times;
    std::vector<double> percents;
    std::vector<std::uint8_t> states;
    std::uint64_t offsets_base = 0;
    std::vector<std::uint32_t> offsets;
    void clear();
};

// Turns lines into samples, under the columns of the file's header. Keeps a
// cache of the last date seen, since consecutive rows nearly always share it.
class LogRowParser {
public:
    // `shortcuts` false sends every line through the general CSV reader, the
    // reference the tests and the fuzzer hold the shortcut to.
    LogRowParser(const LogColumns& columns, ParsedRows& rows, bool shortcuts = true);

    // Every line of `lines`: whole lines, where only the last line of the
    // file may lack its line break.
    void parse_lines(std::string_view lines);
    // The same for lines that begin at `file_offset` in the file, noting
    // where each sample's line begins in the rows' offsets.
    void parse_lines(std::string_view lines, std::uint64_t file_offset);

private:
    // The rows our own writers produce, read without splitting the line:
    // "timestamp,percent,secsleft,plug" up to a line break or `end`. Returns
    // where the row ends and adds its sample, or nothing (and no sample) for
    // any other shape, which the general reader then takes.
    const char* writer_row(const char* line, const char* end);
    void line(const char* begin, const char* end, bool known_ascii);
    void general_line(std::string_view text);
    std::optional<LocalTime> parse_time(std::string_view ts);
    void add(LocalTime time, double percent, bool plugged);

    LogColumns columns_;
    ParsedRows& rows_;
    bool shortcuts_;
    bool with_offsets_ = false;
    const char* lines_begin_ = nullptr;
    const char* line_begin_ = nullptr;
    std::vector<std::string_view> fields_;
    std::vector<std::string> owned_;
    bool have_date_ = false;
    std::array<char, 10> date_{};
    std::uint64_t date_head_ = 0; // the first eight bytes of date_, for one compare
    std::int64_t midnight_us_ = 0;
};

} // namespace cellora
