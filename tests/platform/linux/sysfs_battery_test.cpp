/*
 * Checks the Linux power-supply readers against fake folders laid out like
 * /sys/class/power_supply. FakePowerSupplyDir writes each supply's attributes as one-line files,
 * or a directory where a read must fail. SysfsDetailedSource turns the folder into a
 * DetailedReading, and SysfsSystemBatteryQuery turns it into a percent, seconds left and
 * plugged-in state. A table of layouts covers the energy (µWh) and charge (µAh) families, pairs of
 * batteries, chargers, and unreadable or absurd values. Further tests cover the cycle count, the
 * battery name, the absence of a battery, fifos, rescanning, and the reader that
 * create_battery_reader builds.
 */
#include "platform/linux/sysfs_battery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/battery_status.h"
#include "platform/native_battery.h"
#include "platform/wmi.h"

namespace cellora::platform {

// Readable failure messages for the table below.
void PrintTo(const DetailedReading& r, std::ostream* os) {
    // Prints each optional member as name=value, or name=null when it is empty, so a failed
    // EXPECT_EQ on a whole reading shows which field differs.
    const auto show = [os](const char* name, const auto& v) {
        *os << name << '=';
        if (v)
            *os << *v;
        else
            *os << "null";
        *os << ' ';
    };
    show("percent", r.percent);
    show("remaining", r.remaining_capacity_mwh);
    show("full", r.full_charged_capacity_mwh);
    show("design", r.designed_capacity_mwh);
    show("voltage", r.voltage_mv);
    show("charge", r.charge_rate_mw);
    show("discharge", r.discharge_rate_mw);
    show("online", r.power_online);
    show("charging", r.charging);
    show("cycles", r.cycle_count);
    show("name", r.battery_name);
}

} // namespace cellora::platform

namespace {

namespace fs = std::filesystem;
using cellora::platform::DetailedReading;
using cellora::platform::PowerSupplyScan;
using cellora::platform::scan_power_supply;
using cellora::platform::SysfsDetailedSource;
using cellora::platform::SysfsSystemBatteryQuery;

// Written in place of an attribute's content, it puts a directory where the
// file should be: open() succeeds and read() fails (EISDIR), as the kernel's
// EIO/ENODEV answers do, and unlike a chmod it holds when the tests run as root.
const std::string READ_ERROR = "<read error>";

using Attributes = std::map<std::string, std::string>;

// One entry of the fake folder: a subfolder name such as BAT0 or AC, and the files to write inside
// it.
struct FakeSupply {
    std::string name;
    Attributes attributes;
};

// A folder laid out like /sys/class/power_supply, removed with the object.
class FakePowerSupplyDir {
public:
    // mkdtemp replaces the XXXXXX in place, so the buffer it filled becomes the root; when it
    // fails the constructor throws and no folder exists.
    explicit FakePowerSupplyDir(const std::vector<FakeSupply>& supplies) {
        std::string pattern = (fs::temp_directory_path() / "cellora-psu-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        for (const FakeSupply& supply : supplies) set(supply.name, supply.attributes);
    }
    // The error_code overload keeps the destructor from throwing if the folder is already gone.
    ~FakePowerSupplyDir() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // Copying is deleted so that no two objects own, and later remove, the same folder.
    FakePowerSupplyDir(const FakePowerSupplyDir&) = delete;
    FakePowerSupplyDir& operator=(const FakePowerSupplyDir&) = delete;

    // Only the named attributes are written; the others in the subfolder stay as they were. Tests
    // rely on this to change a single value, such as the status, between reads.
    void set(const std::string& supply, const Attributes& attributes) {
        const fs::path dir = root_ / supply;
        fs::create_directories(dir);
        for (const auto& [name, content] : attributes) {
            // Clearing first lets a file replace a directory left by READ_ERROR, and a directory
            // replace a file.
            fs::remove_all(dir / name);
            if (content == READ_ERROR) {
                fs::create_directory(dir / name);
            } else {
                // The trailing newline matches how sysfs prints its values, so the readers must
                // strip it.
                std::ofstream(dir / name) << content << '\n';
            }
        }
    }
    void remove(const std::string& supply) { fs::remove_all(root_ / supply); }
    const fs::path& path() const { return root_; }

private:
    fs::path root_;
};

// Keys in `extra` override those in `base`; `base` is taken by value, so the caller's map is left
// unchanged.
Attributes with(Attributes base, const Attributes& extra) {
    for (const auto& [k, v] : extra) base.insert_or_assign(k, v);
    return base;
}

// Names missing from `base` are ignored.
Attributes without(Attributes base, const std::vector<std::string>& names) {
    for (const std::string& name : names) base.erase(name);
    return base;
}

// The attributes every system battery shares; `extra` can override any of them, for example scope
// Device or present 0.
Attributes battery(const Attributes& extra) {
    return with({{"type", "Battery"}, {"present", "1"}, {"scope", "System"}}, extra);
}

// 30 of 45 Wh (design 50 Wh), 11.8 V, 9 W.
Attributes energy_battery(const std::string& status, const Attributes& extra = {}) {
    // Energy family in µWh and µV: 30000000 µWh is 30000 mWh, and 30000 / 9000 mW gives 3.333 h,
    // which is the 12000 s expected when discharging.
    return battery(with({{"status", status},
                         {"energy_now", "30000000"},
                         {"energy_full", "45000000"},
                         {"energy_full_design", "50000000"},
                         {"voltage_now", "11800000"},
                         {"power_now", "9000000"},
                         {"capacity", "67"}},
                        extra));
}

// 2.0 of 4.0 Ah (design 4.4 Ah), 12.0 V now, 1.5 A.
Attributes charge_battery(const std::string& status, const Attributes& extra = {}) {
    // Charge family in µAh: capacities become mWh only by multiplying by a voltage. 2.0 Ah × 12.0
    // V gives the 24000 mWh in the cases where voltage_now is the only voltage.
    return battery(with({{"status", status},
                         {"charge_now", "2000000"},
                         {"charge_full", "4000000"},
                         {"charge_full_design", "4400000"},
                         {"voltage_now", "12000000"},
                         {"current_now", "1500000"}},
                        extra));
}

// A mains supply named AC whose online file holds the given text.
FakeSupply ac(const std::string& online) {
    return {"AC", {{"type", "Mains"}, {"online", online}}};
}

// Percent as the readers should compute it: ratio(30000, 45000) is 66.67, not the 67 that the
// capacity file rounds to.
double ratio(std::int64_t remaining, std::int64_t full) {
    return static_cast<double>(remaining) * 100.0 / static_cast<double>(full);
}

// What SysfsSystemBatteryQuery should answer; a secsleft of -1 marks a case with no estimate.
struct ExpectedSystem {
    double percent;
    std::int64_t secsleft;
    bool power_plugged;
};

// One layout: `what` names it in SCOPED_TRACE, `detailed` is compared whole, and `system` field by
// field.
struct ScanCase {
    const char* what;
    std::vector<FakeSupply> supplies;
    DetailedReading detailed;
    ExpectedSystem system;
};

// Readings on battery of energy_battery() as it stands.
DetailedReading energy_reading(std::optional<std::int64_t> charge,
                               std::optional<std::int64_t> discharge, std::optional<bool> online,
                               std::optional<bool> charging) {
    // The members are in the order percent, remaining, full, design, voltage, charge rate,
    // discharge rate, online, charging; those after charging keep their defaults.
    return {ratio(30000, 45000), 30000, 45000, 50000, 11800, charge, discharge, online, charging};
}

const std::vector<ScanCase>& scan_cases() {
    // Worked numbers: with voltage_min_design 11.1 V, 2.0/4.0/4.4 Ah give 22200/44400/48840 mWh,
    // while the rate uses voltage_now, 1.5 A × 12 V = 18000 mW. Two batteries add up to 40000 of
    // 65000 mWh and 12000 mW, giving 12000 s, with the voltage and capacity taken from BAT0
    // although it is listed second. 300 W gives 30000/300000 h = 360 s. A current_now of 0.5 A ×
    // 11.8 V stands in for an unreadable power_now as 5900 mW.
    static const std::vector<ScanCase> cases = {
        {"energy family, discharging; time left from remaining and rate",
         {{"BAT0", energy_battery("Discharging")}, ac("0")},
         energy_reading(0, 9000, false, false),
         {67.0, 12000, false}},
        {"charge family at voltage_min_design; energy_full of 0 never mixes in energy_now",
         {{"BAT0", charge_battery("Charging", {{"voltage_min_design", "11100000"},
                                               {"voltage_max_design", "12600000"},
                                               {"energy_full", "0"},
                                               {"energy_now", "99000000"}})},
          ac("1")},
         {50.0, 22200, 44400, 48840, 12000, 18000, 0, true, true},
         {50.0, -1, true}},
        {"charge family at voltage_max_design when there is no minimum",
         {{"BAT0", charge_battery("Charging", {{"voltage_max_design", "12600000"}})}, ac("1")},
         {50.0, 25200, 50400, 55440, 12000, 18000, 0, true, true},
         {50.0, -1, true}},
        {"charge family at voltage_now when no design voltage is known",
         {{"BAT0", charge_battery("charging")}, ac("1")},
         {50.0, 24000, 48000, 52800, 12000, 18000, 0, true, true},
         {50.0, -1, true}},
        {"charge family without any voltage: capacities and rate unknown, never 0",
         {{"BAT0", battery({{"status", "Discharging"},
                            {"charge_now", "2000000"},
                            {"charge_full", "4000000"},
                            {"current_now", "1500000"},
                            {"capacity", "48"}})},
          ac("0")},
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt,
          false, false},
         {48.0, -1, false}},
        {"two batteries summed, voltage and capacity percent of the first by name",
         {{"BAT1", battery({{"status", "Discharging"},
                            {"energy_now", "10000000"},
                            {"energy_full", "20000000"},
                            {"energy_full_design", "24000000"},
                            {"voltage_now", "12400000"},
                            {"power_now", "3000000"},
                            {"capacity", "50"}})},
          {"BAT0", energy_battery("Discharging")},
          ac("0")},
         {ratio(40000, 65000), 40000, 65000, 74000, 11800, 0, 12000, false, false},
         {67.0, 12000, false}},
        {"the idle battery of a pair reports Unknown: the other's rates stand",
         {{"BAT0", energy_battery("Discharging")},
          {"BAT1", battery({{"status", "Unknown"},
                            {"energy_now", "20000000"},
                            {"energy_full", "20000000"},
                            {"energy_full_design", "24000000"},
                            {"power_now", "0"}})},
          ac("0")},
         {ratio(50000, 65000), 50000, 65000, 74000, 11800, 0, 9000, false, false},
         {67.0, 20000, false}},
        {"a mouse's battery (scope Device) is not the system's, whatever its name",
         {{"hidpp_battery_0", energy_battery("Discharging", {{"scope", "Device"}})},
          {"bq24735@5-0009", energy_battery("Full", {{"power_now", "0"}, {"capacity", "100"}})}},
         energy_reading(0, 0, true, false),
         {100.0, -1, true}},
        {"a battery slot with present=0 is skipped; missing scope and present are fine",
         {{"BAT0", energy_battery("Discharging", {{"present", "0"}, {"capacity", "5"}})},
          {"battery", without(energy_battery("Discharging"), {"present", "scope"})},
          ac("0")},
         energy_reading(0, 9000, false, false),
         {67.0, 12000, false}},
        {"a USB port without online is no charger; a Device-scope USB supply neither",
         {{"BAT0", energy_battery("Discharging")},
          {"usb-port", {{"type", "USB"}}},
          {"phone-usb", {{"type", "USB"}, {"scope", "Device"}, {"online", "1"}}}},
         energy_reading(0, 9000, false, false),
         {67.0, 12000, false}},
        {"a USB-C charger online counts as mains beside an offline AC",
         {{"BAT0", energy_battery("Charging")},
          ac("0"),
          {"ucsi-source-psy-USBC000:001", {{"type", "USB"}, {"online", "1"}}}},
         energy_reading(9000, 0, true, true),
         {67.0, -1, true}},
        {"no mains supply at all: status Full means plugged in, both rates 0",
         {{"BAT0", energy_battery("Full")}},
         energy_reading(0, 0, true, false),
         {67.0, -1, true}},
        {"no mains supply at all: Not charging also means plugged in",
         {{"BAT0", energy_battery("Not charging")}},
         energy_reading(0, 0, true, false),
         {67.0, -1, true}},
        {"reads that fail are null: energy_now errs, power_now errs (current x voltage used)",
         {{"BAT0", energy_battery("Discharging", {{"energy_now", READ_ERROR},
                                                  {"power_now", READ_ERROR},
                                                  {"current_now", "500000"}})},
          {"AC", {{"type", "Mains"}, {"online", READ_ERROR}}}},
         {std::nullopt, std::nullopt, 45000, 50000, 11800, 0, 5900, false, false},
         {67.0, -1, false}},
        {"a status that errs is unknown: rates and charging null, mains untold",
         {{"BAT0", energy_battery("", {{"status", READ_ERROR}})}},
         energy_reading(std::nullopt, std::nullopt, std::nullopt, std::nullopt),
         {67.0, -1, false}},
        {"-NaN and empty values are null, not 0; percent from the ratio without capacity",
         {{"BAT0", battery({{"status", "Discharging"},
                            {"energy_now", "27000000"},
                            {"energy_full", "45000000"},
                            {"energy_full_design", ""},
                            {"voltage_now", "-NaN"},
                            {"power_now", "-NaN"},
                            {"current_now", "800000"},
                            {"capacity", ""}})},
          ac("0")},
         {60.0, 27000, 45000, std::nullopt, std::nullopt, 0, std::nullopt, false, false},
         {60.0, -1, false}},
        {"exactly 300 W is believed",
         {{"BAT0", energy_battery("Discharging", {{"power_now", "300000000"}})}, ac("0")},
         energy_reading(0, 300000, false, false),
         {67.0, 360, false}},
        {"above 300 W the rate is null",
         {{"BAT0", energy_battery("Discharging", {{"power_now", "350000000"}})}, ac("0")},
         energy_reading(0, std::nullopt, false, false),
         {67.0, -1, false}},
        {"negative power_now counts by its size",
         {{"BAT0", energy_battery("Discharging", {{"power_now", "-9000000"}})}, ac("0")},
         energy_reading(0, 9000, false, false),
         {67.0, 12000, false}},
        {"status Charging with a negative current_now is discharging",
         {{"BAT0", charge_battery("Charging", {{"current_now", "-2000000"}})}},
         {50.0, 24000, 48000, 52800, 12000, 0, 24000, false, false},
         {50.0, 3600, false}},
        {"status Unknown: rates and charging null; AC still tells the mains",
         {{"BAT0", energy_battery("Unknown")}, ac("1")},
         energy_reading(std::nullopt, std::nullopt, true, std::nullopt),
         {67.0, -1, true}},
        {"time_to_empty_now wins over the computed estimate",
         {{"BAT0", energy_battery("Discharging", {{"time_to_empty_now", "5400"}})}, ac("0")},
         energy_reading(0, 9000, false, false),
         {67.0, 5400, false}},
        {"figures too large to add up or to convert are unknown, never wrapped",
         {{"BAT0", charge_battery("Discharging", {{"charge_now", "5000000000000000000"},
                                                  {"charge_full", "5000000000000000000"},
                                                  {"charge_full_design", "9223372036854775807"},
                                                  {"voltage_min_design", "1000000000"},
                                                  {"capacity", "50"}})},
          {"BAT1", charge_battery("Discharging", {{"charge_now", "5000000000000000000"},
                                                  {"charge_full", "5000000000000000000"},
                                                  {"voltage_min_design", "1000000000"},
                                                  {"current_now", "9223372036854775807"}})},
          ac("0")},
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 12000, 0, std::nullopt, false,
          false},
         {50.0, -1, false}},
        {"a drain of 10 mW or less gives no estimate",
         {{"BAT0", energy_battery("Discharging", {{"power_now", "10000"}})}, ac("0")},
         energy_reading(0, 10, false, false),
         {67.0, -1, false}},
    };
    // The static table is built once and shared by every run of the test below.
    return cases;
}

// Both readers read the same fresh folder for each case, so a case can never see files left by
// another.
TEST(SysfsBattery, ReadsEachLayoutAsTheKernelPresentsIt) {
    for (const ScanCase& c : scan_cases()) {
        SCOPED_TRACE(c.what);
        // The folder is removed at the end of each pass, before the next case builds its own.
        FakePowerSupplyDir dir(c.supplies);
        const auto detailed = SysfsDetailedSource(dir.path()).read();
        const auto system = SysfsSystemBatteryQuery(dir.path()).query();
        ASSERT_TRUE(detailed.has_value());
        ASSERT_TRUE(system.has_value());
        EXPECT_EQ(*detailed, c.detailed);
        EXPECT_DOUBLE_EQ(system->percent, c.system.percent);
        EXPECT_EQ(system->secsleft, c.system.secsleft);
        EXPECT_EQ(system->power_plugged, c.system.power_plugged);
    }
}

TEST(SysfsBattery, TheCycleCountIsTheMostWornBatterysAndFirmwareMarkersAreNull) {
    struct Case {
        const char* what;
        // Each string becomes one battery's cycle_count, on BAT0, BAT1 and so on in order.
        std::vector<std::string> counts; // one battery each; "" leaves the attribute out
        std::optional<std::int64_t> expected;
    };
    // 0, -1 and 65535 count as unknown rather than as real counts; with several batteries the
    // largest known count wins, so 65535, 57 and 0 give 57.
    const Case cases[] = {
        {"one battery", {"312"}, 312},
        {"none reported", {""}, std::nullopt},
        {"0 is unknown", {"0"}, std::nullopt},
        {"65535 is uncalibrated", {"65535"}, std::nullopt},
        {"-1 is uncalibrated", {"-1"}, std::nullopt},
        {"a read error", {READ_ERROR}, std::nullopt},
        {"several: the largest, not the sum", {"120", "480", "300"}, 480},
        {"several: markers left out", {"65535", "57", "0"}, 57},
        {"several, none known", {"-1", ""}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FakeSupply> supplies;
        for (std::size_t i = 0; i < c.counts.size(); ++i) {
            Attributes extra;
            // An empty string leaves out the attribute, which is not the same as an empty file.
            if (!c.counts[i].empty()) extra["cycle_count"] = c.counts[i];
            supplies.push_back({"BAT" + std::to_string(i), energy_battery("Discharging", extra)});
        }
        FakePowerSupplyDir dir(supplies);
        const auto detailed = SysfsDetailedSource(dir.path()).read();
        ASSERT_TRUE(detailed.has_value());
        EXPECT_EQ(detailed->cycle_count, c.expected);
    }
}

TEST(SysfsBattery, TheNameIsTheFirstBatterysMakerAndModel) {
    struct Case {
        const char* what;
        std::vector<Attributes> batteries; // BAT0, BAT1, ...
        std::optional<std::string> expected;
    };
    // Maker and model are trimmed of spaces and tabs and joined with one space; a blank or
    // unreadable part is dropped. Only BAT0 is consulted, even when BAT1 has a name.
    const Case cases[] = {
        {"both", {{{"manufacturer", "  SMP "}, {"model_name", "5B10W13975\t"}}}, "SMP 5B10W13975"},
        {"maker only", {{{"manufacturer", "LGC"}}}, "LGC"},
        {"model only", {{{"manufacturer", " "}, {"model_name", "DELL 7FHHV"}}}, "DELL 7FHHV"},
        {"neither", {{}}, std::nullopt},
        {"blank or unreadable", {{{"manufacturer", ""}, {"model_name", READ_ERROR}}}, std::nullopt},
        {"several: the first's",
         {{{"manufacturer", "Sunwoda"}}, {{"manufacturer", "SMP"}, {"model_name", "45N1"}}},
         "Sunwoda"},
        {"several: the first's even when it has none",
         {{}, {{"manufacturer", "SMP"}}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FakeSupply> supplies;
        for (std::size_t i = 0; i < c.batteries.size(); ++i)
            supplies.push_back(
                {"BAT" + std::to_string(i), energy_battery("Discharging", c.batteries[i])});
        FakePowerSupplyDir dir(supplies);
        const auto detailed = SysfsDetailedSource(dir.path()).read();
        ASSERT_TRUE(detailed.has_value());
        EXPECT_EQ(detailed->battery_name, c.expected);
    }
}

TEST(SysfsBattery, AnswersNothingWithoutASystemBattery) {
    // Each layout lacks a present battery of System scope, or has one whose type cannot be read,
    // so both readers answer nullopt rather than a zero reading.
    const std::vector<std::pair<const char*, std::vector<FakeSupply>>> cases = {
        {"empty folder", {}},
        {"mains only", {ac("1")}},
        {"only a mouse",
         {{"hidpp_battery_0", energy_battery("Discharging", {{"scope", "Device"}})}}},
        {"an empty slot", {{"BAT0", energy_battery("Discharging", {{"present", "0"}})}, ac("1")}},
        {"a type that cannot be read",
         {{"BAT0", energy_battery("Discharging", {{"type", READ_ERROR}})}}},
    };
    for (const auto& [what, supplies] : cases) {
        SCOPED_TRACE(what);
        FakePowerSupplyDir dir(supplies);
        EXPECT_EQ(SysfsSystemBatteryQuery(dir.path()).query(), std::nullopt);
        EXPECT_EQ(SysfsDetailedSource(dir.path()).read(), std::nullopt);
    }
    // A folder that does not exist gives no scan at all instead of an error.
    EXPECT_EQ(scan_power_supply("/nonexistent/cellora/power_supply"), std::nullopt);
}

TEST(SysfsBattery, ACapacityThatCannotBeReadIsAFailedReadingNotZero) {
    // Each set of attributes leaves neither a capacity file nor a readable pair to compute a ratio
    // from, so no percent can be had.
    const std::vector<std::pair<const char*, Attributes>> cases = {
        {"capacity and energy_now unreadable",
         energy_battery("Discharging", {{"capacity", READ_ERROR}, {"energy_now", READ_ERROR}})},
        {"no capacity, energy_full unreadable",
         without(energy_battery("Discharging", {{"energy_full", READ_ERROR}}), {"capacity"})},
        {"no capacity, charge files unreadable",
         charge_battery("Discharging", {{"charge_now", READ_ERROR}, {"charge_full", READ_ERROR}})},
    };
    for (const auto& [what, attributes] : cases) {
        SCOPED_TRACE(what);
        FakePowerSupplyDir dir({{"BAT0", energy_battery("Discharging")}, ac("0")});
        // The reader is built once and reused across the break and the repair, which shows that a
        // failure leaves it nothing stale.
        cellora::BatteryReader reader(std::make_unique<SysfsSystemBatteryQuery>(dir.path()),
                                      std::make_unique<SysfsDetailedSource>(dir.path()));
        EXPECT_DOUBLE_EQ(reader.get_battery_status().percent, ratio(30000, 45000));

        // Removing the folder first matters: set alone would keep the old capacity file, and the
        // case would still read 67.
        dir.remove("BAT0");
        dir.set("BAT0", attributes);
        EXPECT_EQ(SysfsSystemBatteryQuery(dir.path()).query(), std::nullopt);
        // A reading with no percent is an error, never 0%.
        EXPECT_THROW(reader.get_battery_status(), cellora::BatteryError);
        // What can still be read is still described.
        const auto detailed = SysfsDetailedSource(dir.path()).read();
        ASSERT_TRUE(detailed.has_value());
        EXPECT_EQ(detailed->percent, std::nullopt);
        // The status still reads Discharging and AC still reads 0, so the plugged-in state stays
        // known.
        EXPECT_EQ(detailed->power_online, false);

        // Back for the next reading once the files answer again.
        dir.set("BAT0", energy_battery("Discharging"));
        // The same reader recovers once readable files are back, with no reset in between.
        EXPECT_DOUBLE_EQ(reader.get_battery_status().percent, ratio(30000, 45000));
    }
}

// A fifo has no writer, so a plain blocking open would wait for ever; the test passing shows the
// read gives up on that one file.
TEST(SysfsBattery, AFifoInPlaceOfAnAttributeNeitherHangsNorReadsAsZero) {
    FakePowerSupplyDir dir({{"BAT0", energy_battery("Discharging")}, ac("0")});
    const fs::path fifo = dir.path() / "BAT0" / "power_now";
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto reading = SysfsDetailedSource(dir.path()).read();
    ASSERT_TRUE(reading.has_value());
    // Only the rate drawn from the fifo is lost; the other attributes of the same battery are
    // still read.
    EXPECT_EQ(reading->discharge_rate_mw, std::nullopt);
    EXPECT_EQ(reading->remaining_capacity_mwh, 30000);
}

// Both readers look at the folder again on every call: each change below shows up in the next
// reading with no new object.
TEST(SysfsBattery, RescansOnEveryReadAsSuppliesComeAndGo) {
    FakePowerSupplyDir dir({{"BAT0", energy_battery("Discharging")}, ac("0")});
    SysfsSystemBatteryQuery system(dir.path());
    SysfsDetailedSource detailed(dir.path());
    EXPECT_FALSE(system.query()->power_plugged);

    dir.set("AC", {{"online", "1"}});
    // Only the status is rewritten; the other attributes of energy_battery remain, so the 9000 mW
    // of power_now becomes the charge rate.
    dir.set("BAT0", {{"status", "Charging"}});
    EXPECT_TRUE(system.query()->power_plugged);
    EXPECT_EQ(detailed.read()->charge_rate_mw, 9000);

    dir.set("BAT1", energy_battery("Charging"));
    // A second energy_battery doubles the remaining capacity, 30000 + 30000 = 60000 mWh.
    EXPECT_EQ(detailed.read()->remaining_capacity_mwh, 60000);

    dir.remove("BAT0");
    dir.remove("BAT1");
    EXPECT_EQ(system.query(), std::nullopt);
    EXPECT_EQ(detailed.read(), std::nullopt);
}

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnv {
public:
    // A null `value` unsets the variable for the scope; the previous value, if any, is kept to
    // restore it.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name passed in must outlive the object; the string literals
    // used here do.
    const char* name_;
    std::optional<std::string> old_;
};

// CELLORA_BATTERY is unset and CELLORA_POWER_SUPPLY points at the fake folder, so the reader is
// built over sysfs rather than a simulated battery.
TEST(SysfsBattery, TheMachinesReaderMergesSysfsIntoThePowerStatus) {
    FakePowerSupplyDir dir({{"BAT0", energy_battery("Charging", {{"capacity", "70"},
                                                                 {"manufacturer", "SMP"},
                                                                 {"model_name", "L19M3PF1"}})},
                            ac("1")});
    const ScopedEnv battery("CELLORA_BATTERY", nullptr);
    const ScopedEnv folder("CELLORA_POWER_SUPPLY", dir.path().c_str());
    // No WMI connector is made here, so no WMI source takes part in the reader.
    EXPECT_EQ(cellora::platform::create_wmi_connector(), nullptr);

    bool simulated = true;
    const auto reader = cellora::create_battery_reader(&simulated);
    // create_battery_reader reports through the pointer whether the battery it read is simulated.
    EXPECT_FALSE(simulated);
    const cellora::PowerStatus status = reader->get_battery_status();
    // The detailed ratio wins over the kernel's rounded capacity.
    EXPECT_DOUBLE_EQ(status.percent, ratio(30000, 45000));
    EXPECT_TRUE(status.power_plugged);
    // No time is left to estimate while charging, so secsleft is -1.
    EXPECT_EQ(status.secsleft, -1);
    EXPECT_EQ(status.charging(), true);
    EXPECT_EQ(status.charge_rate_mw(), 9000);
    EXPECT_EQ(status.discharge_rate_mw(), 0);
    EXPECT_EQ(status.full_charged_capacity_mwh(), 45000);
    EXPECT_EQ(status.designed_capacity_mwh(), 50000);
    EXPECT_EQ(status.voltage_mv(), 11800);
    EXPECT_EQ(status.battery_name(), "SMP L19M3PF1");

    // Unplugged with the capacities unreadable: the system values carry it.
    dir.set("AC", {{"online", "0"}});
    // set rewrites only these two files: capacity 70 and power_now 9000 mW stay from before.
    dir.set("BAT0", {{"status", "Discharging"}, {"energy_full", READ_ERROR}});
    const cellora::PowerStatus unplugged = reader->get_battery_status();
    // With energy_full unreadable no ratio exists, so the kernel's capacity of 70 fills the
    // percent.
    EXPECT_DOUBLE_EQ(unplugged.percent, 70.0);
    EXPECT_FALSE(unplugged.power_plugged);
    EXPECT_EQ(unplugged.remaining_capacity_mwh(), std::nullopt);
    EXPECT_EQ(unplugged.discharge_rate_mw(), 9000);
}

TEST(SysfsBattery, TheMachinesReaderReportsADesktopAsHavingNoBattery) {
    // Mains only: the folder has no battery, as on a desktop.
    FakePowerSupplyDir dir({ac("1")});
    const ScopedEnv battery("CELLORA_BATTERY", nullptr);
    const ScopedEnv folder("CELLORA_POWER_SUPPLY", dir.path().c_str());
    const auto reader = cellora::create_battery_reader();
    try {
        reader->get_battery_status();
        FAIL() << "a desktop has no battery";
    } catch (const cellora::BatteryError& e) {
        // The refusal carries the shared NO_BATTERY_MESSAGE text, which lets callers tell a
        // missing battery apart from other failed reads.
        EXPECT_STREQ(e.what(), cellora::NO_BATTERY_MESSAGE);
    }
}

} // namespace
