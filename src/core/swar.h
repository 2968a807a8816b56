#pragma once
// Byte-parallel helpers over one word of eight characters ("SWAR"): a year
// of log holds some 18 million timestamps and line ends, and looking at them
// eight bytes at a time keeps the load at window start short.
#include <bit>
#include <cstdint>
#include <cstring>

namespace cellora::swar {

// The tricks below read a word's first character from its lowest byte.
static_assert(std::endian::native == std::endian::little, "the word tricks need little-endian");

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

// Whether any byte of the word is `c`.
inline bool has_byte(std::uint64_t v, char c) {
    const std::uint64_t x = v ^ (static_cast<unsigned char>(c) * ONES);
    return ((x - ONES) & ~x & HIGHS) != 0;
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

} // namespace cellora::swar
