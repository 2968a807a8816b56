#pragma once
// One battery reading and the reader that merges the system query with the
// detailed (WMI or sysfs) reading.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/battery_source.h"
#include "platform/wmi.h"

namespace cellora {

inline constexpr const char* NO_BATTERY_MESSAGE = "无法获取电池信息，可能是台式机或系统不支持。";

class BatteryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The seven keys that are present together when the detailed reading answered;
// each may still be null. The cycle count rides along for the health log
// and the battery's name for the report only: the log's rows and the
// information cards leave both out.
struct DetailedStatus {
    std::optional<bool> charging;
    std::optional<std::int64_t> charge_rate_mw;
    std::optional<std::int64_t> discharge_rate_mw;
    std::optional<std::int64_t> remaining_capacity_mwh;
    std::optional<std::int64_t> full_charged_capacity_mwh;
    std::optional<std::int64_t> designed_capacity_mwh;
    std::optional<std::int64_t> voltage_mv;
    std::optional<std::int64_t> cycle_count = std::nullopt;
    std::optional<std::string> battery_name = std::nullopt;
    bool operator==(const DetailedStatus&) const = default;
};

struct PowerStatus {
    double percent = 0.0;
    std::int64_t secsleft = 0;
    bool power_plugged = false;
    std::optional<DetailedStatus> detail; // absent when WMI (sysfs) gave nothing

    bool operator==(const PowerStatus&) const = default;

    // Key lookups where a missing key reads as null.
    std::optional<bool> charging() const { return detail ? detail->charging : std::nullopt; }
    std::optional<std::int64_t> charge_rate_mw() const {
        return detail ? detail->charge_rate_mw : std::nullopt;
    }
    std::optional<std::int64_t> discharge_rate_mw() const {
        return detail ? detail->discharge_rate_mw : std::nullopt;
    }
    std::optional<std::int64_t> remaining_capacity_mwh() const {
        return detail ? detail->remaining_capacity_mwh : std::nullopt;
    }
    std::optional<std::int64_t> full_charged_capacity_mwh() const {
        return detail ? detail->full_charged_capacity_mwh : std::nullopt;
    }
    std::optional<std::int64_t> designed_capacity_mwh() const {
        return detail ? detail->designed_capacity_mwh : std::nullopt;
    }
    std::optional<std::int64_t> voltage_mv() const {
        return detail ? detail->voltage_mv : std::nullopt;
    }
    std::optional<std::int64_t> cycle_count() const {
        return detail ? detail->cycle_count : std::nullopt;
    }
    std::optional<std::string> battery_name() const {
        return detail ? detail->battery_name : std::nullopt;
    }
};

// Merges one system reading with one detailed reading. Throws BatteryError
// with NO_BATTERY_MESSAGE when the system reports no battery.
PowerStatus merge_battery_status(const std::optional<platform::SystemBatteryInfo>& system,
                                 const std::optional<platform::DetailedReading>& detailed);

// The cycle count of the BatteryCycleCount instances: the most worn
// battery's, firmware's markers for none (0, 65535, -1) left out.
std::optional<std::int64_t>
wmi_cycle_count_from_instances(const std::vector<platform::WmiInstance>& cycle_counts);

// The WMI reading of root\wmi: one cached connection, made at the first
// reading that needs it and kept for the life of the process; a failed
// attempt caches nothing, so the next reading tries again.
class WmiBatterySource final : public platform::DetailedBatterySource {
public:
    using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;
    // The cycle count is asked for once a minute at most, on `now`'s clock
    // (the steady clock when unset).
    explicit WmiBatterySource(std::unique_ptr<platform::WmiConnector> connector,
                              SteadyNow now = {});
    // query_battery_wmi: nothing without a BatteryStatus instance; throws when
    // the connection or a query fails. A failed cycle-count query only
    // leaves the count null: many machines lack the class.
    std::optional<platform::DetailedReading> read() override;

private:
    std::optional<std::int64_t> cycle_count();

    std::unique_ptr<platform::WmiConnector> connector_;
    std::unique_ptr<platform::WmiConnection> connection_;
    SteadyNow now_;
    std::optional<std::chrono::steady_clock::time_point> cycle_count_asked_;
    std::optional<std::int64_t> cycle_count_;
};

// The WMI property values of the three classes turned into a reading. Several
// batteries are summed (capacities and rates, paired by InstanceName); the
// voltage and the flags come from the first, and so does the name
// (BatteryStaticData's ManufactureName and DeviceName).
platform::DetailedReading
wmi_reading_from_instances(const std::vector<platform::WmiInstance>& status,
                           const std::vector<platform::WmiInstance>& static_data,
                           const std::vector<platform::WmiInstance>& full_charged);

// The process's battery: the system query and the detailed source, chosen at
// start (CELLORA_BATTERY=sim picks the simulated laptop).
class BatteryReader {
public:
    BatteryReader(std::unique_ptr<platform::SystemBatteryQuery> system,
                  std::unique_ptr<platform::DetailedBatterySource> detailed);
    // get_battery_status: throws BatteryError when the system has no battery
    // or its query fails; a failure of the detailed source is absorbed.
    PowerStatus get_battery_status();

private:
    std::unique_ptr<platform::SystemBatteryQuery> system_;
    std::unique_ptr<platform::DetailedBatterySource> detailed_;
};

// The reader for this machine, chosen from the environment. `simulated` tells
// whether the simulated battery was chosen.
std::unique_ptr<BatteryReader> create_battery_reader(bool* simulated = nullptr);

} // namespace cellora
