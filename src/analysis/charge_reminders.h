#pragma once
// Reminders to plug in when the charge runs low and to unplug at a chosen
// level, decided on each status refresh from the reading and from what was
// already said. Each speaks once when its level is reached and is re-armed
// only by a change of power source or by moving 3 points back from the level,
// so a percent that wobbles around the level never repeats it. The low-battery
// reminder counts mains only once it has stayed connected for a minute: a
// charger that flaps in and out would otherwise re-arm it at every change and
// say "电量低" at every other one.
//
// A new level starts afresh: a charge already past it is reminded of at the
// next refresh, as at start-up. The user has just asked to hear about that
// level, and the advice holds now; waiting for the next crossing could mean
// never hearing it (a limit chosen below the charge of a machine that charges
// on to full).
#include <optional>

#include "analysis/balloon.h"
#include "core/battery_status.h"
#include "core/local_time.h"

namespace cellora {

inline constexpr double REMINDER_REARM_POINTS = 3.0;
// How long mains must stay connected to re-arm the low-battery reminder.
inline constexpr double LOW_BATTERY_REARM_MAINS_SECONDS = 60.0;
// The second, stronger low-battery notice, while the low one is on.
inline constexpr double CRITICAL_BATTERY_PERCENT = 5.0;

inline constexpr const char* LOW_BATTERY_TITLE = "电量低";
inline constexpr const char* CRITICAL_BATTERY_TITLE = "电量严重不足";
inline constexpr const char* CHARGE_LIMIT_TITLE = "充电提醒";

// The levels in percent, 0 for off.
struct ReminderLevels {
    int low_battery_percent = 20;
    int charge_limit_percent = 0;
    bool operator==(const ReminderLevels&) const = default;
};

class ChargeReminders {
public:
    // The notice this reading calls for, if any. Low battery needs the
    // machine on battery and the limit needs it plugged in, so one reading
    // never calls for both; when the low and the critical notice fall due
    // together, only the critical one shows.
    // `now` is the reading's time.
    std::optional<Balloon> step(const PowerStatus& reading, const ReminderLevels& levels,
                                LocalTime now);

private:
    // What one reminder remembers: the level it watches and whether it has
    // spoken since it was last armed.
    struct Memory {
        int level = 0;
        bool said = false;
    };

    std::optional<Balloon> low_battery(const PowerStatus& reading, int level, bool mains_held);
    std::optional<Balloon> charge_limit(const PowerStatus& reading, int level);

    Memory low_;
    // The critical level never changes; this forgets only while the low
    // reminder is off.
    bool critical_said_ = false;
    Memory limit_;
    // Since when mains has been connected without a break; none on battery.
    std::optional<LocalTime> mains_since_;
};

} // namespace cellora
