/*
 * Builds a PowerStatus from a required system battery query and an optional detailed reading.
 * Reading the root\wmi battery classes involves two steps: the instance-lookup helpers turn
 * property maps into readings, summing several batteries by InstanceName, and WmiBatterySource
 * queries the classes over one lazily made connection and caches the cycle count for a minute.
 * BatteryReader runs the system query first, then the detailed source, and hands both to
 * merge_battery_status.
 */
#include "core/battery_status.h"

#include <string_view>

namespace cellora {

using platform::DetailedReading;
using platform::WmiInstance;
using platform::WmiValue;

namespace {

// Yields nullopt for a null instance, a missing key, or a value held as some other variant type;
// no conversion between types is attempted.
std::optional<std::int64_t> int_property(const WmiInstance* instance, std::string_view name) {
    if (!instance) return std::nullopt;
    const auto it = instance->find(name);
    if (it == instance->end()) return std::nullopt;
    if (const auto* v = std::get_if<std::int64_t>(&it->second)) return *v;
    return std::nullopt;
}

std::optional<bool> bool_property(const WmiInstance* instance, std::string_view name) {
    if (!instance) return std::nullopt;
    const auto it = instance->find(name);
    if (it == instance->end()) return std::nullopt;
    if (const auto* v = std::get_if<bool>(&it->second)) return *v;
    return std::nullopt;
}

// The view points into the instance's own string, so it is valid only while that instance is alive
// and unchanged.
std::string_view string_property(const WmiInstance* instance, std::string_view name) {
    if (!instance) return {};
    const auto it = instance->find(name);
    if (it == instance->end()) return {};
    if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
    return {};
}

// The battery driver's "unknown" markers, which WMI passes through as numbers.
constexpr std::int64_t UNKNOWN_CAPACITY = 0xFFFFFFFF; // also the voltage's
constexpr std::int64_t UNKNOWN_RATE = 0x80000000;

// A null input compares unequal to `unknown`, so it passes through as null.
std::optional<std::int64_t> known(std::optional<std::int64_t> value, std::int64_t unknown) {
    return value == unknown ? std::nullopt : value;
}

std::optional<std::int64_t> capacity_property(const WmiInstance* instance, std::string_view name) {
    return known(int_property(instance, name), UNKNOWN_CAPACITY);
}

std::optional<std::int64_t> rate_property(const WmiInstance* instance, std::string_view name) {
    return known(int_property(instance, name), UNKNOWN_RATE);
}

// Null when the key is missing or not held as a string.
const std::string* instance_name(const WmiInstance& instance) {
    const auto it = instance.find("InstanceName");
    return it == instance.end() ? nullptr : std::get_if<std::string>(&it->second);
}

// The instance of `list` that describes the same battery as `status`.
const WmiInstance* partner(const std::vector<WmiInstance>& list, const WmiInstance& status) {
    const std::string* name = instance_name(status);
    if (!name) return nullptr;
    for (const WmiInstance& candidate : list) {
        const std::string* other = instance_name(candidate);
        if (other && *other == *name) return &candidate;
    }
    return nullptr;
}

// A total over the batteries is only known when every battery reports its part.
struct Total {
    // Starts at zero, not null. Once any part is null the value stays null, because later adds
    // also take the reset branch. For example, parts of 30000, null and 20000 give null, not
    // 50000.
    std::optional<std::int64_t> value = 0;
    void add(std::optional<std::int64_t> part) {
        if (value && part)
            *value += *part;
        else
            value.reset();
    }
};

} // namespace

PowerStatus merge_battery_status(const std::optional<platform::SystemBatteryInfo>& system,
                                 const std::optional<DetailedReading>& detailed) {
    // Redundant with BatteryReader's check, so direct callers also get the error.
    if (!system) throw BatteryError(NO_BATTERY_MESSAGE);
    PowerStatus status;
    status.percent = system->percent;
    status.secsleft = system->secsleft;
    status.power_plugged = system->power_plugged;
    // The detailed percent and online flag override the system ones only when present. The time
    // left always comes from the system.
    if (detailed) {
        if (detailed->percent) status.percent = *detailed->percent;
        if (detailed->power_online) status.power_plugged = *detailed->power_online;
        // Filled whenever a detailed reading exists, even if every field in it is null.
        status.detail = DetailedStatus{detailed->charging,
                                       detailed->charge_rate_mw,
                                       detailed->discharge_rate_mw,
                                       detailed->remaining_capacity_mwh,
                                       detailed->full_charged_capacity_mwh,
                                       detailed->designed_capacity_mwh,
                                       detailed->voltage_mv,
                                       detailed->cycle_count,
                                       detailed->battery_name};
    }
    return status;
}

DetailedReading wmi_reading_from_instances(const std::vector<WmiInstance>& status,
                                           const std::vector<WmiInstance>& static_data,
                                           const std::vector<WmiInstance>& full_charged) {
    DetailedReading r;
    // No status instance yields a reading with every field null.
    if (status.empty()) return r;
    const WmiInstance& first = status.front();
    // The voltage shares the capacity's unknown marker.
    r.voltage_mv = capacity_property(&first, "Voltage");
    r.power_online = bool_property(&first, "PowerOnline");
    r.charging = bool_property(&first, "Charging");

    // The static data is asked for on every reading anyway (the design
    // capacity), so the name costs no query of its own.
    const WmiInstance* first_static = status.size() == 1
                                          ? (static_data.empty() ? nullptr : &static_data.front())
                                          : partner(static_data, first);
    r.battery_name = platform::battery_name_from(string_property(first_static, "ManufactureName"),
                                                 string_property(first_static, "DeviceName"));

    // With one battery, names are not compared, so a mismatched or missing InstanceName still
    // pairs the sole instances.
    if (status.size() == 1) {
        // One battery: the first instance of each class, whatever its name.
        const WmiInstance* st = first_static;
        const WmiInstance* fc = full_charged.empty() ? nullptr : &full_charged.front();
        r.remaining_capacity_mwh = capacity_property(&first, "RemainingCapacity");
        r.charge_rate_mw = rate_property(&first, "ChargeRate");
        r.discharge_rate_mw = rate_property(&first, "DischargeRate");
        r.designed_capacity_mwh = capacity_property(st, "DesignedCapacity");
        r.full_charged_capacity_mwh = capacity_property(fc, "FullChargedCapacity");
    } else {
        Total remaining, charge, discharge, designed, full;
        for (const WmiInstance& battery : status) {
            remaining.add(capacity_property(&battery, "RemainingCapacity"));
            charge.add(rate_property(&battery, "ChargeRate"));
            discharge.add(rate_property(&battery, "DischargeRate"));
            // A battery with no partner reads as null, which makes the whole total null.
            designed.add(capacity_property(partner(static_data, battery), "DesignedCapacity"));
            full.add(capacity_property(partner(full_charged, battery), "FullChargedCapacity"));
        }
        r.remaining_capacity_mwh = remaining.value;
        r.charge_rate_mw = charge.value;
        r.discharge_rate_mw = discharge.value;
        r.designed_capacity_mwh = designed.value;
        r.full_charged_capacity_mwh = full.value;
    }
    // The percent is derived only when both capacities are known and the full one is nonzero. For
    // example, 30000 mWh remaining of 50000 gives 60.0.
    if (r.remaining_capacity_mwh && r.full_charged_capacity_mwh &&
        *r.full_charged_capacity_mwh != 0)
        r.percent = static_cast<double>(*r.remaining_capacity_mwh) * 100.0 /
                    static_cast<double>(*r.full_charged_capacity_mwh);
    return r;
}

std::optional<std::int64_t>
wmi_cycle_count_from_instances(const std::vector<WmiInstance>& cycle_counts) {
    // Begins null, so an empty list yields null. Each instance's count goes through the platform
    // helper.
    std::optional<std::int64_t> count;
    for (const WmiInstance& battery : cycle_counts)
        platform::take_larger_cycle_count(count, int_property(&battery, "CycleCount"));
    return count;
}

WmiBatterySource::WmiBatterySource(std::unique_ptr<platform::WmiConnector> connector, SteadyNow now)
    : connector_(std::move(connector)), now_(std::move(now)) {
    // An empty clock function falls back to the steady clock.
    if (!now_) now_ = [] { return std::chrono::steady_clock::now(); };
}

std::optional<DetailedReading> WmiBatterySource::read() {
    // The connection is stored only after connect returns, so a throwing attempt leaves it null
    // and the next read connects again.
    if (!connection_) connection_ = connector_->connect("root\\wmi");
    const auto status = connection_->enumerate("BatteryStatus");
    // Returning here skips the other three queries, including the cycle-count one.
    if (status.empty()) return std::nullopt;
    const auto static_data = connection_->enumerate("BatteryStaticData");
    const auto full_charged = connection_->enumerate("BatteryFullChargedCapacity");
    DetailedReading reading = wmi_reading_from_instances(status, static_data, full_charged);
    // Must run after the connection is set, because cycle_count() uses connection_ without
    // checking it.
    reading.cycle_count = cycle_count();
    return reading;
}

std::optional<std::int64_t> WmiBatterySource::cycle_count() {
    // The count moves once in days; a query a second would be pure cost.
    constexpr auto EVERY = std::chrono::minutes(1);
    const auto now = now_();
    // The cached value is reused while less than a minute has passed. Asked at 0 s, a call at 30 s
    // returns the cache, and one at 60 s queries again.
    if (cycle_count_asked_ && now - *cycle_count_asked_ < EVERY) return cycle_count_;
    // Stamped before the query, so a failed query also waits a full minute before it is retried.
    cycle_count_asked_ = now;
    try {
        cycle_count_ = wmi_cycle_count_from_instances(connection_->enumerate("BatteryCycleCount"));
    } catch (const std::exception&) {
        // A failure clears any earlier count instead of keeping it, and it does not propagate out
        // of read().
        cycle_count_.reset();
    }
    return cycle_count_;
}

BatteryReader::BatteryReader(std::unique_ptr<platform::SystemBatteryQuery> system,
                             std::unique_ptr<platform::DetailedBatterySource> detailed)
    : system_(std::move(system)), detailed_(std::move(detailed)) {}

PowerStatus BatteryReader::get_battery_status() {
    std::optional<platform::SystemBatteryInfo> system;
    try {
        system = system_->query();
    } catch (const std::exception& e) {
        // Rewraps any standard exception as BatteryError, keeping its message.
        throw BatteryError(e.what());
    }
    if (!system) throw BatteryError(NO_BATTERY_MESSAGE);
    std::optional<DetailedReading> detailed;
    if (detailed_) {
        try {
            detailed = detailed_->read();
        } catch (...) {
            // Any failure of the detailed source leaves the three system values.
        }
    }
    // The system value is known to be present here, so the merge's own no-battery throw cannot
    // fire.
    return merge_battery_status(system, detailed);
}

} // namespace cellora
