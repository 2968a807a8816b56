#pragma once
// The texts of the four cards of the health tab, from the health log, the
// latest reading and the finished sessions. The numbers are those of
// battery_health.h; this only chooses their inputs and writes them.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "analysis/history_sessions.h"
#include "core/battery_status.h"
#include "core/health_log.h"
#include "core/local_time.h"

namespace cellora {

inline constexpr std::array<const char*, 4> HEALTH_CARD_TITLES = {
    "当前健康度",
    "循环次数",
    "每月损耗",
    "满电续航",
};

// The capacities of the most recent reading; both null before any.
struct LiveCapacities {
    std::optional<std::int64_t> full_charged_capacity_mwh;
    std::optional<std::int64_t> designed_capacity_mwh;
};

// The capacities of the merged latest reading; none before the first.
LiveCapacities live_capacities(const std::optional<PowerStatus>& latest);

// The first three cards: what changes with the log's rows (or the day).
struct HealthRowTexts {
    std::string health;       // "当前健康度"
    std::string cycles;       // "循环次数"
    std::string monthly_loss; // "每月损耗"
    bool operator==(const HealthRowTexts&) const = default;
};

// The health of the latest reading while it has a full-charge capacity, as
// the information tab shows it; without one (no battery answers, or none
// yet) the newest logged day's.
std::optional<double> current_health(std::span<const HealthRow> rows, const LiveCapacities& live);

// "{x:.1f}%", or "-" for null.
std::string percent_card_text(std::optional<double> value);

HealthRowTexts health_row_texts(std::span<const HealthRow> rows, const LiveCapacities& live,
                                LocalDate today);

// "满电续航": "{h}小时{m}分" from the finished sessions, "-" when none counts.
std::string full_charge_text(std::span<const HistorySession> sessions, LocalTime now);

} // namespace cellora
