#include "analysis/battery_report_markup.h"

#include <fmt/format.h>

namespace cellora {

std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            // Control characters other than tab and line end are parse
            // errors in HTML and mean nothing in a name or a number.
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') || c == 0x7f)
                break;
            out += c;
        }
    }
    return out;
}

std::string format_month_day(LocalDate d) {
    return fmt::format("{:02}-{:02}", d.month, d.day);
}

} // namespace cellora
