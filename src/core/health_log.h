#pragma once
// battery_health.csv: one row per local calendar day with the full-charge and
// design capacity and the cycle count of the day's first usable reading, kept
// beside battery_log.csv for the long view of how the battery wears.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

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

} // namespace cellora
