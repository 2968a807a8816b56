/*
 * Turns zone-less local times, counted in microseconds from 1970-01-01 local midnight, into
 * calendar fields and back, and writes and reads the log's ISO stamps. to_civil and from_civil
 * carry the rest: formatting splits a time with to_civil, parsing checks each field and builds the
 * time with from_civil, and the system clock converts the platform's civil reading the same way.
 */
#include "core/local_time.h"

#include <chrono>
#include <cmath>

#include "platform/system.h"

namespace cellora {

namespace {

namespace chr = std::chrono;
using LocalMicroseconds = chr::sys_time<chr::microseconds>;

inline int digit(char c) {
    return static_cast<unsigned char>(c) - '0';
}
inline bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// No bounds check: parse_iso_local calls it only after making sure the text holds 19 characters,
// so s[at + 1] is in range. "07" gives 7.
inline bool two_digits(std::string_view s, std::size_t at, int& out) {
    if (!is_digit(s[at]) || !is_digit(s[at + 1])) return false;
    out = digit(s[at]) * 10 + digit(s[at + 1]);
    return true;
}

} // namespace

// The civil calendar of <chrono> on the system clock's epoch: a LocalTime is a
// zone-less wall-clock time, so its arithmetic is that of a zone without
// offsets or shifts.
LocalTime from_civil(const CivilTime& c) {
    const chr::sys_days day{chr::year{c.year} / c.month / c.day};
    const LocalMicroseconds t = day + chr::hours{c.hour} + chr::minutes{c.minute} +
                                chr::seconds{c.second} + chr::microseconds{c.microsecond};
    return LocalTime{t.time_since_epoch().count()};
}

CivilTime to_civil(LocalTime t) {
    const LocalMicroseconds time{chr::microseconds{t.us}};
    // floor, not truncation, so a time before 1970 still gets a time of day from 00:00 on: one
    // microsecond before the epoch is 1969-12-31T23:59:59.999999.
    const chr::sys_days day = chr::floor<chr::days>(time);
    const chr::year_month_day date{day};
    const chr::hh_mm_ss clock{time - day};
    CivilTime c;
    c.year = static_cast<int>(date.year());
    c.month = static_cast<int>(static_cast<unsigned>(date.month()));
    c.day = static_cast<int>(static_cast<unsigned>(date.day()));
    c.hour = static_cast<int>(clock.hours().count());
    c.minute = static_cast<int>(clock.minutes().count());
    c.second = static_cast<int>(clock.seconds().count());
    c.microsecond = static_cast<int>(clock.subseconds().count());
    return c;
}

LocalTime add_seconds(LocalTime t, double seconds) {
    // Rounded to the nearest microsecond: 0.25 seconds adds 250000.
    return LocalTime{t.us + static_cast<std::int64_t>(std::llround(seconds * US_PER_SECOND))};
}

void format_iso_seconds(LocalTime t, char* out) {
    const CivilTime c = to_civil(t);
    auto put2 = [](char* p, int v) {
        p[0] = static_cast<char>('0' + v / 10);
        p[1] = static_cast<char>('0' + v % 10);
    };
    // Always four year digits, so the stamp stays 19 characters: a negative year prints as 0000
    // and 12024 as 2024.
    const int y = c.year < 0 ? 0 : c.year % 10000;
    put2(out, y / 100);
    put2(out + 2, y % 100);
    out[4] = '-';
    put2(out + 5, c.month);
    out[7] = '-';
    put2(out + 8, c.day);
    out[10] = 'T';
    put2(out + 11, c.hour);
    out[13] = ':';
    put2(out + 14, c.minute);
    out[16] = ':';
    put2(out + 17, c.second);
}

std::string format_iso_seconds(LocalTime t) {
    std::string s(19, '\0');
    format_iso_seconds(t, s.data());
    return s;
}

std::optional<LocalTime> parse_iso_local(std::string_view s) {
    // Shorter than 19 cannot hold the fixed fields; this check also keeps every unchecked index
    // below in range.
    if (s.size() < 19) return std::nullopt;
    int y_hi, y_lo, mo, d, h, mi, sec;
    if (!two_digits(s, 0, y_hi) || !two_digits(s, 2, y_lo) || s[4] != '-' ||
        !two_digits(s, 5, mo) || s[7] != '-' || !two_digits(s, 8, d) ||
        (s[10] != 'T' && s[10] != ' ') || !two_digits(s, 11, h) || s[13] != ':' ||
        !two_digits(s, 14, mi) || s[16] != ':' || !two_digits(s, 17, sec))
        return std::nullopt;
    const int y = y_hi * 100 + y_lo;
    // ok() refuses days a month lacks, such as 2023-02-29; year 0 and a second of 60 are refused
    // as well.
    if (y < 1 || !chr::year_month_day{chr::year{y} / mo / d}.ok() || h > 23 || mi > 59 || sec > 59)
        return std::nullopt;
    int micro = 0;
    if (s.size() > 19) {
        if (s[19] != '.' && s[19] != ',') return std::nullopt;
        std::size_t i = 20;
        // The first fraction digit is worth 100000 microseconds; after six digits scale is 0, so
        // further digits are checked but add nothing: .1234567 reads as 123456.
        int scale = 100'000;
        for (; i < s.size() && is_digit(s[i]); ++i) {
            micro += digit(s[i]) * scale;
            scale /= 10;
        }
        // No digit after the point, or anything after the digits, such as Z or +02:00, refuses the
        // whole text.
        if (i == 20 || i != s.size()) return std::nullopt;
    }
    return from_civil(CivilTime{y, mo, d, h, mi, sec, micro});
}

LocalTime SystemClock::now() {
    const platform::CivilNow n = platform::local_civil_now();
    return from_civil(CivilTime{n.year, n.month, n.day, n.hour, n.minute, n.second, n.microsecond});
}

} // namespace cellora
