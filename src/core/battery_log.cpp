#include "core/battery_log.h"

#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "core/program_paths.h"

namespace cellora {

namespace {

// What the loader reads, and one helper thread parses, at a time.
constexpr std::size_t PARSE_CHUNK = std::size_t{4} << 20;
// The largest field the CSV reader takes; a longer one makes the file unreadable.
constexpr std::size_t FIELD_LIMIT = 131072;

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

bool all_ascii(const char* p, std::size_t n) {
    // No early exit, so the compiler can vectorise the scan.
    std::uint64_t seen = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        seen |= word;
    }
    for (; i < n; ++i) seen |= static_cast<unsigned char>(p[i]);
    return (seen & 0x8080808080808080ULL) == 0;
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
        // Lead byte: how many continuation bytes follow, and its payload bits.
        int extra = 0;
        std::uint32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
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
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// mantissa / 10^decimals, correctly rounded to the nearest double (ties to
// even), or nothing when the numbers are too large for the check below.
// Percents are written with up to 17 significant digits, past what a double
// holds exactly (2^53), so a plain division is not enough: the quotient is
// first estimated in extended precision, then checked against the two
// midpoints around it in exact 128-bit integer arithmetic and moved by one
// step where the estimate was off. from_chars does the same job at several
// times the cost, and loading a year of log at start is dominated by it.
std::optional<double> exact_quotient(std::uint64_t mantissa, int decimals) {
    using u128 = unsigned __int128;
    static constexpr std::uint64_t POW10[] = {1ULL,
                                              10ULL,
                                              100ULL,
                                              1000ULL,
                                              10000ULL,
                                              100000ULL,
                                              1000000ULL,
                                              10000000ULL,
                                              100000000ULL,
                                              1000000000ULL,
                                              10000000000ULL,
                                              100000000000ULL,
                                              1000000000000ULL,
                                              10000000000000ULL,
                                              100000000000000ULL,
                                              1000000000000000ULL,
                                              10000000000000000ULL,
                                              100000000000000000ULL,
                                              1000000000000000000ULL,
                                              10000000000000000000ULL};
    if (decimals < 0 || decimals > 19) return std::nullopt;
    if (mantissa == 0) return 0.0;
    const std::uint64_t scale = POW10[decimals];
    if (mantissa <= (std::uint64_t{1} << 53) && scale <= (std::uint64_t{1} << 53))
        return static_cast<double>(mantissa) / static_cast<double>(scale); // both exact
    // The quotient is at least 1e-19, a normal double: its bits are the
    // 52 stored mantissa bits and the biased exponent, and the neighbours
    // are one unit of the bit pattern away.
    std::uint64_t bits = std::bit_cast<std::uint64_t>(
        static_cast<double>(static_cast<long double>(mantissa) / static_cast<long double>(scale)));
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
        const int exponent = static_cast<int>(bits >> 52) - 1075; // candidate = m * 2^exponent
        const int shift = 1 - exponent;
        // Compare mantissa / scale with the midpoints (2m +- 1) * 2^(exponent - 1);
        // at a power of two the lower neighbour is half as far away.
        const bool power_of_two = m == (std::uint64_t{1} << 52);
        const int lower_shift = shift + (power_of_two ? 1 : 0);
        if (shift < 0 || lower_shift > 63) return std::nullopt;
        const u128 value = static_cast<u128>(mantissa) << shift;
        const u128 value_low = static_cast<u128>(mantissa) << lower_shift;
        const u128 upper = static_cast<u128>(2 * m + 1) * scale;
        const u128 lower = static_cast<u128>(power_of_two ? 4 * m - 1 : 2 * m - 1) * scale;
        if (value > upper || (value == upper && (m & 1))) {
            ++bits;
        } else if (value_low < lower || (value_low == lower && (m & 1))) {
            --bits;
        } else {
            return std::bit_cast<double>(bits);
        }
    }
    return std::nullopt;
}

// Byte-parallel helpers over one little-endian word of eight characters.
constexpr std::uint64_t ONES = 0x0101010101010101ULL;
constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;

std::uint64_t load_word(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// A high bit in every byte that is not an ASCII digit.
std::uint64_t non_digits(std::uint64_t v) {
    const std::uint64_t below = (v - 0x30 * ONES) & ~v;         // bytes < '0' (ASCII input)
    const std::uint64_t above = (v + (0x7F - 0x39) * ONES) | v; // bytes > '9'
    return (below | above) & HIGHS;
}

// The value of eight digit characters (the usual pairs, quads, whole steps).
std::uint32_t eight_digit_value(std::uint64_t v) {
    v -= 0x30 * ONES;
    v = (v * 10) + (v >> 8);
    v = (((v & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
         (((v >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >>
        32;
    return static_cast<std::uint32_t>(v);
}

// A run of digits at `p`, appended to `mantissa`; returns its length. Reads
// eight bytes at a time while eight remain before `limit`, the end of what may
// be read; `end` is the end of the line, and a line break or the limit
// follows it.
int digit_run(const char*& p, const char* end, const char* limit, std::uint64_t& mantissa) {
    static constexpr std::uint64_t POW10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    const char* const first = p;
    while (limit - p >= 8) {
        const std::uint64_t v = load_word(p);
        const std::uint64_t stops = non_digits(v);
        if (stops == 0) {
            mantissa = mantissa * 100000000 + eight_digit_value(v);
            p += 8;
            continue;
        }
        const int n = __builtin_ctzll(stops) / 8;
        if (n > 0) {
            // Move the n digits to the top and fill the bottom with '0's.
            const int pad = 8 * (8 - n);
            const std::uint64_t aligned = (v << pad) | ((0x30 * ONES) >> (64 - pad));
            mantissa = mantissa * POW10[n] + eight_digit_value(aligned);
            p += n;
        }
        return static_cast<int>(p - first);
    }
    for (unsigned d; p != end && (d = static_cast<unsigned char>(*p) - '0') <= 9; ++p)
        mantissa = mantissa * 10 + d;
    return static_cast<int>(p - first);
}

// Moves `p` to the comma that ends a field without quotes or line breaks;
// false when the field has one of them or no comma follows before `end`.
// The field is the seconds left, a few characters: a plain loop is fastest.
bool skip_plain_field(const char*& p, const char* end) {
    for (; p != end; ++p) {
        const char c = *p;
        if (c == ',') return true;
        if (c == '"' || c == '\r' || c == '\n') return false;
    }
    return false;
}

// "[digits][.digits]" as a double, advancing `p` past it.
std::optional<double> parse_plain_decimal(const char*& p, const char* end, const char* limit) {
    const char* const start = p;
    std::uint64_t mantissa = 0;
    // A percent has one to three whole digits: a plain loop beats the word trick there.
    for (unsigned d; p != end && (d = static_cast<unsigned char>(*p) - '0') <= 9; ++p)
        mantissa = mantissa * 10 + d;
    int digits = static_cast<int>(p - start);
    int decimals = 0;
    if (p != end && *p == '.') {
        ++p;
        decimals = digit_run(p, end, limit, mantissa);
        digits += decimals;
    }
    if (digits == 0) return std::nullopt;
    if (digits <= 19) {
        if (const auto value = exact_quotient(mantissa, decimals)) return value;
    }
    double value = 0;
    const auto [stop, ec] = std::from_chars(start, p, value);
    if (ec != std::errc() || stop != p || !std::isfinite(value)) return std::nullopt;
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
            if (c == '"')
                state = QUOTE_IN_QUOTED;
            else
                field += c;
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

// The samples of one chunk, parsed on a helper thread, waiting for their turn.
struct ParsedChunk final : SampleSink {
    std::vector<LocalTime> times;
    std::vector<double> percents;
    std::vector<std::uint8_t> states;
    void append_sample(LocalTime time, double percent, std::uint8_t state) override {
        times.push_back(time);
        percents.push_back(percent);
        states.push_back(state);
    }
    void clear() {
        times.clear();
        percents.clear();
        states.clear();
    }
};

// Turns log lines into samples. Keeps the header's column positions and a
// cache of the last date seen, since consecutive rows nearly always share it.
class LogParser {
public:
    explicit LogParser(SampleSink& sink) : sink_(sink) {}
    // A parser for later lines of the same file, into a chunk's buffer.
    LogParser(ParsedChunk& rows, const LogParser& layout)
        : sink_(rows), rows_(&rows), have_header_(layout.have_header_),
          writer_layout_(layout.writer_layout_), ts_col_(layout.ts_col_), pct_col_(layout.pct_col_),
          plug_col_(layout.plug_col_) {}

    bool has_header() const { return have_header_; }
    // How far past a line the parser may read: the end of the buffer it is in.
    void set_read_limit(const char* limit) { limit_ = limit; }

    // False once the file cannot be read any further.
    bool line(std::string_view text, bool known_ascii) {
        if (!known_ascii && !all_ascii(text.data(), text.size()) && !valid_utf8(text)) return false;
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (writer_layout_ && writer_row(text)) return true;
        // A lone CR ends a line as well.
        std::size_t cr;
        while ((cr = text.find('\r')) != std::string_view::npos) {
            if (!one_line(text.substr(0, cr))) return false;
            text.remove_prefix(cr + 1);
        }
        return one_line(text);
    }

    // The commonest row of all, read straight from the buffer: the writer's
    // form ending in a one-digit plug field and CR LF (or LF). Returns where
    // the next line starts, or nothing (and no sample) for any other shape.
    const char* whole_writer_row(const char* line, const char* end) {
        if (!writer_layout_ || end - line < 26 || line[19] != ',') return nullptr;
        const auto time = parse_time(std::string_view(line, 19));
        if (!time) return nullptr;
        const char* p = line + 20;
        const auto percent = parse_plain_decimal(p, end, limit_);
        if (!percent || p == end || *p != ',') return nullptr;
        if (!skip_plain_field(++p, end)) return nullptr;
        // p is at the comma before the plug digit: ",d\r\n" or ",d\n".
        if (end - p < 3) return nullptr;
        const char plug = p[1];
        if (plug < '0' || plug > '9') return nullptr;
        const char* next;
        if (p[2] == '\n')
            next = p + 3;
        else if (p[2] == '\r' && end - p >= 4 && p[3] == '\n')
            next = p + 4;
        else
            return nullptr;
        add(*time, *percent, plug != '0' ? 0 : 1);
        return next;
    }

    // Every line through the general reader (the shortcuts' reference).
    void without_shortcuts() { shortcuts_ = false; }

    std::size_t count() const { return count_; }

private:
    // The rows our own writers produce, in the header's column order, read
    // without splitting the line first: a year of them loads at every window
    // start. Anything of another shape returns false, before any sample is
    // added, and the general reader below takes the line.
    bool writer_row(std::string_view text) {
        if (text.size() < 23 || text[19] != ',') return false;
        const auto time = parse_time(text.substr(0, 19));
        if (!time) return false;
        const char* p = text.data() + 20;
        const char* const end = text.data() + text.size();
        const auto percent = parse_plain_decimal(p, end, limit_);
        if (!percent || p == end || *p != ',') return false;
        if (!skip_plain_field(++p, end)) return false;
        const std::string_view plug(p + 1, static_cast<std::size_t>(end - p - 1));
        bool plugged;
        if (plug.size() == 1 && plug[0] >= '0' && plug[0] <= '9') {
            plugged = plug[0] != '0';
        } else {
            if (plug.find_first_of(",\"\r") != std::string_view::npos) return false;
            plugged = parse_nonzero_integer(plug).value_or(false);
        }
        add(*time, *percent, plugged ? 0 : 1);
        return true;
    }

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
        add(*time, *percent, plugged ? 0 : 1);
        return true;
    }

    bool header(std::string_view text) {
        have_header_ = true;
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        if (split_fields(text, fields_, owned_) == Split::Unreadable) return false;
        writer_layout_ = shortcuts_ && fields_.size() == 4 && fields_[0] == "timestamp" &&
                         fields_[1] == "percent" && fields_[2] == "secsleft" &&
                         fields_[3] == "power_plugged";
        // With a repeated name the last column of that name counts.
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (fields_[i] == "timestamp")
                ts_col_ = static_cast<int>(i);
            else if (fields_[i] == "percent")
                pct_col_ = static_cast<int>(i);
            else if (fields_[i] == "power_plugged")
                plug_col_ = static_cast<int>(i);
        }
        return true;
    }

    std::optional<std::string_view> field(int column) const {
        if (column < 0 || static_cast<std::size_t>(column) >= fields_.size()) return std::nullopt;
        return fields_[static_cast<std::size_t>(column)];
    }

    std::optional<LocalTime> parse_time(std::string_view ts) {
        if (ts.size() == 19 && have_date_ && load_word(ts.data()) == date_head_ &&
            ts[8] == date_[8] && ts[9] == date_[9] && (ts[10] == 'T' || ts[10] == ' ')) {
            // "HH:MM:SS" checked and split in one word: the colons become
            // digits so that all eight bytes convert together.
            std::uint64_t clock = load_word(ts.data() + 11);
            if ((clock & (0xFFULL << 16 | 0xFFULL << 40)) ==
                (std::uint64_t{':'} << 16 | std::uint64_t{':'} << 40)) {
                clock ^= std::uint64_t{':' ^ '0'} << 16 | std::uint64_t{':' ^ '0'} << 40;
                if (non_digits(clock) == 0) {
                    const std::uint32_t hhmmss = eight_digit_value(clock);
                    const unsigned h = hhmmss / 1000000, m = hhmmss / 1000 % 100, s = hhmmss % 100;
                    if (h > 23 || m > 59 || s > 59) return std::nullopt;
                    return LocalTime{midnight_us_ + (h * 3600 + m * 60 + s) * US_PER_SECOND};
                }
            }
        }
        const auto parsed = parse_iso_local(ts);
        if (parsed) {
            std::memcpy(date_.data(), ts.data(), 10);
            date_head_ = load_word(date_.data());
            CivilTime c = to_civil(*parsed);
            c.hour = c.minute = c.second = c.microsecond = 0;
            midnight_us_ = from_civil(c).us;
            have_date_ = true;
        }
        return parsed;
    }

    void add(LocalTime time, double percent, std::uint8_t state) {
        // Straight into a chunk's buffer where there is one: this runs for
        // every row of the file.
        if (rows_) {
            rows_->times.push_back(time);
            rows_->percents.push_back(percent);
            rows_->states.push_back(state);
        } else {
            sink_.append_sample(time, percent, state);
        }
        ++count_;
    }

    SampleSink& sink_;
    ParsedChunk* rows_ = nullptr;
    std::vector<std::string_view> fields_;
    std::vector<std::string> owned_;
    bool have_header_ = false;
    bool shortcuts_ = true;
    bool writer_layout_ = false;
    const char* limit_ = nullptr;
    int ts_col_ = -1, pct_col_ = -1, plug_col_ = -1;
    bool have_date_ = false;
    std::array<char, 10> date_{};
    std::uint64_t date_head_ = 0; // the first eight bytes of date_, for one compare
    std::int64_t midnight_us_ = 0;
    std::size_t count_ = 0;
};

// Parses every line of `lines` (whole lines; at the end of the file the last
// may lack its line break); false once the file cannot be read any further.
bool parse_lines(LogParser& parser, std::string_view lines, const char* limit) {
    parser.set_read_limit(limit);
    const bool ascii = all_ascii(lines.data(), lines.size());
    const char* p = lines.data();
    const char* const end = p + lines.size();
    while (p < end) {
        if (ascii) {
            if (const char* next = parser.whole_writer_row(p, end)) {
                p = next;
                continue;
            }
        }
        const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const char* stop = nl ? static_cast<const char*>(nl) : end;
        if (!parser.line(std::string_view(p, static_cast<std::size_t>(stop - p)), ascii))
            return false;
        p = stop + 1;
    }
    return true;
}

// Loads a log chunk by chunk. A year of log is some 18 million rows, read at
// every window start, so two helper threads parse the chunks while this
// thread reads the file and hands the samples to the sink in file order. The
// chunks' buffers are reused, so the load allocates nothing per chunk once
// running. A chunk that ends unreadable stops the load after its readable
// rows; later chunks are dropped.
class ChunkLoader {
public:
    struct Slot {
        std::vector<char> text; // the file's bytes, when the loader owns them
        std::string_view lines;
        const char* limit = nullptr;
        ParsedChunk rows;
        bool readable = true;
        enum class State { Free, Queued, Done } state = State::Free;
    };

    explicit ChunkLoader(SampleSink& sink, bool shortcuts = true) : sink_(sink), header_(sink) {
        if (!shortcuts) header_.without_shortcuts();
    }
    ~ChunkLoader() {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        changed_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    bool has_header() const { return header_.has_header(); }
    // The header line, parsed at once on this thread.
    void header(std::string_view line, const char* limit) {
        if (!parse_lines(header_, line, limit)) stopped_ = true;
    }

    // The slot the next chunk goes into, free once its earlier chunk is handed over.
    Slot& next_slot() {
        Slot& slot = slots_[submitted_ % SLOTS];
        while (slot.state != Slot::State::Free) drain_one();
        return slot;
    }

    // Queues the slot returned by next_slot(), its lines and limit set. The
    // helper threads start with the second chunk: a short log is parsed on
    // this thread alone.
    void submit() {
        {
            std::lock_guard lock(mutex_);
            slots_[submitted_ % SLOTS].state = Slot::State::Queued;
            queue_.push_back(submitted_ % SLOTS);
        }
        ++submitted_;
        if (submitted_ >= 2 && workers_.empty())
            for (int i = 0; i < WORKERS; ++i) workers_.emplace_back([this] { work(); });
        changed_.notify_all();
    }

    void finish() {
        while (drained_ < submitted_) drain_one();
    }

    bool stopped() const { return stopped_; }
    // The header's own line may hold rows too, after a lone CR.
    std::size_t count() const { return header_.count() + count_; }

private:
    static constexpr std::size_t SLOTS = 4;
    static constexpr int WORKERS = 2;

    void work() {
        while (true) {
            std::size_t index;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
                if (queue_.empty()) return;
                index = queue_.front();
                queue_.pop_front();
            }
            parse_slot(slots_[index]);
        }
    }

    void parse_slot(Slot& slot) {
        slot.rows.clear();
        LogParser parser(slot.rows, header_);
        slot.readable = parse_lines(parser, slot.lines, slot.limit);
        {
            std::lock_guard lock(mutex_);
            slot.state = Slot::State::Done;
        }
        changed_.notify_all();
    }

    void drain_one() {
        Slot& slot = slots_[drained_ % SLOTS];
        if (workers_.empty()) { // the only chunk, still queued
            queue_.clear();
            parse_slot(slot);
        }
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return slot.state == Slot::State::Done; });
        }
        if (!stopped_) {
            const ParsedChunk& rows = slot.rows;
            sink_.append_samples(rows.times, rows.percents, rows.states);
            count_ += rows.times.size();
            stopped_ = !slot.readable;
        }
        slot.state = Slot::State::Free;
        ++drained_;
    }

    SampleSink& sink_;
    LogParser header_;
    std::array<Slot, SLOTS> slots_;
    std::size_t submitted_ = 0, drained_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::size_t> queue_;
    std::vector<std::thread> workers_;
    bool closing_ = false;
    std::size_t count_ = 0;
    bool stopped_ = false;
};

// The header (when not yet read), then the end of the last whole line in
// `data`: how much of `data` is ready to parse. At the end of the file
// everything is. `start` is set past the header.
std::size_t take_header_and_lines(ChunkLoader& loader, std::string_view data, bool at_end,
                                  const char* limit, std::size_t& start) {
    start = 0;
    if (!loader.has_header()) {
        const std::size_t nl = data.find('\n');
        if (nl == std::string_view::npos && !at_end) return 0;
        const std::size_t stop = nl == std::string_view::npos ? data.size() : nl;
        loader.header(data.substr(0, stop), limit);
        start = std::min(stop + 1, data.size());
    }
    if (at_end) return data.size();
    const std::size_t last_nl = data.rfind('\n');
    return last_nl == std::string_view::npos || last_nl < start ? start : last_nl + 1;
}

} // namespace

std::string format_percent(double percent) {
    std::array<char, 400> buf;
    const auto [end, ec] =
        std::to_chars(buf.data(), buf.data() + buf.size(), percent, std::chars_format::fixed);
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
    if (ec || size == 0)
        writer.write(LOG_HEADER);
    else if (last == '\r')
        writer.write("\n");
    else if (last != '\n')
        writer.write("\r\n");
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

namespace {

std::size_t load_bytes(std::string_view bytes, SampleSink& sink, bool shortcuts) {
    ChunkLoader loader(sink, shortcuts);
    const char* const limit = bytes.data() + bytes.size();
    std::size_t start = 0;
    take_header_and_lines(loader, bytes, true, limit, start);
    while (start < bytes.size() && !loader.stopped()) {
        std::string_view rest = bytes.substr(start);
        const std::size_t nl = rest.size() > PARSE_CHUNK ? rest.find('\n', PARSE_CHUNK) : rest.npos;
        const std::size_t take = nl == rest.npos ? rest.size() : nl + 1;
        ChunkLoader::Slot& slot = loader.next_slot();
        slot.lines = rest.substr(0, take);
        slot.limit = limit;
        loader.submit();
        start += take;
    }
    loader.finish();
    return loader.count();
}

} // namespace

std::size_t load_history_from_bytes(std::string_view bytes, SampleSink& sink) {
    return load_bytes(bytes, sink, true);
}

std::size_t load_history_from_bytes_general(std::string_view bytes, SampleSink& sink) {
    return load_bytes(bytes, sink, false);
}

std::size_t load_history_from_csv(const std::filesystem::path& path, SampleSink& sink) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    ChunkLoader loader(sink);
    std::vector<char> carry; // the start of a line that the last read cut
    while (!loader.stopped()) {
        ChunkLoader::Slot& slot = loader.next_slot();
        std::vector<char>& text = slot.text;
        text.resize(carry.size() + PARSE_CHUNK);
        std::copy(carry.begin(), carry.end(), text.begin());
        in.read(text.data() + carry.size(), static_cast<std::streamsize>(PARSE_CHUNK));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        const bool at_end = got == 0 || in.eof() || in.bad();
        const std::size_t held = carry.size() + got;
        const std::string_view data(text.data(), held);
        std::size_t start = 0;
        const std::size_t ready =
            take_header_and_lines(loader, data, at_end, text.data() + held, start);
        carry.assign(text.data() + ready, text.data() + held);
        if (ready > start && !loader.stopped()) {
            slot.lines = data.substr(start, ready - start);
            slot.limit = text.data() + held;
            loader.submit();
        }
        if (at_end) break;
    }
    loader.finish();
    return loader.count();
}

} // namespace cellora
