#include "core/battery_log.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "core/program_paths.h"

namespace cellora {

namespace {

constexpr std::size_t READ_CHUNK = std::size_t{4} << 20;
// The largest field the CSV reader takes; a longer one makes the file unreadable.
constexpr std::size_t FIELD_LIMIT = 131072;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

bool all_ascii(const char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ULL) return false;
    }
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) & 0x80) return false;
    return true;
}

bool valid_utf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        std::uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) extra = 1, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) extra = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) extra = 3, cp = c & 0x07;
        else return false;
        if (end - p <= extra) return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        p += extra + 1;
    }
    return true;
}

// A whole number as the log's readers have always taken it: blanks around,
// an optional sign, digits with single underscores between them.
std::optional<bool> parse_nonzero_integer(std::string_view s) {
    s = trim(s);
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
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

std::optional<double> parse_percent(std::string_view s) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Infinite or NaN charges would poison every rate and chart that uses them.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

enum class Split { Ok, Unreadable };

// Splits one line into fields the way a standard CSV reader does (comma
// separated, optional double quotes with "" for a quote). The views point into
// `line`, or into `owned` for quoted fields. A quoted field that runs past the
// line end would continue on the next line; the log never has one, so such a
// line counts as unreadable.
Split split_fields(std::string_view line, std::vector<std::string_view>& fields,
                   std::vector<std::string>& owned) {
    fields.clear();
    if (line.find('"') == std::string_view::npos) {
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = line.find(',', start);
            const std::size_t stop = comma == std::string_view::npos ? line.size() : comma;
            if (stop - start > FIELD_LIMIT) return Split::Unreadable;
            fields.push_back(line.substr(start, stop - start));
            if (comma == std::string_view::npos) return Split::Ok;
            start = comma + 1;
        }
    }
    owned.clear();
    enum { START, PLAIN, QUOTED, QUOTE_IN_QUOTED } state = START;
    std::string field;
    for (char c : line) {
        switch (state) {
        case START:
            if (c == '"') {
                state = QUOTED;
                break;
            }
            state = PLAIN;
            [[fallthrough]];
        case PLAIN:
            if (c == ',') {
                owned.push_back(std::move(field));
                field.clear();
                state = START;
            } else {
                field += c;
            }
            break;
        case QUOTED:
            if (c == '"') state = QUOTE_IN_QUOTED;
            else field += c;
            break;
        case QUOTE_IN_QUOTED:
            if (c == '"') {
                field += c;
                state = QUOTED;
            } else if (c == ',') {
                owned.push_back(std::move(field));
                field.clear();
                state = START;
            } else {
                field += c;
                state = PLAIN;
            }
            break;
        }
        if (field.size() > FIELD_LIMIT) return Split::Unreadable;
    }
    if (state == QUOTED) return Split::Unreadable;
    owned.push_back(std::move(field));
    for (const std::string& f : owned) fields.emplace_back(f);
    return Split::Ok;
}

// Turns log lines into samples. Keeps the header's column positions and a
// cache of the last date seen, since consecutive rows nearly always share it.
class LogParser {
public:
    explicit LogParser(SampleSink& sink) : sink_(sink) {}

    // False once the file cannot be read any further.
    bool line(std::string_view text, bool known_ascii) {
        if (!known_ascii && !all_ascii(text.data(), text.size()) && !valid_utf8(text)) return false;
        // A lone CR ends a line as well.
        std::size_t cr;
        while ((cr = text.find('\r')) != std::string_view::npos) {
            if (!one_line(text.substr(0, cr))) return false;
            text.remove_prefix(cr + 1);
        }
        return one_line(text);
    }

    std::size_t count() const { return count_; }

private:
    bool one_line(std::string_view text) {
        if (!have_header_) return header(text);
        if (text.empty()) return true;
        if (split_fields(text, fields_, owned_) == Split::Unreadable) return false;
        const auto ts = field(ts_col_);
        const auto pct = field(pct_col_);
        if (!ts || ts->empty() || !pct) return true;
        const auto time = parse_time(*ts);
        if (!time) return true;
        const auto percent = parse_percent(*pct);
        if (!percent) return true;
        const auto plug = field(plug_col_);
        const bool plugged = plug && parse_nonzero_integer(*plug).value_or(false);
        sink_.append_sample(*time, *percent, plugged ? 0 : 1);
        ++count_;
        return true;
    }

    bool header(std::string_view text) {
        have_header_ = true;
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        if (split_fields(text, fields_, owned_) == Split::Unreadable) return false;
        // With a repeated name the last column of that name counts.
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (fields_[i] == "timestamp") ts_col_ = static_cast<int>(i);
            else if (fields_[i] == "percent") pct_col_ = static_cast<int>(i);
            else if (fields_[i] == "power_plugged") plug_col_ = static_cast<int>(i);
        }
        return true;
    }

    std::optional<std::string_view> field(int column) const {
        if (column < 0 || static_cast<std::size_t>(column) >= fields_.size()) return std::nullopt;
        return fields_[static_cast<std::size_t>(column)];
    }

    std::optional<LocalTime> parse_time(std::string_view ts) {
        if (ts.size() == 19 && have_date_ && std::memcmp(ts.data(), date_.data(), 10) == 0) {
            const auto d = [&](std::size_t i) { return static_cast<unsigned>(ts[i] - '0'); };
            bool digits = true;
            for (std::size_t i : {11u, 12u, 14u, 15u, 17u, 18u}) digits &= d(i) <= 9;
            if (digits && (ts[10] == 'T' || ts[10] == ' ') && ts[13] == ':' && ts[16] == ':') {
                const unsigned h = d(11) * 10 + d(12), m = d(14) * 10 + d(15), s = d(17) * 10 + d(18);
                if (h > 23 || m > 59 || s > 59) return std::nullopt;
                return LocalTime{midnight_us_ + (h * 3600 + m * 60 + s) * US_PER_SECOND};
            }
        }
        const auto parsed = parse_iso_local(ts);
        if (parsed) {
            std::memcpy(date_.data(), ts.data(), 10);
            CivilTime c = to_civil(*parsed);
            c.hour = c.minute = c.second = c.microsecond = 0;
            midnight_us_ = from_civil(c).us;
            have_date_ = true;
        }
        return parsed;
    }

    SampleSink& sink_;
    std::vector<std::string_view> fields_;
    std::vector<std::string> owned_;
    bool have_header_ = false;
    int ts_col_ = -1, pct_col_ = -1, plug_col_ = -1;
    bool have_date_ = false;
    std::array<char, 10> date_{};
    std::int64_t midnight_us_ = 0;
    std::size_t count_ = 0;
};

// Feeds whole lines of `data` to the parser; returns how many bytes were used.
// At the end of the file the last line needs no line break.
std::size_t feed(LogParser& parser, std::string_view data, bool at_end, bool& stopped) {
    const bool ascii = all_ascii(data.data(), data.size());
    std::size_t start = 0;
    while (start < data.size()) {
        const void* nl = std::memchr(data.data() + start, '\n', data.size() - start);
        if (!nl && !at_end) break;
        const std::size_t stop = nl ? static_cast<const char*>(nl) - data.data() : data.size();
        if (!parser.line(data.substr(start, stop - start), ascii)) {
            stopped = true;
            return data.size();
        }
        start = stop + 1;
    }
    return std::min(start, data.size());
}

} // namespace

std::string format_percent(double percent) {
    std::array<char, 400> buf;
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), percent,
                                         std::chars_format::fixed);
    std::string text(buf.data(), ec == std::errc() ? end : buf.data());
    if (std::isfinite(percent) && text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string format_log_row(LocalTime time, double percent, std::int64_t secsleft, bool plugged) {
    char stamp[19];
    format_iso_seconds(time, stamp);
    return fmt::format("{},{},{},{}\r\n", std::string_view(stamp, 19), format_percent(percent),
                       secsleft, plugged ? 1 : 0);
}

std::string file_error_message(int error_number, const std::filesystem::path& path) {
    return fmt::format("[Errno {}] {}: '{}'", error_number, std::strerror(error_number),
                       path_to_utf8(path));
}

LogWriter::LogWriter(std::ofstream out, std::filesystem::path path)
    : out_(std::move(out)), path_(std::move(path)) {}

LogWriter LogWriter::open_append(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    char last = '\n';
    if (!ec && size > 0) {
        std::ifstream in(path, std::ios::binary);
        in.seekg(-1, std::ios::end);
        in.get(last);
    }
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) throw LogError(file_error_message(errno ? errno : EACCES, path));
    LogWriter writer(std::move(out), path);
    if (ec || size == 0) writer.write(LOG_HEADER);
    else if (last == '\r') writer.write("\n");
    else if (last != '\n') writer.write("\r\n");
    return writer;
}

LogWriter LogWriter::create_fresh(const std::filesystem::path& path) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw LogError(file_error_message(errno ? errno : EACCES, path));
    LogWriter writer(std::move(out), path);
    writer.write(LOG_HEADER);
    return writer;
}

void LogWriter::write(std::string_view bytes) {
    errno = 0;
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out_.flush();
    if (!out_) {
        const int error = errno ? errno : EIO;
        out_.clear();
        throw LogError(file_error_message(error, path_));
    }
}

void LogWriter::append_row(LocalTime time, const PowerStatus& status) {
    write(format_log_row(time, status));
}

void LogWriter::close() {
    if (out_.is_open()) out_.close();
}

std::size_t load_history_from_bytes(std::string_view bytes, SampleSink& sink) {
    LogParser parser(sink);
    bool stopped = false;
    feed(parser, bytes, true, stopped);
    return parser.count();
}

std::size_t load_history_from_csv(const std::filesystem::path& path, SampleSink& sink) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    LogParser parser(sink);
    std::vector<char> buffer(READ_CHUNK);
    std::size_t held = 0;
    bool stopped = false;
    while (!stopped) {
        if (held == buffer.size()) buffer.resize(buffer.size() * 2); // one huge line
        in.read(buffer.data() + held, static_cast<std::streamsize>(buffer.size() - held));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        const bool at_end = got == 0 || in.eof() || in.bad();
        held += got;
        const std::size_t used = feed(parser, std::string_view(buffer.data(), held), at_end, stopped);
        std::memmove(buffer.data(), buffer.data() + used, held - used);
        held -= used;
        if (at_end) break;
    }
    return parser.count();
}

} // namespace cellora
