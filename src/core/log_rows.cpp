/*
 * Finds the log's columns in its header and turns chunks of lines into samples. LogRowParser walks
 * a chunk line by line: for the writer's own four-column layout it first tries the fixed form the
 * writer produces, and any line that form refuses goes through the general CSV split and the
 * columns found by name. parse_time keeps the date of the last stamp it fully parsed, so later
 * rows of that day convert only their clock, and add appends to the parallel vectors of
 * ParsedRows.
 */
#include "core/log_rows.h"

#include <cmath>
#include <cstring>

#include <fast_float/fast_float.h>

#include "core/csv_line.h"
#include "core/swar.h"
#include "core/utf8.h"

namespace cellora {

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// A whole number as the log's readers have always taken it: blanks around,
// an optional sign, digits with single underscores between them.
std::optional<bool> parse_nonzero_integer(std::string_view s) {
    s = trim(s);
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    // Returns whether the value is nonzero, nothing when malformed: "+1_0" is true, "0_0" false,
    // while "1__0", "_1" and a blank between sign and digits are refused.
    if (s.empty() || s.front() == '_' || s.back() == '_') return std::nullopt;
    bool nonzero = false;
    char prev = 0;
    for (char c : s) {
        if (c == '_') {
            if (prev == '_') return std::nullopt;
        } else if (c >= '0' && c <= '9') {
            nonzero |= c != '0';
        } else {
            return std::nullopt;
        }
        prev = c;
    }
    return nonzero;
}

// A real number at `p`, in the form `format` allows, read to the nearest
// double (ties to even), advancing `p` past it. Percents are written with up
// to 17 significant digits, past what a double holds exactly, so the reading
// must round correctly; fast_float does, and measured a little faster on the
// log than our own exact step with a 128-bit check did.
std::optional<double> parse_real(const char*& p, const char* end, fast_float::chars_format format) {
    double value = 0;
    const auto [stop, ec] = fast_float::from_chars(p, end, value, format);
    // Infinite or NaN charges would poison every rate and chart that uses them.
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    p = stop;
    return value;
}

std::optional<double> parse_percent(std::string_view s) {
    s = trim(s);
    // The plus sign is taken off here, and anything after the number refuses the field: " 85.5 "
    // reads 85.5, "85%" nothing; exponents such as 8.5e1 are allowed.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const char* p = s.data();
    const char* const end = p + s.size();
    const auto value = parse_real(p, end, fast_float::chars_format::general);
    if (p != end) return std::nullopt;
    return value;
}

std::optional<std::string_view> field_at(const std::vector<std::string_view>& fields, int column) {
    // A column the header lacked is -1, and a short row lacks the later ones; both give nothing.
    if (column < 0 || static_cast<std::size_t>(column) >= fields.size()) return std::nullopt;
    return fields[static_cast<std::size_t>(column)];
}

} // namespace

LogColumns read_header(std::string_view line) {
    LogColumns columns;
    // A leading UTF-8 byte order mark is dropped so the first name still matches.
    if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    if (line.size() > LINE_LIMIT || (!all_ascii(line.data(), line.size()) && !valid_utf8(line)))
        return columns;
    std::vector<std::string_view> fields;
    std::vector<std::string> owned;
    if (!split_fields(line, fields, owned)) return columns;
    // A name given twice takes the last column that has it.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i] == "timestamp")
            columns.timestamp = static_cast<int>(i);
        else if (fields[i] == "percent")
            columns.percent = static_cast<int>(i);
        else if (fields[i] == "power_plugged")
            columns.power_plugged = static_cast<int>(i);
    }
    // Only the writer's exact four names, in its order, let the parser try the fixed form.
    columns.writer_layout = fields.size() == 4 && fields[0] == "timestamp" &&
                            fields[1] == "percent" && fields[2] == "secsleft" &&
                            fields[3] == "power_plugged";
    return columns;
}

const char* find_line_break(const char* p, const char* end) {
    // LF first, then a CR searched only before it, so the earlier break wins: in a, CR, b, LF it
    // is the CR; end when there is none.
    const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    const char* lf = nl ? static_cast<const char*>(nl) : end;
    const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(lf - p));
    return cr ? static_cast<const char*>(cr) : lf;
}

void ParsedRows::clear() {
    times.clear();
    percents.clear();
    states.clear();
    offsets.clear();
}

// Shortcuts apply only when asked for and the header is the writer's layout.
LogRowParser::LogRowParser(const LogColumns& columns, ParsedRows& rows, bool shortcuts)
    : columns_(columns), rows_(rows), shortcuts_(shortcuts && columns.writer_layout) {}

void LogRowParser::parse_lines(std::string_view lines, std::uint64_t file_offset) {
    // Offsets count from the chunk's start on top of file_offset; with_offsets_ is reset so a
    // later plain call records none.
    with_offsets_ = true;
    rows_.offsets_base = file_offset;
    parse_lines(lines);
    with_offsets_ = false;
}

void LogRowParser::parse_lines(std::string_view lines) {
    // One check for the whole chunk: when it holds, no line needs its own UTF-8 check and the
    // fixed form can run on every line.
    const bool ascii = all_ascii(lines.data(), lines.size());
    const char* p = lines.data();
    const char* const end = p + lines.size();
    lines_begin_ = p;
    while (p < end) {
        line_begin_ = p;
        const char* stop = nullptr;
        if (ascii && shortcuts_) stop = writer_row(p, end);
        if (!stop) {
            stop = find_line_break(p, end);
            line(p, stop, ascii);
        }
        // Past the line break; CR LF is one.
        if (stop != end && *stop == '\r' && end - stop > 1 && stop[1] == '\n') ++stop;
        p = stop == end ? end : stop + 1;
    }
}

void LogRowParser::line(const char* begin, const char* end, bool known_ascii) {
    const auto length = static_cast<std::size_t>(end - begin);
    // Empty lines, such as the one between an LF and a following lone CR, and lines over
    // LINE_LIMIT give no row.
    if (length == 0 || length > LINE_LIMIT) return;
    if (!known_ascii) {
        if (!all_ascii(begin, length) && !valid_utf8(std::string_view(begin, length))) return;
        // In a non-ASCII chunk the fixed form runs only once this line is known to be valid UTF-8.
        if (shortcuts_ && writer_row(begin, end)) return;
    }
    general_line(std::string_view(begin, length));
}

const char* LogRowParser::writer_row(const char* line, const char* end) {
    // The stamp, its comma, a percent digit and the comma after it need 22 bytes at least.
    if (end - line < 22 || line[19] != ',') return nullptr;
    const auto time = parse_time(std::string_view(line, 19));
    if (!time) return nullptr;
    const char* p = line + 20;
    // The writer's form has no exponent; the general reader takes the rest.
    const auto percent = parse_real(p, end, fast_float::chars_format::fixed);
    // An exponent stops the fixed reading before the comma, as in 8.5e1, and sends the line to the
    // general reader.
    if (!percent || p == end || *p != ',') return nullptr;
    // Fields past the reader's limit are the general reader's to refuse.
    if (static_cast<std::size_t>(p - line - 20) > FIELD_LIMIT) return nullptr;
    const char* const secsleft = ++p;
    for (; p != end && *p != ','; ++p)
        if (*p == '"' || is_line_break(*p)) return nullptr;
    if (p == end || static_cast<std::size_t>(p - secsleft) > FIELD_LIMIT) return nullptr;
    const char* const plug = ++p;
    // Nearly always one digit and the line's end.
    if (p != end && static_cast<unsigned char>(*p - '0') <= 9 &&
        (p + 1 == end || is_line_break(p[1]))) {
        // Any digit but 0 counts as plugged; the returned pointer is the break or the end, as
        // parse_lines expects.
        add(*time, *percent, *p != '0');
        return p + 1;
    }
    // Longer plug text: an extra field or a quote goes to the general reader; text that is no
    // integer, such as yes, counts as unplugged, as general_line does.
    for (; p != end && !is_line_break(*p); ++p)
        if (*p == ',' || *p == '"') return nullptr;
    if (static_cast<std::size_t>(p - plug) > FIELD_LIMIT) return nullptr;
    add(*time, *percent,
        parse_nonzero_integer(std::string_view(plug, static_cast<std::size_t>(p - plug)))
            .value_or(false));
    return p;
}

void LogRowParser::general_line(std::string_view text) {
    if (!split_fields(text, fields_, owned_)) return;
    const auto ts = field_at(fields_, columns_.timestamp);
    const auto pct = field_at(fields_, columns_.percent);
    // No time or no percent drops the row; a missing plug column counts as unplugged.
    if (!ts || ts->empty() || !pct) return;
    const auto time = parse_time(*ts);
    if (!time) return;
    const auto percent = parse_percent(*pct);
    if (!percent) return;
    const auto plug = field_at(fields_, columns_.power_plugged);
    add(*time, *percent, plug && parse_nonzero_integer(*plug).value_or(false));
}

std::optional<LocalTime> LogRowParser::parse_time(std::string_view ts) {
    using namespace swar;
    // Same day as the last full parse: same length, same first eight bytes and the date's last
    // two, and a T or space after them.
    if (ts.size() == 19 && have_date_ && load_word(ts.data()) == date_head_ && ts[8] == date_[8] &&
        ts[9] == date_[9] && (ts[10] == 'T' || ts[10] == ' ')) {
        // "HH:MM:SS" checked and split in one word: the colons become
        // digits so that all eight bytes convert together.
        std::uint64_t clock = load_word(ts.data() + 11);
        // The mask takes the bytes at shifts 16 and 40, where the colons of HH:MM:SS sit in the
        // word.
        if ((clock & (0xFFULL << 16 | 0xFFULL << 40)) ==
            (std::uint64_t{':'} << 16 | std::uint64_t{':'} << 40)) {
            clock ^= std::uint64_t{':' ^ '0'} << 16 | std::uint64_t{':' ^ '0'} << 40;
            if (non_digits(clock) == 0) {
                // The word now reads as HH0MM0SS: 14:03:27 gives 14003027, so h is 14, m is
                // 14003027 / 1000 % 100 = 3 and s is 27.
                const std::uint32_t hhmmss = eight_digit_value(clock);
                const unsigned h = hhmmss / 1000000, m = hhmmss / 1000 % 100, s = hhmmss % 100;
                if (h > 23 || m > 59 || s > 59) return std::nullopt;
                return LocalTime{midnight_us_ + (h * 3600 + m * 60 + s) * US_PER_SECOND};
            }
        }
    }
    const auto parsed = parse_iso_local(ts);
    if (parsed) {
        // Remember the first ten characters, the date, and its midnight for the next stamps.
        std::memcpy(date_.data(), ts.data(), 10);
        date_head_ = load_word(date_.data());
        CivilTime c = to_civil(*parsed);
        c.hour = c.minute = c.second = c.microsecond = 0;
        midnight_us_ = from_civil(c).us;
        have_date_ = true;
    }
    return parsed;
}

void LogRowParser::add(LocalTime time, double percent, bool plugged) {
    rows_.times.push_back(time);
    rows_.percents.push_back(percent);
    rows_.states.push_back(plugged ? 0 : 1);
    if (with_offsets_)
        rows_.offsets.push_back(static_cast<std::uint32_t>(line_begin_ - lines_begin_));
}

} // namespace cellora
