/*
 * Builds the BatteryReport in one pass. It copies and date-sorts the health rows and fills the
 * live values from the reading. When the reading lacks capacities or a cycle count, it takes them
 * from the log. It then derives the weekly rows, monthly loss, daily use, the sessions of the
 * shown days and the endurance figures from the sorted rows and those capacities.
 */
#include "analysis/battery_report_data.h"

#include <algorithm>

#include "analysis/battery_health.h"
#include "core/version.h"

namespace cellora {

BatteryReport gather_battery_report(const BatteryReportInputs& in) {
    BatteryReport r;
    r.generated_at = in.now;
    r.program_version = CELLORA_VERSION;
    const LocalDate today = local_date(in.now);

    r.health_days.assign(in.health_rows.begin(), in.health_rows.end());
    // stable_sort keeps rows of the same day in file order, so latest_cycle_count still lets the
    // later one of equal dates win.
    std::stable_sort(r.health_days.begin(), r.health_days.end(),
                     [](const HealthRow& a, const HealthRow& b) { return a.date < b.date; });

    r.battery_detected = in.reading.has_value();
    r.battery_name = in.battery_name;
    if (in.reading) {
        r.percent = in.reading->percent;
        r.power_plugged = in.reading->power_plugged;
        r.voltage_mv = in.reading->voltage_mv();
        r.capacities = {in.reading->full_charged_capacity_mwh(),
                        in.reading->designed_capacity_mwh()};
    }
    // A full capacity of 0 counts as missing, as health_percent treats it, so capacities_on for
    // today may replace it.
    if (!r.capacities.full_mwh || *r.capacities.full_mwh == 0) {
        const Capacities logged = capacities_on(r.health_days, today, {});
        if (logged.full_mwh) {
            r.capacities = logged;
            // Rows are oldest first, so the last matching row on or before today sets the date
            // shown beside the logged capacities.
            for (const HealthRow& h : r.health_days)
                if (h.date <= today && h.full_charged_capacity_mwh == logged.full_mwh &&
                    h.designed_capacity_mwh == logged.design_mwh)
                    r.capacities_from_log = h.date;
        }
    }
    r.health_percent = health_percent(r.capacities.full_mwh, r.capacities.design_mwh);
    r.cycle_count = in.reading ? in.reading->cycle_count() : std::nullopt;
    if (!r.cycle_count) r.cycle_count = latest_cycle_count(r.health_days);

    r.health_weeks = first_rows_of_weeks(r.health_days);
    r.monthly_loss = monthly_health_loss(r.health_days, today);

    r.days = daily_battery_use(in.series, r.health_days, r.capacities, today);
    // Only sessions that ended between the first shown day and today are kept.
    const std::int64_t first_day = day_number(r.days.front().date);
    for (const HistorySession& s : in.sessions) {
        const std::int64_t day = day_number(local_date(s.end_time));
        if (day < first_day || day > day_number(today)) continue;
        r.sessions.push_back({s, session_card_texts(s, r.capacities.full_mwh,
                                                    {today.year, today.month, today.day})});
    }

    r.full_charge_hours = full_charge_hours(in.sessions, in.now);
    r.weeks = weekly_endurance(in.sessions, r.health_days, r.capacities, today);
    return r;
}

} // namespace cellora
