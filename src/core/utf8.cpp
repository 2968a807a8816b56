/*
 * Checks bytes read from a file: a whole-buffer ASCII test that ORs every byte together, and a
 * UTF-8 validator that decodes each sequence.
 */
#include "core/utf8.h"

#include <cstdint>
#include <cstring>

namespace cellora {

bool all_ascii(const char* p, std::size_t n) {
    // No early exit, so the compiler can vectorise the scan.
    std::uint64_t seen = 0;
    std::size_t i = 0;
    // The bulk pass reads eight bytes at a time through memcpy, which needs no alignment; the tail
    // loop takes the last n % 8 bytes.
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        seen |= word;
    }
    for (; i < n; ++i) seen |= static_cast<unsigned char>(p[i]);
    return (seen & 0x8080808080808080ULL) == 0;
}

bool valid_utf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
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
        // The lead needs `extra` bytes after it; e.g. lead E2 with one byte left gives end - p =
        // 2, which is <= 2, so the text fails.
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

} // namespace cellora
