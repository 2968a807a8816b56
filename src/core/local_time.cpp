#include "core/local_time.h"

#include <cmath>

#include "platform/system.h"

namespace cellora {

namespace {

constexpr std::int64_t US_PER_DAY = 86'400 * US_PER_SECOND;

constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

constexpr bool is_leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

constexpr int days_in_month(int y, int m) {
    constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap(y) ? 29 : DAYS[m - 1];
}

inline int digit(char c) {
    return static_cast<unsigned char>(c) - '0';
}
inline bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

inline bool two_digits(std::string_view s, std::size_t at, int& out) {
    if (!is_digit(s[at]) || !is_digit(s[at + 1])) return false;
    out = digit(s[at]) * 10 + digit(s[at + 1]);
    return true;
}

} // namespace

LocalTime from_civil(const CivilTime& c) {
    const std::int64_t days = days_from_civil(c.year, c.month, c.day);
    const std::int64_t secs = days * 86'400 + c.hour * 3600 + c.minute * 60 + c.second;
    return LocalTime{secs * US_PER_SECOND + c.microsecond};
}

CivilTime to_civil(LocalTime t) {
    const std::int64_t days = floor_div(t.us, US_PER_DAY);
    std::int64_t rest = t.us - days * US_PER_DAY;
    // civil_from_days (H. Hinnant)
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    CivilTime c;
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    c.year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (c.month <= 2));
    c.hour = static_cast<int>(rest / (3600 * US_PER_SECOND));
    rest %= 3600 * US_PER_SECOND;
    c.minute = static_cast<int>(rest / (60 * US_PER_SECOND));
    rest %= 60 * US_PER_SECOND;
    c.second = static_cast<int>(rest / US_PER_SECOND);
    c.microsecond = static_cast<int>(rest % US_PER_SECOND);
    return c;
}

LocalTime add_seconds(LocalTime t, double seconds) {
    return LocalTime{t.us + static_cast<std::int64_t>(std::llround(seconds * US_PER_SECOND))};
}

void format_iso_seconds(LocalTime t, char* out) {
    const CivilTime c = to_civil(t);
    auto put2 = [](char* p, int v) {
        p[0] = static_cast<char>('0' + v / 10);
        p[1] = static_cast<char>('0' + v % 10);
    };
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
    if (s.size() < 19) return std::nullopt;
    int y_hi, y_lo, mo, d, h, mi, sec;
    if (!two_digits(s, 0, y_hi) || !two_digits(s, 2, y_lo) || s[4] != '-' ||
        !two_digits(s, 5, mo) || s[7] != '-' || !two_digits(s, 8, d) ||
        (s[10] != 'T' && s[10] != ' ') || !two_digits(s, 11, h) || s[13] != ':' ||
        !two_digits(s, 14, mi) || s[16] != ':' || !two_digits(s, 17, sec))
        return std::nullopt;
    const int y = y_hi * 100 + y_lo;
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > days_in_month(y, mo) || h > 23 || mi > 59 ||
        sec > 59)
        return std::nullopt;
    int micro = 0;
    if (s.size() > 19) {
        if (s[19] != '.' && s[19] != ',') return std::nullopt;
        std::size_t i = 20;
        int scale = 100'000;
        for (; i < s.size() && is_digit(s[i]); ++i) {
            micro += digit(s[i]) * scale;
            scale /= 10;
        }
        if (i == 20 || i != s.size()) return std::nullopt;
    }
    return from_civil(CivilTime{y, mo, d, h, mi, sec, micro});
}

LocalTime SystemClock::now() {
    const platform::CivilNow n = platform::local_civil_now();
    return from_civil(CivilTime{n.year, n.month, n.day, n.hour, n.minute, n.second, n.microsecond});
}

} // namespace cellora
