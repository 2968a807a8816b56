/*
 * Checks LiveStatus, which turns each reading outcome (a PowerStatus or a ReadingFailure), a time
 * and LiveSettings into a LiveUpdate. The update holds the percent and status lines, the tooltip,
 * the info cards, the tray picture, the power-source balloon and the low-battery reminder.
 * LiveStatus keeps state between step calls: the start of the battery stretch, the last power
 * source seen, the key of the last tray picture and a merged latest status. For that reason most
 * tests feed a sequence of steps and check what each one emits. tooltip_text, info_cards,
 * card_display_text and truncated_percent are also checked on their own.
 */
#include "analysis/live_status.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis_fixtures.h"

namespace cellora {
namespace {

using testing::at;
using testing::on_battery;
using testing::on_mains;
using testing::plus;

// The settings are the notification toggle, the tray style and an empty third part; the low-level
// test fills that part in with a level.
const LiveSettings NOTIFY_ON{true, "default", {}};
const LiveSettings NOTIFY_OFF{false, "default", {}};

// Replaces the whole detail block, so any field not set in d is unset in the reading.
PowerStatus with_detail(PowerStatus s, const DetailedStatus& d) {
    s.detail = d;
    return s;
}

// Uses a fresh LiveStatus each time, so every call is a first reading at 15:00.
LiveUpdate first_step(const PowerStatus& reading, const LiveSettings& settings = NOTIFY_ON) {
    LiveStatus live;
    return live.step(reading, at(15, 0), settings);
}

TEST(LiveStatus, LinesTooltipAndPowerCardFollowMainsAndRates) {
    struct Case {
        std::string name;
        PowerStatus reading;
        std::string status;
        std::string tooltip;
        std::string base_power;
    };
    DetailedStatus draining;
    draining.discharge_rate_mw = 8000;
    DetailedStatus flag_without_power;
    flag_without_power.charging = true;
    // The charging flag is set, but the zero rate gives the power card a dash.
    flag_without_power.charge_rate_mw = 0;
    DetailedStatus flag_with_power;
    flag_with_power.charging = true;
    flag_with_power.charge_rate_mw = 5000;
    // 15320 mW shows as 15.3 W. The care-mode suffix appears only on mains with a zero rate below
    // 100 %. A battery reading's usage time starts at 0 on the first step, and the tooltip percent
    // is rounded, so 99.9 shows as 100.
    const Case cases[] = {
        {"charging at 15,320 mW", on_mains(57.2, 15320), "状态: 正在充电 | 充电功率: 15.3 W",
         "57% 正在充电 15.3W", "功率 15.3 W"},
        {"care mode below full", on_mains(99.9, 0), "状态: 正在充电 | 底层养护模式",
         "100% 正在充电", "-"},
        {"zero rate at full", on_mains(100.0, 0), "状态: 正在充电", "100% 正在充电", "-"},
        {"zero rate above full", on_mains(103.4, 0), "状态: 正在充电", "103% 正在充电", "-"},
        {"no charge rate", on_mains(42.0), "状态: 正在充电", "42% 正在充电", "-"},
        {"on battery, discharging 8 W", with_detail(on_battery(63.0), draining),
         "状态: 使用电池 | 已使用: 0小时0分", "63% 使用电池", "放电 8.0 W"},
        {"battery flag charging at 0 mW", with_detail(on_battery(63.0), flag_without_power),
         "状态: 使用电池 | 已使用: 0小时0分", "63% 使用电池", "-"},
        // The card trusts the battery's flag; the header and tooltip only mains.
        {"battery flag charging at 5 W", with_detail(on_battery(63.0), flag_with_power),
         "状态: 使用电池 | 已使用: 0小时0分", "63% 使用电池", "功率 5.0 W"},
    };
    for (const Case& c : cases) {
        const LiveUpdate u = first_step(c.reading);
        EXPECT_EQ(u.status_line, c.status) << c.name;
        EXPECT_EQ(u.tooltip, c.tooltip) << c.name;
        ASSERT_TRUE(u.cards) << c.name;
        EXPECT_EQ(u.cards->base_power, c.base_power) << c.name;
    }
}

TEST(LiveStatus, PercentLineKeepsOneDecimal) {
    // Values above 100 are shown as they are, so 104.96 becomes 105.0.
    const std::pair<double, const char*> cases[] = {
        {57.2, "当前电量: 57.2%"},
        {100.0, "当前电量: 100.0%"},
        {79.25, "当前电量: 79.2%"}, // exactly halfway in binary too
        {104.96, "当前电量: 105.0%"},
    };
    for (const auto& [percent, line] : cases)
        EXPECT_EQ(first_step(on_battery(percent)).percent_line, line) << percent;
}

TEST(LiveStatus, TooltipPercentRoundsHalvesToEven) {
    // Halves go to the even neighbour: 56.5 becomes 56 and 57.5 becomes 58. −0.2 shows as 0 with
    // no sign, and 100.5 falls to 100 by the same even rule.
    const std::pair<double, const char*> cases[] = {
        {56.5, "56"},
        {57.5, "58"},
        {12.5, "12"},
        {0.5, "0"},
        {99.5, "100"},
        {56.4, "56"},
        {56.6, "57"},
        {100.5, "100"},
        {-0.2, "0"},
        {0.0, "0"},
        {2.5000000000000004, "3"}, // the double just above a half
    };
    for (const auto& [percent, digits] : cases)
        EXPECT_EQ(tooltip_text(on_battery(percent), {}), std::string(digits) + "% 使用电池")
            << percent;
}

TEST(LiveStatus, UsageTimeCountsFromFirstBatteryReadingAndResetsOnMains) {
    LiveStatus live;
    const LocalTime t0 = at(10, 0);
    struct Step {
        double offset;
        ReadingOutcome outcome;
        std::string status;
    };
    // Minutes are cut, not rounded: 59.9 s is 0 min and 3725 s is 1 h 2 min, and hours run past
    // 24. A mains reading ends the stretch and the next battery reading starts a new one, so 60 s
    // after it shows 1 min.
    const Step steps[] = {
        {0, on_battery(80), "状态: 使用电池 | 已使用: 0小时0分"},
        {59.9, on_battery(80), "状态: 使用电池 | 已使用: 0小时0分"},
        {3725, on_battery(79), "状态: 使用电池 | 已使用: 1小时2分"},
        // A failure keeps the start of the stretch.
        {3800, ReadingFailure{"gone"}, ""},
        {3 * 3600 + 59 * 60 + 59, on_battery(70), "状态: 使用电池 | 已使用: 3小时59分"},
        {30 * 3600, on_battery(20), "状态: 使用电池 | 已使用: 30小时0分"},
        {30 * 3600 + 1, on_mains(20), "状态: 正在充电"},
        {30 * 3600 + 2, on_battery(20), "状态: 使用电池 | 已使用: 0小时0分"},
        {30 * 3600 + 62, on_battery(20), "状态: 使用电池 | 已使用: 0小时1分"},
        // The wall clock set back behind the start shows no negative time.
        {-7200, on_battery(20), "状态: 使用电池 | 已使用: 0小时0分"},
    };
    // Each step's time is an offset from 10:00 on one LiveStatus, so the stretch start carries
    // across steps.
    for (const Step& s : steps)
        EXPECT_EQ(live.step(s.outcome, plus(t0, s.offset), NOTIFY_ON).status_line, s.status)
            << s.offset;
}

TEST(LiveStatus, CardsShowUnitsOrADashForUnknownValues) {
    DetailedStatus d;
    d.remaining_capacity_mwh = 0;
    d.full_charged_capacity_mwh = 40000;
    d.designed_capacity_mwh = 50000;
    d.voltage_mv = 12345;
    // Health is full over design, so 40000 of 50000 gives 80.0 %. 12345 mV reads 12.345 V, and a
    // zero remaining capacity is shown rather than dashed.
    EXPECT_EQ(info_cards(with_detail(on_battery(50), d)),
              (InfoCards{"0 mWh", "40000 mWh", "50000 mWh", "80.0%", "12.345 V", "-"}));

    DetailedStatus no_design = d;
    no_design.designed_capacity_mwh = 0;
    no_design.voltage_mv = std::nullopt;
    // A zero design capacity is still shown as 0 mWh, but health then shows a dash, as does the
    // missing voltage.
    EXPECT_EQ(info_cards(with_detail(on_battery(50), no_design)),
              (InfoCards{"0 mWh", "40000 mWh", "0 mWh", "-", "-", "-"}));

    DetailedStatus worn = d;
    worn.full_charged_capacity_mwh = 0;
    // A zero full capacity gives no health value either.
    EXPECT_EQ(info_cards(with_detail(on_battery(50), worn)).health, "-");
    worn.full_charged_capacity_mwh = 52345; // above design, and 104.69 rounds up
    EXPECT_EQ(info_cards(with_detail(on_battery(50), worn)).health, "104.7%");

    // Without a detail block, every card is a dash.
    EXPECT_EQ(info_cards(on_battery(50)), (InfoCards{"-", "-", "-", "-", "-", "-"}));
    EXPECT_EQ(card_display_text(""), "-");
    EXPECT_EQ(card_display_text("0 mWh"), "0 mWh");
}

TEST(LiveStatus, MergeKeepsDetailedKeysAReadingLacksAndFullCapacitySticks) {
    LiveStatus live;
    DetailedStatus d;
    d.charging = true;
    d.full_charged_capacity_mwh = 40000;
    d.voltage_mv = 12000;
    // Predicted times may be set before any reading; on their own they do not create a status.
    live.set_predicted_times(at(18, 0), std::nullopt);
    EXPECT_FALSE(live.latest_status().status);

    live.step(with_detail(on_mains(60, 5000), d), at(15, 0), NOTIFY_ON);
    // A reading without detail keeps the detail fields of the reading before it, while taking its
    // own percent and mains flag.
    live.step(on_battery(59), at(15, 1), NOTIFY_ON);
    const LatestStatus& latest = live.latest_status();
    ASSERT_TRUE(latest.status);
    EXPECT_EQ(latest.status->percent, 59);
    EXPECT_FALSE(latest.status->power_plugged);
    EXPECT_EQ(latest.status->charging(), true); // kept from the earlier reading
    EXPECT_EQ(latest.status->voltage_mv(), 12000);
    EXPECT_EQ(latest.predicted_end_time, at(18, 0)); // the sampling run's, untouched
    EXPECT_EQ(live.latest_full_capacity_mwh(), 40000);

    // A reading with the detailed keys brings its nulls along.
    DetailedStatus nulls;
    nulls.full_charged_capacity_mwh = 0;
    live.step(with_detail(on_battery(58), nulls), at(15, 2), NOTIFY_ON);
    EXPECT_EQ(live.latest_status().status->charging(), std::nullopt);
    EXPECT_EQ(live.latest_status().status->full_charged_capacity_mwh(), 0);
    // A full capacity of 0 replaces the field in the status but not the latest full capacity,
    // which stays 40000.
    EXPECT_EQ(live.latest_full_capacity_mwh(), 40000);

    // A failure changes nothing held.
    const LatestStatus before = live.latest_status();
    live.step(ReadingFailure{"x"}, at(15, 3), NOTIFY_ON);
    EXPECT_EQ(live.latest_status(), before);

    nulls.full_charged_capacity_mwh = 45000;
    live.step(with_detail(on_battery(58), nulls), at(15, 4), NOTIFY_ON);
    // A nonzero value does replace it.
    EXPECT_EQ(live.latest_full_capacity_mwh(), 45000);

    live.set_predicted_times(std::nullopt, at(16, 0));
    // Setting predicted times replaces both of them, and a null clears the end time.
    EXPECT_EQ(live.latest_status().predicted_end_time, std::nullopt);
    EXPECT_EQ(live.latest_status().predicted_full_time, at(16, 0));
}

TEST(LiveStatus, PowerSourceBalloonOnlyOnAChangeSeenWithTheToggleOn) {
    struct Step {
        ReadingOutcome outcome;
        bool notify;
        std::optional<std::string> message;
    };
    // The comparison is with the last source seen by any good reading, shown or not. The mains
    // reading seen with the toggle off is therefore not announced when the toggle turns on, and
    // failed readings leave the last source as it was.
    const std::vector<Step> steps = {
        {on_battery(80), true, std::nullopt}, // the first reading never announces
        {on_mains(80), false, std::nullopt},  // toggle off: seen, not shown
        {on_mains(80), true, std::nullopt},   // switching the toggle on shows nothing
        {on_battery(79.25), true, "已切换为使用电池，当前电量 79.2%。"},
        {on_battery(79), true, std::nullopt},
        // Plugged in during a run of failures: announced at the next good one.
        {ReadingFailure{"gone"}, true, std::nullopt},
        {ReadingFailure{"gone"}, true, std::nullopt},
        {on_mains(78.96), true, "已接通电源，当前电量 79.0%。"},
    };
    LiveStatus live;
    LocalTime t = at(9, 0);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        t = plus(t, 1);
        const LiveUpdate u =
            live.step(steps[i].outcome, t, steps[i].notify ? NOTIFY_ON : NOTIFY_OFF);
        if (!steps[i].message) {
            EXPECT_FALSE(u.balloon) << i;
            continue;
        }
        ASSERT_TRUE(u.balloon) << i;
        // Every announcement shares one title, and its percent uses the one-decimal format of the
        // percent line.
        EXPECT_EQ(*u.balloon, (Balloon{"电源状态变化", *steps[i].message})) << i;
    }
}

TEST(LiveStatus, UnpluggedBelowTheLowLevelBothTheSourceAndTheReminderSpeak) {
    LiveStatus live;
    const LiveSettings settings{true, "default", {20, 0}};
    // Below 20 but on mains, so no reminder.
    EXPECT_FALSE(live.step(on_mains(18), at(9, 0), settings).reminder);
    // A single unplugging at 18 yields both a source balloon and a low-level reminder in the same
    // update.
    const LiveUpdate u = live.step(on_battery(18), at(9, 0, 1), settings);
    EXPECT_EQ(u.balloon, (Balloon{"电源状态变化", "已切换为使用电池，当前电量 18.0%。"}));
    EXPECT_EQ(u.reminder, (Balloon{"电量低", "当前电量 18.0%，请及时接通电源。"}));
    // A failed reading neither reminds nor re-arms.
    EXPECT_FALSE(live.step(ReadingFailure{"gone"}, at(9, 0, 2), settings).reminder);
    // Still below 20, but the reminder given at 18 is not repeated.
    EXPECT_FALSE(live.step(on_battery(17), at(9, 0, 3), settings).reminder);
}

TEST(LiveStatus, TrayPictureRedrawnOnlyWhenItsKeyChanges) {
    DetailedStatus not_charging;
    not_charging.charging = false;
    struct Step {
        ReadingOutcome outcome;
        std::string style;
        std::optional<TrayPicture> picture;
    };
    // Across these steps a redraw happens only when the whole part of the percent, the charging
    // flag or the style changes. 99.2, 99.6 and 99.9 all share 99, while 98.99 drops to 98; the
    // picture itself carries the exact percent.
    const std::vector<Step> steps = {
        {ReadingFailure{"none yet"}, "default", std::nullopt},
        {on_mains(99.2), "default", TrayPicture{99.2, true, "default"}},
        {on_mains(99.6), "default", std::nullopt}, // tooltip says 100, digits stay
        {on_mains(99.6), "white", TrayPicture{99.6, true, "white"}},
        {ReadingFailure{"gone"}, "white", std::nullopt},
        {on_mains(99.9), "white", std::nullopt},
        // The battery's own flag wins over mains.
        {with_detail(on_mains(99.9), not_charging), "white", TrayPicture{99.9, false, "white"}},
        {on_battery(99.1), "white", std::nullopt},
        {on_battery(98.99), "white", TrayPicture{98.99, false, "white"}},
    };
    LiveStatus live;
    LocalTime t = at(9, 0);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        t = plus(t, 1);
        const LiveUpdate u = live.step(steps[i].outcome, t, {true, steps[i].style, {}});
        // Steps that keep the key, and failed readings, return no picture.
        EXPECT_EQ(u.tray_picture, steps[i].picture) << i;
    }
}

TEST(LiveStatus, FailedReadingChangesOnlyTheTwoLines) {
    LiveStatus live;
    // NO_BATTERY_MESSAGE yields a fixed error line in place of the percent.
    const LiveUpdate u = live.step(ReadingFailure{NO_BATTERY_MESSAGE}, at(9, 0), NOTIFY_ON);
    EXPECT_EQ(u.percent_line, "错误: 无法获取电池信息，可能是台式机或系统不支持。");
    EXPECT_EQ(u.status_line, "");
    EXPECT_FALSE(u.cards);
    EXPECT_FALSE(u.tooltip);
    EXPECT_FALSE(u.tray_picture);
    EXPECT_FALSE(u.balloon);
    // Nothing is stored from a failure, so the latest status stays empty.
    EXPECT_FALSE(live.latest_status().status);
}

TEST(LiveStatus, TruncatedPercentCutsTowardZero) {
    // Values are cut toward zero, so −0.7 gives 0 and −1.5 gives −1; NaN gives 0, and very large
    // values stop at 10^15.
    const std::pair<double, std::int64_t> cases[] = {
        {99.7, 99},   {99.999, 99},      {100.0, 100},
        {104.2, 104}, {0.4, 0},          {-0.7, 0},
        {-1.5, -1},   {std::nan(""), 0}, {1e300, static_cast<std::int64_t>(1e15)},
    };
    for (const auto& [percent, whole] : cases)
        EXPECT_EQ(truncated_percent(percent), whole) << percent;
}

} // namespace
} // namespace cellora
