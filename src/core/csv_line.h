#pragma once
// One line of comma-separated values split as a standard CSV reader splits
// it: comma separated, optional double quotes with "" for a quote.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cellora {

// The longest field a reader takes; a line with a longer one is unreadable.
inline constexpr std::size_t FIELD_LIMIT = 131072;

// Splits `line` (without its line break) into `fields`, which point into
// `line`, or into `owned` for quoted fields. False when the line cannot be
// read: a field past FIELD_LIMIT (the split gives up as soon as one passes
// it), or a quote left open at the end of the line (a quoted field never
// spans lines in the log).
bool split_fields(std::string_view line, std::vector<std::string_view>& fields,
                  std::vector<std::string>& owned);

} // namespace cellora
