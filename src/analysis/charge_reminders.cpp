#include "analysis/charge_reminders.h"

#include <fmt/format.h>

#include "analysis/high_drain.h"

namespace cellora {

namespace {

std::string low_battery_message(double percent) {
    return fmt::format("当前电量 {:.1f}%，请及时接通电源。", percent);
}

// Charging on mains past the level. The top level reads "full": a battery
// that stops at 99.6 % never reports 100. A stop further down, outside the
// re-arm band, is the machine holding the charge low for care, not a full
// battery; counting it would re-arm and remind on every refresh.
bool limit_reached(const PowerStatus& reading, int level) {
    if (!reading.power_plugged) return false;
    const StateCode state = classify_reading(reading);
    if (level >= 100)
        return reading.percent >= 100.0 ||
               (state == STATE_FULL && reading.percent > level - REMINDER_REARM_POINTS);
    return state == STATE_CHARGING && reading.percent >= level;
}

} // namespace

std::optional<Balloon> ChargeReminders::step(const PowerStatus& reading,
                                             const ReminderLevels& levels, LocalTime now) {
    // A clock set back starts the minute afresh rather than stretching it.
    if (!reading.power_plugged)
        mains_since_.reset();
    else if (!mains_since_ || now < *mains_since_)
        mains_since_ = now;
    const bool mains_held =
        mains_since_ && seconds_between(*mains_since_, now) >= LOW_BATTERY_REARM_MAINS_SECONDS;
    // Both run on every reading, so that each re-arms when its time comes.
    std::optional<Balloon> low = low_battery(reading, levels.low_battery_percent, mains_held);
    std::optional<Balloon> limit = charge_limit(reading, levels.charge_limit_percent);
    return low ? low : limit;
}

std::optional<Balloon> ChargeReminders::low_battery(const PowerStatus& reading, int level,
                                                    bool mains_held) {
    if (level != low_.level) low_ = {level, false};
    if (level == 0) {
        critical_said_ = false;
        return std::nullopt;
    }
    const bool on_battery = !reading.power_plugged;
    if (mains_held || reading.percent >= level + REMINDER_REARM_POINTS) low_.said = false;
    if (mains_held || reading.percent >= CRITICAL_BATTERY_PERCENT + REMINDER_REARM_POINTS)
        critical_said_ = false;
    if (!on_battery) return std::nullopt;

    if (!critical_said_ && reading.percent <= CRITICAL_BATTERY_PERCENT) {
        critical_said_ = true;
        low_.said = true;
        return Balloon{CRITICAL_BATTERY_TITLE, low_battery_message(reading.percent)};
    }
    if (!low_.said && reading.percent <= level) {
        low_.said = true;
        return Balloon{LOW_BATTERY_TITLE, low_battery_message(reading.percent)};
    }
    return std::nullopt;
}

std::optional<Balloon> ChargeReminders::charge_limit(const PowerStatus& reading, int level) {
    if (level != limit_.level) limit_ = {level, false};
    if (level == 0) return std::nullopt;
    if (!reading.power_plugged || reading.percent <= level - REMINDER_REARM_POINTS)
        limit_.said = false;
    if (limit_.said || !limit_reached(reading, level)) return std::nullopt;
    limit_.said = true;
    return Balloon{CHARGE_LIMIT_TITLE,
                   fmt::format("已充至 {:.1f}%，可以拔下电源以减缓电池损耗。", reading.percent)};
}

} // namespace cellora
