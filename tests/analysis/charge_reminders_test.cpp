/*
 * Drives ChargeReminders through scripted stories of readings and checks which balloon, if any,
 * each step returns. Every story starts from a fresh ChargeReminders and a clock at 09:00, moves
 * the clock by each step's delay and calls step once per reading, so what the object remembers
 * carries from step to step within one story only. The stories cover the low, critical and
 * charge-limit notices, what re-arms each, a flapping charger, a clock set back, and levels
 * changed while a notice is out.
 */
#include "analysis/charge_reminders.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis_fixtures.h"

namespace cellora {
namespace {

using testing::on_battery;
using testing::on_mains;

// The first level is the low-battery one and the second the charge limit; 0 turns that reminder
// off.
constexpr ReminderLevels LOW_20{20, 0};
constexpr ReminderLevels LIMIT_80{0, 80};
constexpr ReminderLevels LIMIT_100{0, 100};
constexpr ReminderLevels OFF{0, 0};
constexpr std::int64_t CHARGING_MW = 15000;

// The percent is shown with one decimal, so 18.96 appears as "19.0".
Balloon low(const char* percent) {
    return {"电量低", std::string("当前电量 ") + percent + "%，请及时接通电源。"};
}
Balloon critical(const char* percent) {
    return {"电量严重不足", std::string("当前电量 ") + percent + "%，请及时接通电源。"};
}
Balloon limit(const char* percent) {
    return {"充电提醒", std::string("已充至 ") + percent + "%，可以拔下电源以减缓电池损耗。"};
}

PowerStatus charging(double percent) {
    return on_mains(percent, CHARGING_MW);
}
// Mains connected and a charge rate of exactly 0: the battery reads full.
PowerStatus held(double percent) {
    return on_mains(percent, 0);
}

struct Step {
    PowerStatus reading;
    ReminderLevels levels;
    std::optional<Balloon> notice;
    // A negative delay sets the clock back.
    double seconds_later = 1.0; // after the step before
};

struct Story {
    const char* name;
    std::vector<Step> steps;
};

// Each story runs through one memory from a fresh start.
void run(const std::vector<Story>& stories) {
    for (const Story& story : stories) {
        ChargeReminders reminders;
        LocalTime now = testing::at(9, 0);
        for (std::size_t i = 0; i < story.steps.size(); ++i) {
            const Step& step = story.steps[i];
            now = add_seconds(now, step.seconds_later);
            // Comparing optional balloons needs the title and the text to match, and a silent step
            // must return nothing.
            EXPECT_EQ(reminders.step(step.reading, step.levels, now), step.notice)
                << story.name << ", step " << i;
        }
    }
}

TEST(ChargeReminders, LowBatteryOnceALevelIsReachedUntilPlugOrThreePointsUp) {
    // Expected: one low notice when the charge reaches the level, 20 itself counting, then quiet
    // through dips and small rises. It re-arms after 60 seconds on mains (59 is not enough, and a
    // clock set back restarts the minute) or 3 points above the level, at 23 but not 22.9. A
    // charge already below the level speaks at the first reading.
    run({
        {"discharge through the level",
         {{on_battery(21), LOW_20, {}},
          {on_battery(20), LOW_20, low("20.0")},
          {on_battery(19), LOW_20, {}},
          {on_battery(18.04), LOW_20, {}}}},
        {"a wobble around the level",
         {{on_battery(20.0), LOW_20, low("20.0")},
          {on_battery(19.9), LOW_20, {}},
          {on_battery(20.1), LOW_20, {}},
          {on_battery(19.9), LOW_20, {}}}},
        {"re-armed by a minute on mains",
         {{on_battery(19), LOW_20, low("19.0")},
          {on_mains(19), LOW_20, {}},
          {on_mains(19), LOW_20, {}, 60.0},
          {on_battery(18.96), LOW_20, low("19.0")}}},
        {"not by less than a minute on mains",
         {{on_battery(19), LOW_20, low("19.0")},
          {on_mains(19), LOW_20, {}},
          {on_mains(19), LOW_20, {}, 59.0},
          {on_battery(18.96), LOW_20, {}}}},
        // A clock set back an hour does not count as an hour on mains.
        {"the minute restarts when the clock goes back",
         {{on_battery(19), LOW_20, low("19.0")},
          {on_mains(19), LOW_20, {}},
          {on_mains(19), LOW_20, {}, -3600.0},
          {on_mains(19), LOW_20, {}, 59.0},
          {on_battery(19), LOW_20, {}},
          {on_mains(19), LOW_20, {}},
          {on_mains(19), LOW_20, {}, 60.0},
          {on_battery(19), LOW_20, low("19.0")}}},
        {"re-armed 3 points above, not before",
         {{on_battery(20), LOW_20, low("20.0")},
          {on_battery(22.9), LOW_20, {}},
          {on_battery(19), LOW_20, {}},
          {on_battery(23), LOW_20, {}},
          {on_battery(20), LOW_20, low("20.0")}}},
        {"already low at the first reading",
         {{on_battery(15), LOW_20, low("15.0")}, {on_battery(14), LOW_20, {}}}},
        {"off says nothing, however low",
         {{on_battery(19), OFF, {}}, {on_battery(5), OFF, {}}, {on_battery(1), OFF, {}}}},
    });
}

// A charger that flaps in and out every second at 15 %: a hundred changes of
// source say "电量低" once, and a real plug-in of a minute re-arms it.
TEST(ChargeReminders, AFlappingChargerDoesNotRearmTheLowBatteryReminder) {
    for (const double percent : {15.0, 4.0}) {
        Story flapping{"flapping", {}};
        const Balloon first = percent > CRITICAL_BATTERY_PERCENT ? low("15.0") : critical("4.0");
        // Even changes are on battery and odd ones on mains; each mains spell lasts one second, so
        // only change 0 speaks.
        for (int change = 0; change < 100; ++change) {
            const bool plugged = change % 2 == 1;
            flapping.steps.push_back({plugged ? on_mains(percent) : on_battery(percent), LOW_20,
                                      change == 0 ? std::optional(first) : std::nullopt});
        }
        // Two mains readings 60 seconds apart make a full minute, and the next battery reading
        // repeats the first notice.
        flapping.steps.push_back({on_mains(percent), LOW_20, {}});
        flapping.steps.push_back({on_mains(percent), LOW_20, {}, 60.0});
        flapping.steps.push_back({on_battery(percent), LOW_20, first});
        run({flapping});
    }
}

TEST(ChargeReminders, CriticalNoticeAtFivePercentOnceWhileTheLowOneIsOn) {
    // The critical notice comes at 5.0 but not at 5.04, once; it re-arms 3 points above, at 8 but
    // not 7.9. When both notices are due, only the critical one is returned, and a minute on mains
    // re-arms it.
    run({
        {"after the low notice",
         {{on_battery(20), LOW_20, low("20.0")},
          {on_battery(5.04), LOW_20, {}},
          {on_battery(5.0), LOW_20, critical("5.0")},
          {on_battery(4), LOW_20, {}},
          {on_battery(7.9), LOW_20, {}},
          {on_battery(5), LOW_20, {}},
          {on_battery(8), LOW_20, {}},
          {on_battery(5), LOW_20, critical("5.0")}}},
        // Both fall due at once: the stronger one speaks for both.
        {"instead of the low notice",
         {{on_battery(4), LOW_20, critical("4.0")},
          {on_battery(3), LOW_20, {}},
          {on_mains(3), LOW_20, {}},
          {on_mains(3), LOW_20, {}, 60.0},
          {on_battery(3), LOW_20, critical("3.0")}}},
    });
}

TEST(ChargeReminders, ChargeLimitOnceReachedWhileChargingUntilUnplugOrThreePointsDown) {
    // The limit notice comes once while charging at or above the limit; unplugging re-arms it at
    // once, as does falling 3 points below (77, not 77.1). A held reading at 85 says nothing,
    // while a mains reading with no rate at all counts as charging.
    run({
        {"charging through the limit",
         {{charging(79), LIMIT_80, {}},
          {charging(80), LIMIT_80, limit("80.0")},
          {charging(81), LIMIT_80, {}}}},
        {"a wobble around the limit",
         {{charging(80), LIMIT_80, limit("80.0")},
          {charging(79.9), LIMIT_80, {}},
          {charging(80.1), LIMIT_80, {}}}},
        {"re-armed by unplugging",
         {{charging(80), LIMIT_80, limit("80.0")},
          {on_battery(80), LIMIT_80, {}},
          {charging(80), LIMIT_80, limit("80.0")}}},
        {"re-armed 3 points below, not before",
         {{charging(81), LIMIT_80, limit("81.0")},
          {charging(77.1), LIMIT_80, {}},
          {charging(80), LIMIT_80, {}},
          {charging(77), LIMIT_80, {}},
          {charging(80), LIMIT_80, limit("80.0")}}},
        // Plugged in but not taking charge: nothing to unplug from.
        {"held below full is not charging",
         {{held(85), LIMIT_80, {}}, {on_mains(85), LIMIT_80, limit("85.0")}}},
        {"off says nothing", {{charging(100), OFF, {}}, {held(100), OFF, {}}}},
    });
}

TEST(ChargeReminders, TheTopLimitReadsFull) {
    // For a limit of 100, a held reading of 99.6 counts as full while charging at 99.5 does not;
    // held at 60 or 97 never does, so nothing repeats each second.
    run({
        {"full at 99.6 %",
         {{charging(99.5), LIMIT_100, {}},
          {held(99.6), LIMIT_100, limit("99.6")},
          {held(99.6), LIMIT_100, {}},
          {held(100), LIMIT_100, {}}}},
        {"100 % while still charging", {{charging(100), LIMIT_100, limit("100.0")}}},
        // A machine that holds the charge at 60 % for care is not full; it
        // must not remind (and re-arm) every second.
        {"held far below full",
         {{held(60), LIMIT_100, {}}, {held(60), LIMIT_100, {}}, {held(97), LIMIT_100, {}}}},
    });
}

TEST(ChargeReminders, ANewLevelAlreadyPassedRemindsAtOnce) {
    // A low level raised above the charge speaks at once, and one lowered after its notice
    // re-arms. A limit set below the charge speaks at once, and a higher one waits until it is
    // reached. A raised low level after a critical notice gives a low notice, and turning the
    // reminder off and on starts afresh.
    run({
        {"low level raised above the charge",
         {{on_battery(25), LOW_20, {}},
          {on_battery(25), {30, 0}, low("25.0")},
          {on_battery(25), {30, 0}, {}},
          {on_battery(25), LOW_20, {}},
          {on_battery(20), LOW_20, low("20.0")}}},
        {"low level lowered after its notice",
         {{on_battery(19), LOW_20, low("19.0")},
          {on_battery(19), {15, 0}, {}},
          {on_battery(15), {15, 0}, low("15.0")}}},
        {"limit chosen below the charge",
         {{charging(90), OFF, {}},
          {charging(90), {0, 85}, limit("90.0")},
          {charging(91), {0, 95}, {}},
          {charging(95), {0, 95}, limit("95.0")}}},
        // The critical level stays while the reminder is on, and a reminder
        // turned off and on again starts afresh.
        {"critical across level changes",
         {{on_battery(4), LOW_20, critical("4.0")},
          {on_battery(4), {30, 0}, low("4.0")},
          {on_battery(4), OFF, {}},
          {on_battery(4), LOW_20, critical("4.0")}}},
    });
}

} // namespace
} // namespace cellora
