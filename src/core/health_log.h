#pragma once
// battery_health.csv: one row per local calendar day with the full-charge and
// design capacity and the cycle count of the day's first usable reading, kept
// beside battery_log.csv for the long view of how the battery wears.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/battery_status.h"
#include "core/local_time.h"

namespace cellora {

inline constexpr const char* HEALTH_LOG_FILE = "battery_health.csv";
inline constexpr const char* HEALTH_LOG_HEADER =
    "date,full_charged_capacity_mwh,designed_capacity_mwh,cycle_count";

// A local calendar day, ordered by date.
struct LocalDate {
    int year = 1970, month = 1, day = 1;
    auto operator<=>(const LocalDate&) const = default;
};

struct HealthRow {
    LocalDate date;
    std::optional<std::int64_t> full_charged_capacity_mwh; // null on the row: empty field
    std::optional<std::int64_t> designed_capacity_mwh;
    std::optional<std::int64_t> cycle_count;
    bool operator==(const HealthRow&) const = default;
};

// The rows of the file in file order, damaged lines skipped; an absent file
// gives none. Throws std::runtime_error only when an existing file cannot be read.
std::vector<HealthRow> load_health_log(const std::filesystem::path& path);

// battery_health.csv in the folder of the given battery_log.csv.
std::filesystem::path health_log_path(const std::filesystem::path& log_path);

// The calendar day of a local time.
LocalDate local_date(LocalTime time);
// "2024-05-01"
std::string format_date(LocalDate date);

// The day's row from one reading: the capacities and the cycle count as the
// reading has them; nothing when its full-charge capacity is missing or 0.
std::optional<HealthRow> health_row_of(LocalDate day, const PowerStatus& reading);

// One row, CR LF included; a null is an empty field: 2024-05-01,45210,50000,
std::string format_health_row(const HealthRow& row);
// The row a line (without its line break) holds; nothing for a damaged line
// or the header.
std::optional<HealthRow> parse_health_row(std::string_view line);

} // namespace cellora
