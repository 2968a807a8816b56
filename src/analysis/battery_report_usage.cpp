/*
 * Turns samples, sessions and the health log into daily and weekly figures for the report. Dates
 * are handled as day numbers from days_from_civil so they step by whole integers, and weeks start
 * on Monday. daily_battery_use adds up the percent drops between consecutive discharging samples
 * over REPORT_USE_DAYS days ending today. weekly_endurance groups session discharge speeds into
 * REPORT_ENDURANCE_WEEKS weeks and takes medians. capacities_on supplies the full capacity in
 * effect on a date, for the mWh and watt conversions.
 */
#include "analysis/battery_report_usage.h"

#include <algorithm>
#include <array>

#include "analysis/battery_health.h"

namespace cellora {

namespace {

bool is_discharge(StateCode s) {
    return s == STATE_ON_BATTERY || s == STATE_HIGH_DRAIN;
}

// Converts percent points into a share of full capacity; for example, 12.5 points of 50000 mWh
// gives 6250 mWh. A missing or zero capacity gives nullopt.
std::optional<double> energy_of(double points, std::optional<std::int64_t> full_mwh) {
    if (!full_mwh || *full_mwh == 0) return std::nullopt;
    return points / 100.0 * static_cast<double>(*full_mwh);
}

} // namespace

std::int64_t day_number(LocalDate d) {
    return days_from_civil(d.year, d.month, d.day);
}

LocalDate date_from_day_number(std::int64_t day) {
    return local_date(LocalTime{day * 86400 * US_PER_SECOND});
}

LocalDate week_start(LocalDate d) {
    const std::int64_t day = day_number(d);
    // 1970-01-01 was a Thursday, three days after a Monday.
    const std::int64_t since_monday = ((day + 3) % 7 + 7) % 7;
    return date_from_day_number(day - since_monday);
}

// Picks the latest row dated on or before day that has a non-zero full capacity. With `>=`, a
// later row in the input wins a tie on date. The design capacity comes from the same row even when
// it is empty.
Capacities capacities_on(std::span<const HealthRow> rows, LocalDate day, Capacities fallback) {
    const HealthRow* best = nullptr;
    for (const HealthRow& r : rows) {
        if (r.date > day || !r.full_charged_capacity_mwh || *r.full_charged_capacity_mwh == 0)
            continue;
        if (!best || r.date >= best->date) best = &r;
    }
    if (!best) return fallback;
    return {best->full_charged_capacity_mwh, best->designed_capacity_mwh};
}

std::vector<HealthRow> first_rows_of_weeks(std::span<const HealthRow> rows) {
    std::vector<HealthRow> sorted(rows.begin(), rows.end());
    // The stable sort keeps input order among rows with the same date, so the first row of each
    // Monday week in input order is kept, as a copy.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const HealthRow& a, const HealthRow& b) { return a.date < b.date; });
    std::vector<HealthRow> out;
    for (const HealthRow& r : sorted)
        if (out.empty() || week_start(out.back().date) != week_start(r.date)) out.push_back(r);
    return out;
}

std::vector<DayUse> daily_battery_use(const SampleSeries& series, std::span<const HealthRow> rows,
                                      Capacities fallback, LocalDate today) {
    const std::int64_t last = day_number(today);
    // For example, with 7 days and today as day 100, the window covers days 94..100.
    const std::int64_t first = last - REPORT_USE_DAYS + 1;
    std::vector<DayUse> days(REPORT_USE_DAYS);
    for (int k = 0; k < REPORT_USE_DAYS; ++k) days[k].date = date_from_day_number(first + k);

    const LocalTime from{first * 86400 * US_PER_SECOND};
    std::size_t i = series.first_index_at_or_after(from);
    // Steps back one sample so the drop from the last sample before the window into its first day
    // is counted.
    if (i > 0) --i; // the step into the first day starts before it
    // Gathers samples in fixed 4096-entry chunks instead of loading the whole series. The
    // previous-sample state carries across chunk boundaries.
    constexpr std::size_t CHUNK = 4096;
    std::array<LocalTime, CHUNK> times;
    std::array<double, CHUNK> percents;
    std::array<StateCode, CHUNK> states;
    bool have_previous = false;
    LocalTime prev_time;
    double prev_percent = 0.0;
    StateCode prev_state = STATE_CHARGING;
    while (i < series.size()) {
        const std::size_t n = std::min(CHUNK, series.size() - i);
        series.gather(i, 1, std::span(times).first(n), std::span(percents).first(n),
                      std::span(states).first(n));
        for (std::size_t k = 0; k < n; ++k) {
            // A step counts only when both samples are discharging, the gap is positive and within
            // USE_MAX_SPACING_SECONDS, and the later sample falls inside the window. The step goes
            // to the day of the later sample; for example, 80 → 78.5 adds 1.5. A rise adds a
            // negative amount.
            if (have_previous && is_discharge(prev_state) && is_discharge(states[k])) {
                const double spacing = seconds_between(prev_time, times[k]);
                const std::int64_t day = day_number(local_date(times[k]));
                if (spacing > 0.0 && spacing <= USE_MAX_SPACING_SECONDS && day >= first &&
                    day <= last)
                    days[static_cast<std::size_t>(day - first)].percent_points +=
                        prev_percent - percents[k];
            }
            have_previous = true;
            prev_time = times[k];
            prev_percent = percents[k];
            prev_state = states[k];
        }
        i += n;
    }
    for (DayUse& d : days)
        d.energy_mwh = energy_of(d.percent_points, capacities_on(rows, d.date, fallback).full_mwh);
    return days;
}

std::vector<WeekEndurance> weekly_endurance(std::span<const HistorySession> sessions,
                                            std::span<const HealthRow> rows, Capacities fallback,
                                            LocalDate today) {
    const std::int64_t this_week = day_number(week_start(today));
    // For example, with 4 weeks the first week starts 21 days before the current Monday.
    const std::int64_t first_week = this_week - 7 * (REPORT_ENDURANCE_WEEKS - 1);
    std::vector<std::vector<double>> speeds(REPORT_ENDURANCE_WEEKS);
    std::vector<std::vector<double>> powers(REPORT_ENDURANCE_WEEKS);
    for (const HistorySession& s : sessions) {
        const auto speed = discharge_speed(s);
        // Sessions without a discharge speed are skipped. A session is filed under the week that
        // contains its end date.
        if (!speed) continue;
        const LocalDate day = local_date(s.end_time);
        const std::int64_t week = day_number(week_start(day));
        if (week < first_week || week > this_week) continue;
        const auto k = static_cast<std::size_t>((week - first_week) / 7);
        speeds[k].push_back(*speed);
        // A speed in %/h of a capacity in mWh gives mW, and dividing by 1000 gives W; for example,
        // 10 %/h of 50000 mWh is 5 W.
        if (const auto mwh = energy_of(*speed, capacities_on(rows, day, fallback).full_mwh))
            powers[k].push_back(*mwh / 1000.0);
    }
    std::vector<WeekEndurance> out(REPORT_ENDURANCE_WEEKS);
    for (std::size_t k = 0; k < out.size(); ++k) {
        WeekEndurance& w = out[k];
        const std::int64_t start = first_week + 7 * static_cast<std::int64_t>(k);
        w.week_start = date_from_day_number(start);
        w.sessions = static_cast<int>(speeds[k].size());
        w.median_speed = median(std::move(speeds[k]));
        w.median_power_w = median(std::move(powers[k]));
        w.full_charge_hours = hours_for_speed(w.median_speed);
        // The week's end is capped at today, so the current week uses today's capacity.
        const LocalDate week_end = date_from_day_number(std::min(start + 6, day_number(today)));
        const Capacities c = capacities_on(rows, week_end, fallback);
        // Scales the full-charge hours by design capacity over full capacity; for example, 8 h
        // with 50000/40000 gives 10 h.
        if (w.full_charge_hours && c.full_mwh && *c.full_mwh != 0 && c.design_mwh)
            w.new_battery_hours = *w.full_charge_hours * static_cast<double>(*c.design_mwh) /
                                  static_cast<double>(*c.full_mwh);
    }
    return out;
}

} // namespace cellora
