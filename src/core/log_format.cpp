/*
 * Writes one log row: the 19-character stamp, the percent, secsleft and 1 or 0 for the plug.
 */
#include "core/log_format.h"

#include <array>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace cellora {

std::string format_percent(double percent) {
    std::array<char, 400> buf;
    const auto [end, ec] =
        std::to_chars(buf.data(), buf.data() + buf.size(), percent, std::chars_format::fixed);
    std::string text(buf.data(), ec == std::errc() ? end : buf.data());
    // to_chars without a precision gives the shortest text that reads back the same, which for 85
    // is "85", so ".0" is added; a failed conversion leaves the text empty.
    if (std::isfinite(percent) && text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string format_log_row(LocalTime time, double percent, std::int64_t secsleft, bool plugged) {
    char stamp[19];
    format_iso_seconds(time, stamp);
    return fmt::format("{},{},{},{}\r\n", std::string_view(stamp, 19), format_percent(percent),
                       secsleft, plugged ? 1 : 0);
}

} // namespace cellora
