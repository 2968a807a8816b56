/*
 * Turns a BatteryReport into a pretty-printed JSON document using nlohmann::json. Missing
 * optionals and non-finite floating values become null through value_or_null. Dates are written as
 * plain dates, while timestamps carry a UTC offset obtained from the offset_at callback, which
 * defaults to system_utc_offset. system_utc_offset finds that offset by passing a local wall-clock
 * time through mktime and then gmtime and comparing the two.
 */
#include "analysis/battery_report_json.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "analysis/battery_health.h"
#include "analysis/battery_report_markup.h"

namespace cellora {

namespace {

using nlohmann::json;

// For floating-point types, NaN and infinity are also turned into null, so no such value reaches
// the numeric output.
template <typename T> json value_or_null(const std::optional<T>& v) {
    if (!v) return nullptr;
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(*v)) return nullptr;
    return *v;
}

// Any code other than the three named ones, including STATE_ON_BATTERY, maps to "on_battery".
const char* state_key(StateCode s) {
    switch (s) {
    case STATE_CHARGING:
        return "charging";
    case STATE_FULL:
        return "full";
    case STATE_HIGH_DRAIN:
        return "high_drain";
    default:
        return "on_battery";
    }
}

// Used for both the daily and the weekly health lists. Each row's health percentage is derived
// from its own capacities.
json health_row_json(const HealthRow& h) {
    return {{"date", format_date(h.date)},
            {"full_charge_capacity_mwh", value_or_null(h.full_charged_capacity_mwh)},
            {"design_capacity_mwh", value_or_null(h.designed_capacity_mwh)},
            {"health_percent",
             value_or_null(health_percent(h.full_charged_capacity_mwh, h.designed_capacity_mwh))},
            {"cycle_count", value_or_null(h.cycle_count)}};
}

} // namespace

// Builds a struct tm from the local civil time, with tm_isdst -1 so mktime decides whether
// daylight saving applies. mktime gives the instant and gmtime gives its UTC fields; the
// difference between the two, both counted as seconds, is the offset. For example, 12:00 local at
// UTC+8 gives 04:00 UTC, and 43200 − 14400 = 28800. If either call fails, the result is 0.
int system_utc_offset(LocalTime t) {
    const CivilTime c = to_civil(t);
    std::tm local{};
    local.tm_year = c.year - 1900;
    local.tm_mon = c.month - 1;
    local.tm_mday = c.day;
    local.tm_hour = c.hour;
    local.tm_min = c.minute;
    local.tm_sec = c.second;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    if (when == static_cast<std::time_t>(-1)) return 0;
    const std::tm* utc = std::gmtime(&when);
    if (!utc) return 0;
    // Counts seconds from civil fields with days_from_civil, so both structs are measured the same
    // way with no time zone applied.
    auto seconds_of = [](const std::tm& tm) {
        return days_from_civil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) * 86400 +
               tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    };
    // mktime set `local` to the wall-clock time it took, the same instant.
    return static_cast<int>(seconds_of(local) - seconds_of(*utc));
}

// The sign comes from the offset and the magnitude is split into hours and minutes. For example,
// −12600 s is 210 minutes, written as "-03:30"; 0 is written as "+00:00". Leftover seconds are
// dropped.
std::string format_iso_with_offset(LocalTime t, int offset_seconds) {
    const int minutes = std::abs(offset_seconds) / 60;
    return fmt::format("{}{}{:02}:{:02}", format_iso_seconds(t), offset_seconds < 0 ? '-' : '+',
                       minutes / 60, minutes % 60);
}

std::string battery_report_json(const BatteryReport& r, const UtcOffsetAt& offset_at) {
    // Looks up the offset separately for each instant, so times on either side of a
    // daylight-saving change each get their own offset.
    auto when = [&](LocalTime t) { return format_iso_with_offset(t, offset_at(t)); };
    json battery = {
        {"detected", r.battery_detected},
        {"name", value_or_null(r.battery_name)},
        {"percent", value_or_null(r.percent)},
        {"power_plugged", value_or_null(r.power_plugged)},
        {"voltage_mv", value_or_null(r.voltage_mv)},
        {"design_capacity_mwh", value_or_null(r.capacities.design_mwh)},
        {"full_charge_capacity_mwh", value_or_null(r.capacities.full_mwh)},
        {"capacities_from_health_log",
         r.capacities_from_log ? json(format_date(*r.capacities_from_log)) : json(nullptr)},
        {"health_percent", value_or_null(r.health_percent)},
        {"cycle_count", value_or_null(r.cycle_count)},
    };
    // Starting from json::array() makes an empty list dump as [] rather than null.
    json days = json::array(), weeks = json::array();
    for (const HealthRow& h : r.health_days) days.push_back(health_row_json(h));
    for (const HealthRow& h : r.health_weeks) weeks.push_back(health_row_json(h));

    json use_days = json::array(), sessions = json::array();
    // percent_points is a plain double, so it is wrapped in an optional to get the same null
    // treatment for non-finite values.
    for (const DayUse& d : r.days)
        use_days.push_back({{"date", format_date(d.date)},
                            {"percent_points", value_or_null(std::optional(d.percent_points))},
                            {"energy_mwh", value_or_null(d.energy_mwh)}});
    // rate_text and rate_label are the same strings the HTML session list shows.
    for (const ReportSession& s : r.sessions)
        sessions.push_back({{"start", when(s.session.start_time)},
                            {"end", when(s.session.end_time)},
                            {"state", state_key(s.session.state_code)},
                            {"start_percent", s.session.start_percent},
                            {"end_percent", s.session.end_percent},
                            {"duration_seconds", s.session.duration_seconds},
                            {"rate_text", s.texts.rate_text},
                            {"rate_label", s.texts.rate_label}});

    json endurance_weeks = json::array();
    for (const WeekEndurance& w : r.weeks)
        endurance_weeks.push_back({{"week_start", format_date(w.week_start)},
                                   {"sessions", w.sessions},
                                   {"median_speed_percent_per_hour", value_or_null(w.median_speed)},
                                   {"median_power_w", value_or_null(w.median_power_w)},
                                   {"full_charge_hours", value_or_null(w.full_charge_hours)},
                                   {"new_battery_hours", value_or_null(w.new_battery_hours)}});

    // The top-level keys group the data the same way the HTML sections do.
    const json report = {
        {"generated_at", when(r.generated_at)},
        {"program_version", r.program_version},
        {"battery", battery},
        {"capacity_history",
         {{"monthly_loss_percent", value_or_null(r.monthly_loss)},
          {"days", days},
          {"weeks", weeks}}},
        {"recent_use", {{"days", use_days}, {"sessions", sessions}}},
        {"endurance",
         {{"full_charge_hours", value_or_null(r.full_charge_hours)}, {"weeks", endurance_weeks}}},
    };
    // Indents with two spaces and ends with a newline.
    return report.dump(2) + "\n";
}

} // namespace cellora
