#pragma once
// The two battery sources every back end provides: the quick system query
// (percent, seconds left, mains) and the detailed reading (capacities, rates,
// voltage, mains and charging flags).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cellora::platform {

struct SystemBatteryInfo {
    double percent = 0.0;       // 0..100
    std::int64_t secsleft = -1; // positive only when the system has an estimate
    bool power_plugged = false;
};

class SystemBatteryQuery {
public:
    virtual ~SystemBatteryQuery() = default;
    // Nothing when the machine has no battery. Throws on a failure of the call itself.
    virtual std::optional<SystemBatteryInfo> query() = 0;
};

// The detailed reading; every field may be unknown. On Windows it is what
// root\wmi says, on Linux what the power_supply class says.
struct DetailedReading {
    std::optional<double> percent;
    std::optional<std::int64_t> remaining_capacity_mwh;
    std::optional<std::int64_t> full_charged_capacity_mwh;
    std::optional<std::int64_t> designed_capacity_mwh;
    std::optional<std::int64_t> voltage_mv;
    std::optional<std::int64_t> charge_rate_mw;
    std::optional<std::int64_t> discharge_rate_mw;
    std::optional<bool> power_online;
    std::optional<bool> charging;
    // Full cycles the battery has been through, as its gauge counts them.
    std::optional<std::int64_t> cycle_count = std::nullopt;
    // The maker and the model as the battery names them ("maker model", or
    // whichever of the two it tells).
    std::optional<std::string> battery_name = std::nullopt;

    bool operator==(const DetailedReading&) const = default;
};

// "maker model" from the two texts a battery may give, each trimmed; nothing
// when both are missing or blank.
inline std::optional<std::string> battery_name_from(std::string_view maker,
                                                    std::string_view model) {
    const auto trim = [](std::string_view text) {
        constexpr std::string_view BLANK = " \t\r\n\v\f";
        const auto first = text.find_first_not_of(BLANK);
        if (first == std::string_view::npos) return std::string_view{};
        return text.substr(first, text.find_last_not_of(BLANK) - first + 1);
    };
    maker = trim(maker);
    model = trim(model);
    if (maker.empty() && model.empty()) return std::nullopt;
    std::string name(maker);
    if (!name.empty() && !model.empty()) name += ' ';
    name += model;
    return name;
}

// A gauge's cycle count, or nothing for the figures firmware puts where it
// has none: 0 for unknown, 65535 or -1 (0xFFFFFFFF unsigned) for a gauge not
// yet calibrated. No battery lives through 65535 cycles.
inline std::optional<std::int64_t> known_cycle_count(std::optional<std::int64_t> count) {
    if (count && *count > 0 && *count < 65535) return count;
    return std::nullopt;
}

// Several batteries: the most worn one's count, since a sum of counts is no
// cycle count. Unknown counts are left out.
inline void take_larger_cycle_count(std::optional<std::int64_t>& total,
                                    std::optional<std::int64_t> count) {
    count = known_cycle_count(count);
    if (count && (!total || *count > *total)) total = count;
}

class DetailedBatterySource {
public:
    virtual ~DetailedBatterySource() = default;
    // Nothing when there is no battery to describe; throws (std::exception)
    // when the source itself fails.
    virtual std::optional<DetailedReading> read() = 0;
};

} // namespace cellora::platform
