#include "core/decimal_text.h"

#include <charconv>
#include <cmath>

#ifdef CELLORA_TRIAL_FAST_FLOAT
#include <fast_float/fast_float.h>
#endif

namespace cellora {

namespace {

using namespace swar;

// A run of digits at `p`, appended to `mantissa`; returns its length. Reads
// eight bytes at a time while eight remain before `limit`; `end` is the end of
// the line, and a line break or the limit follows it.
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
        const int n = std::countr_zero(stops) / 8;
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

// mantissa / 10^decimals, correctly rounded to the nearest double (ties to
// even), or nothing when the numbers are too large for the check below.
// Percents are written with up to 17 significant digits, past what a double
// holds exactly (2^53), so a plain division is not enough: the quotient is
// first estimated in extended precision, then checked against the two
// midpoints around it in exact 128-bit integer arithmetic and moved by one
// step where the estimate was off.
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
    std::uint64_t bits = std::bit_cast<std::uint64_t>(
        static_cast<double>(static_cast<long double>(mantissa) / static_cast<long double>(scale)));
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
        const int exponent = static_cast<int>(bits >> 52) - 1075; // candidate = m * 2^exponent
        const int shift = 1 - exponent;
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

} // namespace

std::optional<double> parse_plain_decimal(const char*& p, const char* end, const char* limit) {
#ifdef CELLORA_TRIAL_FAST_FLOAT
    (void)limit;
    double value = 0;
    const auto [stop, ec] = fast_float::from_chars(p, end, value, fast_float::chars_format::fixed);
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    p = stop;
    return value;
#else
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
#endif
}

} // namespace cellora
