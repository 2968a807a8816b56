/*
 * Reads and writes battery_health.csv. A row is a date checked against the calendar followed by
 * three optional whole numbers. Formatting writes the date and the three fields, an empty field
 * for each null, with CR LF. Loading reads the whole file into memory, splits it at CR or LF, and
 * keeps the lines that parse. The header and any damaged line are dropped.
 */
#include "core/health_log.h"

#include <cerrno>
#include <charconv>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "core/log_writer.h"
#include "core/program_paths.h"

namespace cellora {

namespace {

namespace fs = std::filesystem;

bool all_digits(std::string_view text) {
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    // Empty text is not a number here; parse_field handles the empty field before calling
    // parse_count.
    return !text.empty();
}

// A whole unsigned number of digits only; a sign, a space, a decimal point
// or a figure past int64 damages the line rather than being guessed at.
bool parse_count(std::string_view text, std::int64_t& value) {
    if (!all_digits(text)) return false;
    // Twenty digits pass all_digits but fail here as out of range.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool parse_field(std::string_view text, std::optional<std::int64_t>& value) {
    if (text.empty()) {
        value.reset();
        return true;
    }
    std::int64_t number = 0;
    if (!parse_count(text, number)) return false;
    value = number;
    return true;
}

bool leap_year(int year) {
    // 2000 is a leap year, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12; parse_date checks this before calling.
    return month == 2 && leap_year(year) ? 29 : DAYS[month - 1];
}

std::optional<LocalDate> parse_date(std::string_view text) {
    // Only the exact "YYYY-MM-DD" shape is taken, with dashes at positions 4 and 7.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    std::int64_t year = 0, month = 0, day = 0;
    if (!parse_count(text.substr(0, 4), year) || !parse_count(text.substr(5, 2), month) ||
        !parse_count(text.substr(8, 2), day))
        return std::nullopt;
    // "2023-02-29" is rejected because 2023 is not a leap year.
    if (month < 1 || month > 12 || day < 1 ||
        day > days_in_month(static_cast<int>(year), static_cast<int>(month)))
        return std::nullopt;
    return LocalDate{static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

void append_field(std::string& out, std::optional<std::int64_t> value) {
    out += ',';
    // A null writes only the comma, so a missing cycle count leaves the row ending in ",".
    if (value) out += std::to_string(*value);
}

} // namespace

fs::path health_log_path(const fs::path& log_path) {
    return log_path.parent_path() / HEALTH_LOG_FILE;
}

LocalDate local_date(LocalTime time) {
    const CivilTime c = to_civil(time);
    return {c.year, c.month, c.day};
}

std::string format_date(LocalDate date) {
    return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
}

std::optional<HealthRow> health_row_of(LocalDate day, const PowerStatus& reading) {
    const auto full = reading.full_charged_capacity_mwh();
    // A reading with zero or no full-charge capacity gives no row for the day.
    if (!full || *full == 0) return std::nullopt;
    return HealthRow{day, full, reading.designed_capacity_mwh(), reading.cycle_count()};
}

std::string format_health_row(const HealthRow& row) {
    std::string out = format_date(row.date);
    append_field(out, row.full_charged_capacity_mwh);
    append_field(out, row.designed_capacity_mwh);
    append_field(out, row.cycle_count);
    out += "\r\n";
    return out;
}

std::optional<HealthRow> parse_health_row(std::string_view line) {
    // Four plain fields; a column a later version may add after them is
    // left alone.
    std::string_view fields[4];
    std::size_t n = 0;
    // At most four fields are cut; any text after the fourth comma is ignored.
    // "2024-05-01,45210,50000," gives an empty fourth field, which reads as a null cycle count,
    // while a line with three fields is damaged.
    for (std::size_t start = 0; n < 4; ++n) {
        const std::size_t comma = line.find(',', start);
        fields[n] = line.substr(start, comma == std::string_view::npos ? line.npos : comma - start);
        if (comma == std::string_view::npos) {
            ++n;
            break;
        }
        start = comma + 1;
    }
    if (n < 4) return std::nullopt;
    HealthRow row;
    const auto date = parse_date(fields[0]);
    if (!date) return std::nullopt;
    row.date = *date;
    if (!parse_field(fields[1], row.full_charged_capacity_mwh) ||
        !parse_field(fields[2], row.designed_capacity_mwh) ||
        !parse_field(fields[3], row.cycle_count))
        return std::nullopt;
    return row;
}

std::vector<HealthRow> load_health_log(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const int error = errno;
        std::error_code ec;
        // errno is saved straight after the failed open. An absent file gives no rows; any other
        // failure throws.
        if (!fs::exists(path, ec) && !ec) return {};
        throw std::runtime_error(file_error_message(error, path));
    }
    std::string text;
    char block[65536];
    // The last read returns false with a partial block, and gcount still appends it.
    while (in.read(block, sizeof block) || in.gcount() > 0)
        text.append(block, static_cast<std::size_t>(in.gcount()));
    // A folder opens on some systems and fails only at the read.
    if (in.bad()) throw std::runtime_error(file_error_message(EIO, path));
    std::vector<HealthRow> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        // LF, CR LF and a lone CR all end a line; the empty lines between
        // CR and LF read as damaged and are skipped with the rest.
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        if (auto row = parse_health_row(std::string_view(text).substr(start, end - start)))
            rows.push_back(*row);
        // In CR LF text the step lands on the LF, and the empty line before it fails to parse and
        // is skipped.
        start = end + 1;
    }
    return rows;
}

} // namespace cellora
