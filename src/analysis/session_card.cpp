/*
 * Turns one history session into its card texts: the percents, a state word and colour, an average
 * rate, a time range and a duration. The rate is a power in watts when the duration is positive
 * and a nonzero full capacity is given. Otherwise it is a speed in percent per hour. The start's
 * date appears only when it is not today.
 */
#include "analysis/session_card.h"

#include <cmath>

#include <fmt/format.h>

namespace cellora {

namespace {

// Whole-number division that rounds down, also for negative durations.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    // C++ division truncates toward zero; subtracting 1 when there is a remainder and the signs
    // differ rounds down instead, e.g. -90 / 60 gives -1 - 1 = -2.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

const char* state_word(StateCode s) {
    switch (s) {
    case STATE_CHARGING:
        return "充电";
    case STATE_FULL:
        return "已充满";
    case STATE_HIGH_DRAIN:
        return "高耗电";
    // Every state not listed, on battery included, gets the discharge word.
    default:
        return "放电";
    }
}

const char* state_color(StateCode s) {
    // Charging and full share one colour; every other state gets the other.
    return s == STATE_CHARGING || s == STATE_FULL ? "#28a745" : "#dc3545";
}

std::string duration_text(std::int64_t seconds) {
    // E.g. 5400 s gives hours 1 and minutes floor(1800 / 60) = 30; under an hour only the minutes
    // show.
    const std::int64_t hours = floor_div(seconds, 3600);
    const std::int64_t minutes = floor_div(seconds - hours * 3600, 60);
    if (hours > 0) return fmt::format("{}小时{}分", hours, minutes);
    return fmt::format("{}分", minutes);
}

std::string time_range(const HistorySession& s, CalendarDate today) {
    const CivilTime start = to_civil(s.start_time);
    const CivilTime end = to_civil(s.end_time);
    // The end time never carries a date, even when it falls on another day than the start.
    if (CalendarDate{start.year, start.month, start.day} == today)
        return fmt::format("{:02}:{:02} - {:02}:{:02}", start.hour, start.minute, end.hour,
                           end.minute);
    return fmt::format("{:02}-{:02} {:02}:{:02} - {:02}:{:02}", start.month, start.day, start.hour,
                       start.minute, end.hour, end.minute);
}

} // namespace

CalendarDate date_of(LocalTime t) {
    const CivilTime c = to_civil(t);
    return {c.year, c.month, c.day};
}

SessionCardTexts session_card_texts(const HistorySession& session,
                                    std::optional<std::int64_t> full_capacity_mwh,
                                    CalendarDate today) {
    SessionCardTexts t;
    t.percent_text = fmt::format("{:.1f}% → {:.1f}%", session.start_percent, session.end_percent);
    t.state_word = state_word(session.state_code);
    t.color = state_color(session.state_code);
    const double change = session.end_percent - session.start_percent;
    const double hours = static_cast<double>(session.duration_seconds) / 3600.0;
    // Energy is the absolute percent change times the capacity in Wh, e.g. 50% of 60000 mWh is 0.5
    // * 60 = 30 Wh, over 2 h giving 15.0 W.
    if (hours > 0.0 && full_capacity_mwh && *full_capacity_mwh != 0) {
        const double energy_wh =
            std::abs(change) / 100.0 * (static_cast<double>(*full_capacity_mwh) / 1000.0);
        t.rate_text = fmt::format("{:.1f} W", energy_wh / hours);
        t.rate_label = "平均功率";
    } else {
        // A zero duration gives 0.0 instead of a division by zero; the sign is dropped, so
        // charging and discharging read alike.
        const double rate = hours > 0.0 ? change / hours : 0.0;
        t.rate_text = fmt::format("{:.1f}%/h", std::abs(rate));
        t.rate_label = "平均速度";
    }
    t.time_range = time_range(session, today);
    t.duration_text = duration_text(session.duration_seconds);
    return t;
}

} // namespace cellora
