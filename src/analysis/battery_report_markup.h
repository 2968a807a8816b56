#pragma once
// The few text helpers the report's HTML and SVG writers share.
#include <string>
#include <string_view>

#include "core/health_log.h"

namespace cellora {

// The text with &, <, >, " and ' written as character references, safe both
// between tags and inside a quoted attribute; control characters other than
// tab and line feed are dropped.
std::string escape_html(std::string_view text);

// "05-01", as the charts label a day.
std::string format_month_day(LocalDate d);

} // namespace cellora
