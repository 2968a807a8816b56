#pragma once
// Digits in the log's text read eight at a time, and a decimal fraction
// turned into the nearest double. Loading a year of log at window start reads
// some 18 million timestamps and percents, so these run in the innermost loop
// and stay inline.
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

namespace cellora {

namespace swar {

// The byte tricks below read a word's first character from its lowest byte.
static_assert(std::endian::native == std::endian::little, "the digit scan needs little-endian");

inline constexpr std::uint64_t ONES = 0x0101010101010101ULL;
inline constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;

inline std::uint64_t load_word(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// A high bit in every byte that is not an ASCII digit.
inline std::uint64_t non_digits(std::uint64_t v) {
    const std::uint64_t below = (v - 0x30 * ONES) & ~v;         // bytes < '0' (ASCII input)
    const std::uint64_t above = (v + (0x7F - 0x39) * ONES) | v; // bytes > '9'
    return (below | above) & HIGHS;
}

// The value of eight digit characters (the usual pairs, quads, whole steps).
inline std::uint32_t eight_digit_value(std::uint64_t v) {
    v -= 0x30 * ONES;
    v = (v * 10) + (v >> 8);
    v = (((v & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
         (((v >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >>
        32;
    return static_cast<std::uint32_t>(v);
}

} // namespace swar

// "[digits][.digits]" at `p` as the nearest double (ties to even), advancing
// `p` past it; nothing when there is no digit. `end` is the end of the line,
// `limit` the end of what may be read, at or after `end`.
std::optional<double> parse_plain_decimal(const char*& p, const char* end, const char* limit);

} // namespace cellora
