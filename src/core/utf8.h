#pragma once
// Checks of text that arrives as bytes from a file.
#include <cstddef>
#include <string_view>

namespace cellora {

// No byte of the text has its high bit set.
bool all_ascii(const char* p, std::size_t n);

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing past U+10FFFF, no sequence cut off at the end.
bool valid_utf8(std::string_view text);

} // namespace cellora
