/*
 * Picks the inputs for the health tab's card texts and formats each figure, or a dash. The live
 * capacities are used when the latest reading has a positive full-charge capacity; otherwise the
 * newest logged day that has one is used.
 */
#include "analysis/health_cards.h"

#include <fmt/format.h>

#include <algorithm>

#include "analysis/battery_health.h"
#include "analysis/forecast.h"

namespace cellora {

LiveCapacities live_capacities(const std::optional<PowerStatus>& latest) {
    if (!latest) return {};
    return {latest->full_charged_capacity_mwh(), latest->designed_capacity_mwh()};
}

std::optional<double> current_health(std::span<const HealthRow> rows, const LiveCapacities& live) {
    // value_or(0) folds a missing capacity into the not-positive case, so a reading without detail
    // falls back to the log.
    if (live.full_charged_capacity_mwh.value_or(0) > 0)
        return health_percent(live.full_charged_capacity_mwh, live.designed_capacity_mwh);
    // The newest day by date, whatever order the rows came in.
    const HealthRow* newest = nullptr;
    // Rows with no or zero full-charge capacity are skipped; on equal dates the earlier row in the
    // span is kept, since only a strictly newer date replaces it.
    for (const HealthRow& row : rows)
        if (row.full_charged_capacity_mwh.value_or(0) > 0 &&
            (newest == nullptr || newest->date < row.date))
            newest = &row;
    // No rows, or none with a capacity, give null, which percent_card_text shows as "-".
    if (newest == nullptr) return std::nullopt;
    return health_percent(newest->full_charged_capacity_mwh, newest->designed_capacity_mwh);
}

std::string percent_card_text(std::optional<double> value) {
    return value ? fmt::format("{:.1f}%", *value) : std::string("-");
}

HealthRowTexts health_row_texts(std::span<const HealthRow> rows, const LiveCapacities& live,
                                LocalDate today) {
    const std::optional<std::int64_t> cycles = latest_cycle_count(rows);
    return {percent_card_text(current_health(rows, live)),
            cycles ? fmt::format("{}", *cycles) : std::string("-"),
            percent_card_text(monthly_health_loss(rows, today))};
}

std::string full_charge_text(std::span<const HistorySession> sessions, LocalTime now) {
    return format_hours_minutes(full_charge_hours(sessions, now));
}

} // namespace cellora
