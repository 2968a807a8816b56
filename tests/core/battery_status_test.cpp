/*
 * Tests how battery readings are gathered and combined. merge_battery_status folds a system
 * reading and an optional detailed reading into a PowerStatus. wmi_reading_from_instances and
 * wmi_cycle_count_from_instances turn lists of WMI instances into a DetailedReading.
 * WmiBatterySource keeps one connection and limits how often it asks for the cycle count, and
 * BatteryReader joins a system query to a detailed source. The fake connector and connection share
 * one FakeWmi record, whose counters and query log the tests check after each read. An injected
 * clock lambda lets the cycle count limit be stepped without waiting.
 */
#include "core/battery_status.h"

#include <algorithm>
#include <chrono>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace cellora {
namespace {

using platform::DetailedReading;
using platform::SystemBatteryInfo;
using platform::WmiInstance;

// A missing system reading throws BatteryError even though a detailed reading is passed, and the
// message must match the user-facing text exactly.
TEST(MergeBatteryStatus, NoBatteryIsAnErrorWithTheUsersMessage) {
    try {
        merge_battery_status(std::nullopt, DetailedReading{});
        // Reached only if the call returns instead of throwing.
        FAIL() << "expected BatteryError";
    } catch (const BatteryError& e) {
        EXPECT_STREQ(e.what(), "无法获取电池信息，可能是台式机或系统不支持。");
    }
}

// Every case shares one system reading, so secsleft must always come out as 4000 and the detail
// must be present exactly when the case passes one.
TEST(MergeBatteryStatus, DetailedValuesOverrideTheSystemQueryOnlyWhenKnown) {
    const SystemBatteryInfo system{55.0, 4000, true};
    struct Case {
        const char* name;
        std::optional<DetailedReading> detail;
        double percent;
        bool plugged;
    };
    DetailedReading wmi_percent;
    // A value above 100 shows that the detailed percent is passed through without clamping.
    wmi_percent.percent = 101.5;
    DetailedReading offline;
    // Only power_online is set, so the percent still comes from the system's 55.0 while the plug
    // flag becomes false.
    offline.power_online = false;
    DetailedReading nulls; // present but every key null
    const Case cases[] = {
        {"no detail", std::nullopt, 55.0, true},
        {"detail percent wins, even above 100", wmi_percent, 101.5, true},
        {"PowerOnline false beats the system's mains flag", offline, 55.0, false},
        {"null PowerOnline keeps the system flag", nulls, 55.0, true},
    };
    for (const Case& c : cases) {
        const PowerStatus s = merge_battery_status(system, c.detail);
        EXPECT_DOUBLE_EQ(s.percent, c.percent) << c.name;
        EXPECT_EQ(s.power_plugged, c.plugged) << c.name;
        EXPECT_EQ(s.secsleft, 4000) << c.name;
        EXPECT_EQ(s.detail.has_value(), c.detail.has_value()) << c.name;
    }
}

// Keys left unset in the DetailedReading must read back as nullopt through the PowerStatus
// accessors, not as zero.
TEST(MergeBatteryStatus, CopiesTheSevenDetailedKeysWithTheirNulls) {
    DetailedReading d;
    d.charging = true;
    // Zero is a known rate and must stay distinct from null.
    d.charge_rate_mw = 0;
    d.remaining_capacity_mwh = 30000;
    const PowerStatus s = merge_battery_status(SystemBatteryInfo{50, -1, true}, d);
    ASSERT_TRUE(s.detail);
    EXPECT_EQ(s.charging(), true);
    EXPECT_EQ(s.charge_rate_mw(), 0);
    EXPECT_EQ(s.remaining_capacity_mwh(), 30000);
    EXPECT_EQ(s.discharge_rate_mw(), std::nullopt);
    EXPECT_EQ(s.designed_capacity_mwh(), std::nullopt);
    EXPECT_EQ(s.cycle_count(), std::nullopt);
    EXPECT_EQ(s.battery_name(), std::nullopt);
    d.cycle_count = 312;
    d.battery_name = "SMP 5B10W13975";
    const PowerStatus named = merge_battery_status(SystemBatteryInfo{50, -1, true}, d);
    EXPECT_EQ(named.cycle_count(), 312);
    EXPECT_EQ(named.battery_name(), "SMP 5B10W13975");
    // The inequality shows that the detail keys take part in PowerStatus comparison, since both
    // statuses share the same system values.
    EXPECT_NE(named, s);
}

// Builds one BatteryStatus instance with the seven properties the reader consults. Values are
// WmiValue variants, so integers, strings, bools and monostate (null) can be mixed per key.
WmiInstance battery(const char* name, std::int64_t remaining, std::int64_t charge,
                    std::int64_t discharge, std::int64_t voltage, bool online, bool charging) {
    return {{"InstanceName", std::string(name)},
            {"RemainingCapacity", remaining},
            {"ChargeRate", charge},
            {"DischargeRate", discharge},
            {"Voltage", voltage},
            {"PowerOnline", online},
            {"Charging", charging}};
}

// With one battery, instances are not matched by name: the first of each list is used. The
// instance named "other" still supplies 57000, and the second static entry (1) is ignored. The
// percent is 30000 / 50000 * 100 = 60.
TEST(WmiReading, OneBatteryUsesTheFirstInstanceOfEachClass) {
    const auto r = wmi_reading_from_instances(
        {battery("BAT0", 30000, 0, 10000, 11800, false, false)},
        {{{"InstanceName", std::string("other")}, {"DesignedCapacity", std::int64_t{57000}}},
         {{"DesignedCapacity", std::int64_t{1}}}},
        {{{"FullChargedCapacity", std::int64_t{50000}}}});
    EXPECT_EQ(r.remaining_capacity_mwh, 30000);
    EXPECT_EQ(r.full_charged_capacity_mwh, 50000);
    EXPECT_EQ(r.designed_capacity_mwh, 57000);
    EXPECT_EQ(r.discharge_rate_mw, 10000);
    EXPECT_EQ(r.voltage_mv, 11800);
    EXPECT_EQ(r.power_online, false);
    EXPECT_DOUBLE_EQ(*r.percent, 60.0);
}

// The percent is remaining over full-charged capacity. A zero or null full capacity gives nullopt
// instead of a division, zero remaining gives 0, and 50000 over 40000 gives 125 with no clamp.
TEST(WmiReading, PercentNeedsAUsableFullCapacity) {
    struct Case {
        WmiInstance full;
        std::int64_t remaining;
        std::optional<double> percent;
    };
    const Case cases[] = {
        {{{"FullChargedCapacity", std::int64_t{0}}}, 30000, std::nullopt},
        {{{"FullChargedCapacity", std::monostate{}}}, 30000, std::nullopt},
        {{{"FullChargedCapacity", std::int64_t{50000}}}, 0, 0.0},
        {{{"FullChargedCapacity", std::int64_t{40000}}}, 50000, 125.0},
    };
    for (const Case& c : cases) {
        const auto r = wmi_reading_from_instances({battery("B", c.remaining, 0, 0, 0, true, false)},
                                                  {}, {c.full});
        EXPECT_EQ(r.percent, c.percent) << c.remaining;
        // An empty static-data list leaves the designed capacity unknown.
        EXPECT_EQ(r.designed_capacity_mwh, std::nullopt); // no static-data instance
    }
}

// Capacities and rates are summed across batteries. Static and full-charge instances are matched
// by InstanceName, since they are listed in reverse order. Remaining is 20000 + 10000, full is
// 40000 + 20000, designed is 48000 + 24000, and the percent is 30000 / 60000 = 50.
TEST(WmiReading, SeveralBatteriesAreSummedAndPairedByName) {
    const auto r = wmi_reading_from_instances(
        {battery("BAT0", 20000, 0, 6000, 11500, false, false),
         battery("BAT1", 10000, 0, 4000, 12200, true, true)},
        {{{"InstanceName", std::string("BAT1")}, {"DesignedCapacity", std::int64_t{24000}}},
         {{"InstanceName", std::string("BAT0")}, {"DesignedCapacity", std::int64_t{48000}}}},
        {{{"InstanceName", std::string("BAT1")}, {"FullChargedCapacity", std::int64_t{20000}}},
         {{"InstanceName", std::string("BAT0")}, {"FullChargedCapacity", std::int64_t{40000}}}});
    EXPECT_EQ(r.remaining_capacity_mwh, 30000);
    EXPECT_EQ(r.full_charged_capacity_mwh, 60000);
    EXPECT_EQ(r.designed_capacity_mwh, 72000);
    EXPECT_EQ(r.discharge_rate_mw, 10000);
    EXPECT_EQ(r.voltage_mv, 11500); // the first battery's
    // False even though BAT1 reports PowerOnline true.
    EXPECT_EQ(r.power_online, false);
    EXPECT_DOUBLE_EQ(*r.percent, 50.0);
}

// One null part makes the whole sum null, while totals whose parts are all known, such as
// discharge 6000 + 4000, still come through.
TEST(WmiReading, ATotalIsUnknownWhenOneBatteryDoesNotReportItsPart) {
    auto second = battery("BAT1", 10000, 0, 4000, 12200, false, false);
    // monostate is how a null WMI property is represented.
    second["RemainingCapacity"] = std::monostate{};
    const auto r = wmi_reading_from_instances(
        {battery("BAT0", 20000, 0, 6000, 11500, false, false), second}, {},
        {{{"InstanceName", std::string("BAT0")}, {"FullChargedCapacity", std::int64_t{40000}}}});
    EXPECT_EQ(r.remaining_capacity_mwh, std::nullopt);
    EXPECT_EQ(r.full_charged_capacity_mwh, std::nullopt); // BAT1 has no full-charge instance
    EXPECT_EQ(r.percent, std::nullopt);
    EXPECT_EQ(r.discharge_rate_mw, 10000);
}

// These values in the rate, capacity and voltage properties must read as unknown rather than as
// huge numbers. The percent is then unknown because the remaining capacity is.
TEST(WmiReading, TheDriversUnknownMarkersReadAsNull) {
    const auto r = wmi_reading_from_instances(
        {battery("B", 0xFFFFFFFF, 0x80000000, 0x80000000, 0xFFFFFFFF, false, false)},
        {{{"DesignedCapacity", std::int64_t{0xFFFFFFFF}}}},
        {{{"FullChargedCapacity", std::int64_t{50000}}}});
    EXPECT_EQ(r.remaining_capacity_mwh, std::nullopt);
    EXPECT_EQ(r.charge_rate_mw, std::nullopt);
    EXPECT_EQ(r.discharge_rate_mw, std::nullopt);
    EXPECT_EQ(r.voltage_mv, std::nullopt);
    EXPECT_EQ(r.designed_capacity_mwh, std::nullopt);
    EXPECT_EQ(r.percent, std::nullopt); // not 8589934.59 %
}

// The name joins ManufactureName and DeviceName from the static data of the first BatteryStatus
// instance. Surrounding spaces do not double up, and an empty or null part is dropped. Non-string
// values or missing properties give nullopt. With several batteries the partner is found by
// InstanceName, and if there is none the result is nullopt even when other static data exists.
TEST(WmiReading, TheNameIsTheFirstBatterysMakerAndDeviceName) {
    const auto named = [](const char* instance, platform::WmiValue maker,
                          platform::WmiValue device) {
        return WmiInstance{{"InstanceName", std::string(instance)},
                           {"ManufactureName", std::move(maker)},
                           {"DeviceName", std::move(device)}};
    };
    struct Case {
        const char* what;
        std::vector<WmiInstance> status;
        std::vector<WmiInstance> static_data;
        std::optional<std::string> expected;
    };
    // Only the instance names matter here; the capacities are placeholders.
    const auto one = std::vector{battery("BAT0", 1, 0, 0, 0, true, false)};
    const auto two = std::vector{battery("BAT0", 1, 0, 0, 0, true, false),
                                 battery("BAT1", 1, 0, 0, 0, true, false)};
    const Case cases[] = {
        {"both",
         one,
         {named("x", std::string("SMP "), std::string(" 5B10W13975"))},
         "SMP 5B10W13975"},
        {"maker only", one, {named("x", std::string("LGC"), std::monostate{})}, "LGC"},
        {"device only",
         one,
         {named("x", std::string(""), std::string("DELL 7FHHV"))},
         "DELL 7FHHV"},
        {"not strings", one, {named("x", std::int64_t{7}, true)}, std::nullopt},
        {"no properties", one, {{{"DesignedCapacity", std::int64_t{1}}}}, std::nullopt},
        {"no static data", one, {}, std::nullopt},
        {"several: the first's, paired by name",
         two,
         {named("BAT1", std::string("SMP"), std::string("45N1")),
          named("BAT0", std::string("Sunwoda"), std::string("L19"))},
         "Sunwoda L19"},
        {"several: the first without a partner",
         two,
         {named("BAT1", std::string("SMP"), std::string("45N1"))},
         std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wmi_reading_from_instances(c.status, c.static_data, {}).battery_name, c.expected)
            << c.what;
}

// The result is the largest usable count across instances. Zero, 65535, -1, 0xFFFFFFFF, null and
// string values are skipped, so {65535, 57, 0} gives 57 and an empty list gives nullopt.
TEST(WmiReading, TheCycleCountIsTheMostWornBatterysAndFirmwareMarkersAreNull) {
    const auto counts = [](std::vector<platform::WmiValue> values) {
        std::vector<WmiInstance> instances;
        // Each value becomes an instance with the single property CycleCount.
        for (const auto& value : values) instances.push_back({{"CycleCount", value}});
        return wmi_cycle_count_from_instances(instances);
    };
    using I = std::int64_t;
    EXPECT_EQ(counts({I{312}}), 312);
    EXPECT_EQ(counts({}), std::nullopt);
    // Unknown, uncalibrated (as a uint16, as -1 and as its uint32 form).
    for (const I marker : {I{0}, I{65535}, I{-1}, I{0xFFFFFFFF}})
        EXPECT_EQ(counts({marker}), std::nullopt) << marker;
    EXPECT_EQ(counts({std::monostate{}}), std::nullopt);
    EXPECT_EQ(counts({std::string("312")}), std::nullopt);
    // An instance without a CycleCount property counts as unknown.
    EXPECT_EQ(wmi_cycle_count_from_instances({{{"InstanceName", std::string("B")}}}), std::nullopt);
    // Several batteries: the largest known, never the sum.
    EXPECT_EQ(counts({I{120}, I{480}, I{300}}), 480);
    EXPECT_EQ(counts({I{65535}, I{57}, I{0}}), 57);
}

// A scripted WMI: each connect or enumerate either answers or throws.
struct FakeWmi {
    // Counts every connect call, including those that throw.
    int connects = 0;
    // The number of upcoming connect calls that throw before they start to succeed.
    int failing_connects = 0;
    // Makes every enumerate throw, which simulates a query failing after a successful connect.
    bool fail_queries = false;
    // When set, the BatteryCycleCount query throws instead of answering.
    bool no_cycle_class = false; // as on many machines
    std::vector<WmiInstance> cycle_counts{{{"CycleCount", std::int64_t{312}}}};
    // Every class name enumerated, in order, including queries that then fail.
    std::vector<std::string> queried;
    // One battery at 30000 mWh; with the fixed full capacity of 50000 this reads as 60 percent.
    std::vector<WmiInstance> status{battery("B", 30000, 0, 10000, 11800, false, false)};
};

// Logs each class name before any failure is thrown, so failed queries still appear in queried.
// Any unknown class yields an empty list.
class FakeConnection : public platform::WmiConnection {
public:
    explicit FakeConnection(FakeWmi& wmi) : wmi_(wmi) {}
    std::vector<WmiInstance> enumerate(std::string_view class_name) override {
        wmi_.queried.emplace_back(class_name);
        if (wmi_.fail_queries) throw std::runtime_error("query failed");
        if (class_name == "BatteryStatus") return wmi_.status;
        if (class_name == "BatteryFullChargedCapacity")
            return {{{"FullChargedCapacity", std::int64_t{50000}}}};
        if (class_name == "BatteryStaticData")
            return {{{"ManufactureName", std::string("SMP")},
                     {"DeviceName", std::string("5B10W13975")}}};
        if (class_name == "BatteryCycleCount") {
            if (wmi_.no_cycle_class) throw std::runtime_error("WBEM_E_INVALID_CLASS");
            return wmi_.cycle_counts;
        }
        return {};
    }

private:
    FakeWmi& wmi_;
};

// Checks that every connect asks for the root\wmi namespace, and counts the attempt before
// deciding whether it fails.
class FakeConnector : public platform::WmiConnector {
public:
    explicit FakeConnector(FakeWmi& wmi) : wmi_(wmi) {}
    std::unique_ptr<platform::WmiConnection> connect(std::string_view name_space) override {
        EXPECT_EQ(name_space, "root\\wmi");
        ++wmi_.connects;
        if (wmi_.failing_connects > 0) {
            --wmi_.failing_connects;
            throw std::runtime_error("connect failed");
        }
        return std::make_unique<FakeConnection>(wmi_);
    }

private:
    FakeWmi& wmi_;
};

// A failed connect leaves nothing cached, so the next read connects again. A query failure on a
// live connection is passed to the caller but the connection is kept. The total is 2: one failed
// attempt plus one kept connection.
TEST(WmiBatterySource, ConnectsOnceAndKeepsTheConnectionThroughFailures) {
    FakeWmi wmi;
    wmi.failing_connects = 1;
    WmiBatterySource source(std::make_unique<FakeConnector>(wmi));
    EXPECT_THROW(source.read(), std::runtime_error); // a failed attempt caches nothing
    EXPECT_TRUE(source.read());                      // so the next reading connects
    wmi.fail_queries = true;
    EXPECT_THROW(source.read(), std::runtime_error);
    wmi.fail_queries = false;
    EXPECT_TRUE(source.read());
    EXPECT_EQ(wmi.connects, 2); // never replaced after a query failure
}

// An empty BatteryStatus list makes read return nullopt immediately, so only that one class is
// queried.
TEST(WmiBatterySource, WithoutBatteryStatusTheOtherClassesAreNotQueried) {
    FakeWmi wmi;
    wmi.status.clear();
    WmiBatterySource source(std::make_unique<FakeConnector>(wmi));
    EXPECT_EQ(source.read(), std::nullopt);
    EXPECT_THAT(wmi.queried, ::testing::ElementsAre("BatteryStatus"));
}

// The cycle count is queried again only once 60 s have passed since the last query. At +59 s the
// cached 312 is returned; at +60 s the new 313 is fetched.
TEST(WmiBatterySource, AsksForTheCycleCountOnceAMinuteAtMost) {
    FakeWmi wmi;
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    WmiBatterySource source(std::make_unique<FakeConnector>(wmi), [&now] { return now; });
    const auto asked = [&wmi] {
        return std::count(wmi.queried.begin(), wmi.queried.end(), "BatteryCycleCount");
    };
    EXPECT_EQ(source.read()->cycle_count, 312);
    EXPECT_EQ(asked(), 1);
    wmi.cycle_counts = {{{"CycleCount", std::int64_t{313}}}};
    now += std::chrono::seconds(59);
    EXPECT_EQ(source.read()->cycle_count, 312); // the count of the last query
    EXPECT_EQ(asked(), 1);
    now += std::chrono::seconds(1);
    EXPECT_EQ(source.read()->cycle_count, 313);
    EXPECT_EQ(asked(), 2);

    // A machine without the class: the rest of the reading stands, and the
    // failing query is not repeated every second either.
    wmi.no_cycle_class = true;
    now += std::chrono::minutes(1);
    const auto reading = source.read();
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->cycle_count, std::nullopt);
    EXPECT_EQ(reading->full_charged_capacity_mwh, 50000);
    now += std::chrono::seconds(30);
    EXPECT_EQ(source.read()->cycle_count, std::nullopt);
    EXPECT_EQ(asked(), 3);
}

// Answers every query with the same optional system reading.
class FixedSystem : public platform::SystemBatteryQuery {
public:
    explicit FixedSystem(std::optional<SystemBatteryInfo> info) : info_(info) {}
    std::optional<SystemBatteryInfo> query() override { return info_; }

private:
    std::optional<SystemBatteryInfo> info_;
};

// Every read throws, which tests that BatteryReader contains the failure.
class ThrowingDetail : public platform::DetailedBatterySource {
public:
    std::optional<DetailedReading> read() override { throw std::runtime_error("WMI is down"); }
};

// The exception does not escape; the status holds only the system values and no detail.
TEST(BatteryReader, AFailingDetailedSourceFallsBackToTheSystemValues) {
    BatteryReader reader(std::make_unique<FixedSystem>(SystemBatteryInfo{42.0, 600, false}),
                         std::make_unique<ThrowingDetail>());
    const PowerStatus s = reader.get_battery_status();
    EXPECT_EQ(s, (PowerStatus{42.0, 600, false, std::nullopt}));
}

// Three reads make one connect, so the WMI source's connection is reused across readings. The
// detailed values override the system's: 60 percent instead of 42, and PowerOnline false instead
// of plugged.
TEST(BatteryReader, ReadsTheDetailThroughTheCachedWmiConnection) {
    FakeWmi wmi;
    BatteryReader reader(std::make_unique<FixedSystem>(SystemBatteryInfo{42.0, 600, true}),
                         std::make_unique<WmiBatterySource>(std::make_unique<FakeConnector>(wmi)));
    for (int i = 0; i < 3; ++i) {
        const PowerStatus s = reader.get_battery_status();
        EXPECT_DOUBLE_EQ(s.percent, 60.0);
        EXPECT_FALSE(s.power_plugged);
        EXPECT_EQ(s.battery_name(), "SMP 5B10W13975");
    }
    EXPECT_EQ(wmi.connects, 1);
}

TEST(BatteryReader, NoBatteryFails) {
    // A null detailed source is accepted; the missing system reading alone causes the throw.
    BatteryReader reader(std::make_unique<FixedSystem>(std::nullopt), nullptr);
    EXPECT_THROW(reader.get_battery_status(), BatteryError);
}

} // namespace
} // namespace cellora
