#include "platform/linux/sysfs_battery.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/native_battery.h"
#include "platform/wmi.h"

namespace cellora::platform {

namespace {

namespace fs = std::filesystem;

constexpr const char* DEFAULT_POWER_SUPPLY_DIR = "/sys/class/power_supply";
// A laptop battery never delivers this much; such a figure is a unit or
// sign mix-up in the driver, and showing it would wreck the forecast.
constexpr double MAX_PLAUSIBLE_RATE_MW = 300000.0;
// Below this the computed time left explodes into nonsense.
constexpr std::int64_t MIN_RATE_FOR_ESTIMATE_MW = 10;

// The attribute's text without the trailing newline, or nothing when the file
// is missing or the kernel answers the read with an error (drivers return
// EIO, ENODEV or ENODATA for values they cannot tell right now).
std::optional<std::string> read_attribute(const fs::path& file) {
    // O_NONBLOCK: a FIFO or another odd node must never hang the UI thread.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[512];
    bool failed = false;
    while (text.size() < 65536) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            failed = true;
            break;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (failed) return std::nullopt;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

std::optional<std::int64_t> parse_integer(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

class Supply {
public:
    explicit Supply(fs::path dir) : dir_(std::move(dir)) {}
    std::optional<std::string> text(const char* name) const { return read_attribute(dir_ / name); }
    std::optional<std::int64_t> integer(const char* name) const {
        const auto t = text(name);
        return t ? parse_integer(*t) : std::nullopt;
    }
    // A device's own battery or charger (mouse, headset, phone over USB) says
    // scope Device; only the rest powers the machine.
    bool powers_system() const {
        const auto scope = text("scope");
        return !(scope && equals_ignoring_case(*scope, "Device"));
    }
    bool is_system_battery() const {
        const auto type = text("type");
        if (!type || *type != "Battery" || !powers_system()) return false;
        const auto present = integer("present");
        return !(present && *present == 0);
    }
    // A USB supply may be a charger (USB-C PD) or a bare data port; only
    // its `online` tells, and mains_online() asks only supplies that have one.
    bool is_mains() const {
        const auto type = text("type");
        if (!type || !powers_system()) return false;
        return *type == "Mains" || *type == "USB";
    }

private:
    fs::path dir_;
};

enum class ChargeState { Charging, Discharging, Idle, Unknown };

struct BatteryPart {
    std::optional<std::int64_t> remaining_mwh;
    std::optional<std::int64_t> full_mwh;
    std::optional<std::int64_t> design_mwh;
    std::optional<std::int64_t> voltage_mv;
    std::optional<std::int64_t> capacity_percent;
    std::optional<std::int64_t> time_to_empty_s;
    std::optional<std::int64_t> charge_rate_mw;
    std::optional<std::int64_t> discharge_rate_mw;
    std::optional<std::int64_t> cycle_count;
    std::optional<std::string> name;
    ChargeState state = ChargeState::Unknown;
};

// A driver that answers absurd figures (INT64_MAX from a broken gauge) gets
// them treated as unreadable rather than wrapped into garbage.
std::optional<std::int64_t> rounded(double value) {
    constexpr double LIMIT = 9.2e18; // just inside the range of int64
    if (!(std::fabs(value) < LIMIT)) return std::nullopt;
    return std::llround(value);
}

std::optional<std::int64_t> scaled(std::optional<std::int64_t> value, double factor) {
    if (!value) return std::nullopt;
    return rounded(static_cast<double>(*value) * factor);
}

std::optional<std::int64_t> positive(std::optional<std::int64_t> value) {
    if (value && *value > 0) return value;
    return std::nullopt;
}

ChargeState state_from_status(const std::optional<std::string>& status) {
    if (!status) return ChargeState::Unknown;
    if (equals_ignoring_case(*status, "Charging")) return ChargeState::Charging;
    if (equals_ignoring_case(*status, "Discharging")) return ChargeState::Discharging;
    if (equals_ignoring_case(*status, "Full") || equals_ignoring_case(*status, "Not charging"))
        return ChargeState::Idle;
    return ChargeState::Unknown;
}

BatteryPart read_battery(const Supply& battery) {
    BatteryPart part;
    const auto voltage_now_uv = battery.integer("voltage_now");
    part.voltage_mv = scaled(voltage_now_uv, 1e-3);
    part.capacity_percent = battery.integer("capacity");
    part.time_to_empty_s = battery.integer("time_to_empty_now");
    part.cycle_count = battery.integer("cycle_count");
    part.name = battery_name_from(battery.text("manufacturer").value_or(""),
                                  battery.text("model_name").value_or(""));

    // One family for all three capacities: a driver that offers both may
    // keep them on different bases, and a mix would give a wrong percent.
    const auto energy_full = battery.integer("energy_full");
    if (energy_full && *energy_full != 0) {
        part.remaining_mwh = scaled(battery.integer("energy_now"), 1e-3);
        part.full_mwh = scaled(energy_full, 1e-3);
        part.design_mwh = scaled(battery.integer("energy_full_design"), 1e-3);
    } else {
        // µAh × µV = 1e-9 mWh. The design minimum is the nominal voltage the
        // maker rates the charge at; the present voltage is the last resort.
        auto voltage_uv = positive(battery.integer("voltage_min_design"));
        if (!voltage_uv) voltage_uv = positive(battery.integer("voltage_max_design"));
        if (!voltage_uv) voltage_uv = positive(voltage_now_uv);
        if (voltage_uv) {
            const double factor = static_cast<double>(*voltage_uv) * 1e-9;
            part.remaining_mwh = scaled(battery.integer("charge_now"), factor);
            part.full_mwh = scaled(battery.integer("charge_full"), factor);
            part.design_mwh = scaled(battery.integer("charge_full_design"), factor);
        }
    }

    const auto current_ua = battery.integer("current_now");
    std::optional<std::int64_t> rate_mw;
    if (const auto power_uw = battery.integer("power_now")) {
        rate_mw = rounded(std::fabs(static_cast<double>(*power_uw)) * 1e-3);
    } else if (current_ua && voltage_now_uv) {
        rate_mw = rounded(std::fabs(static_cast<double>(*current_ua)) *
                          static_cast<double>(*voltage_now_uv) * 1e-9);
    }
    if (rate_mw && static_cast<double>(*rate_mw) > MAX_PLAUSIBLE_RATE_MW) rate_mw.reset();

    ChargeState state = state_from_status(battery.text("status"));
    // Some firmware keeps saying Charging after the plug is pulled; the sign
    // of the current does not lie.
    if (state == ChargeState::Charging && current_ua && *current_ua < 0)
        state = ChargeState::Discharging;
    part.state = state;
    switch (state) {
    case ChargeState::Charging:
        part.charge_rate_mw = rate_mw;
        part.discharge_rate_mw = 0;
        break;
    case ChargeState::Discharging:
        part.charge_rate_mw = 0;
        part.discharge_rate_mw = rate_mw;
        break;
    case ChargeState::Idle:
        part.charge_rate_mw = 0;
        part.discharge_rate_mw = 0;
        break;
    case ChargeState::Unknown:
        break;
    }
    return part;
}

// A sum over the batteries is only known when every part is, and fits.
struct Total {
    std::optional<std::int64_t> value = 0;
    void add(std::optional<std::int64_t> part) {
        constexpr auto MAX = std::numeric_limits<std::int64_t>::max();
        constexpr auto MIN = std::numeric_limits<std::int64_t>::min();
        if (value && part && (*part >= 0 ? *value <= MAX - *part : *value >= MIN - *part)) {
            *value += *part;
            return;
        }
        value.reset();
    }
};

std::optional<bool> mains_online(const std::vector<Supply>& mains,
                                 const std::vector<BatteryPart>& batteries) {
    bool told = false; // some supply answered `online`
    for (const Supply& supply : mains) {
        if (const auto online = supply.integer("online")) {
            if (*online != 0) return true;
            told = true;
        }
    }
    if (told) return false;
    // No mains supply to ask (or none that answers): the batteries' status
    // still tells whether a charger is behind them.
    bool any_status = false;
    for (const BatteryPart& part : batteries) {
        if (part.state == ChargeState::Charging || part.state == ChargeState::Idle) return true;
        if (part.state == ChargeState::Discharging) any_status = true;
    }
    if (any_status) return false;
    return std::nullopt;
}

} // namespace

std::optional<PowerSupplyScan> scan_power_supply(const fs::path& root) {
    std::vector<fs::path> dirs;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code dir_ec;
        if (it->is_directory(dir_ec)) dirs.push_back(it->path());
    }
    std::sort(dirs.begin(), dirs.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });

    std::vector<BatteryPart> batteries;
    std::vector<Supply> mains;
    for (const fs::path& dir : dirs) {
        Supply supply(dir);
        if (supply.is_system_battery())
            batteries.push_back(read_battery(supply));
        else if (supply.is_mains())
            mains.push_back(supply);
    }
    if (batteries.empty()) return std::nullopt;

    PowerSupplyScan scan;
    DetailedReading& d = scan.detailed;
    const BatteryPart& first = batteries.front();
    d.voltage_mv = first.voltage_mv;
    // Two packs are named apart, not as one; the first by folder name (BAT0)
    // is the main one on the machines that have two.
    d.battery_name = first.name;

    Total remaining, full, design, charge_rate, discharge_rate;
    bool any_rates = false;
    for (const BatteryPart& part : batteries) {
        take_larger_cycle_count(d.cycle_count, part.cycle_count);
        remaining.add(part.remaining_mwh);
        full.add(part.full_mwh);
        design.add(part.design_mwh);
        // A battery whose status is unknown (the idle one of a pair often is)
        // adds nothing rather than voiding the other's figures.
        if (part.state == ChargeState::Unknown) continue;
        any_rates = true;
        charge_rate.add(part.charge_rate_mw);
        discharge_rate.add(part.discharge_rate_mw);
        d.charging = d.charging.value_or(false) || part.state == ChargeState::Charging;
    }
    d.remaining_capacity_mwh = remaining.value;
    d.full_charged_capacity_mwh = full.value;
    d.designed_capacity_mwh = design.value;
    if (any_rates) {
        d.charge_rate_mw = charge_rate.value;
        d.discharge_rate_mw = discharge_rate.value;
    }
    if (d.remaining_capacity_mwh && d.full_charged_capacity_mwh &&
        *d.full_charged_capacity_mwh != 0)
        d.percent = static_cast<double>(*d.remaining_capacity_mwh) * 100.0 /
                    static_cast<double>(*d.full_charged_capacity_mwh);
    d.power_online = mains_online(mains, batteries);

    // A charge that cannot be read is no reading: a 0 % taken for it would
    // put a false dip into the log, the charts and the forecast.
    if (!first.capacity_percent && !d.percent) return scan;
    SystemBatteryInfo& s = scan.system.emplace();
    s.percent = first.capacity_percent ? static_cast<double>(*first.capacity_percent) : *d.percent;
    if (first.time_to_empty_s && *first.time_to_empty_s > 0) {
        s.secsleft = *first.time_to_empty_s;
    } else if (d.charging == false && d.discharge_rate_mw &&
               *d.discharge_rate_mw > MIN_RATE_FOR_ESTIMATE_MW && d.remaining_capacity_mwh) {
        s.secsleft = rounded(3600.0 * static_cast<double>(*d.remaining_capacity_mwh) /
                             static_cast<double>(*d.discharge_rate_mw))
                         .value_or(-1);
    } else {
        s.secsleft = -1;
    }
    s.power_plugged = d.power_online.value_or(false);
    return scan;
}

SysfsSystemBatteryQuery::SysfsSystemBatteryQuery(fs::path root) : root_(std::move(root)) {}

std::optional<SystemBatteryInfo> SysfsSystemBatteryQuery::query() {
    const auto scan = scan_power_supply(root_);
    if (!scan) return std::nullopt;
    return scan->system;
}

SysfsDetailedSource::SysfsDetailedSource(fs::path root) : root_(std::move(root)) {}

std::optional<DetailedReading> SysfsDetailedSource::read() {
    const auto scan = scan_power_supply(root_);
    if (!scan) return std::nullopt;
    return scan->detailed;
}

namespace {

fs::path power_supply_dir() {
    const char* dir = std::getenv("CELLORA_POWER_SUPPLY");
    return dir && *dir ? fs::path(dir) : fs::path(DEFAULT_POWER_SUPPLY_DIR);
}

} // namespace

std::unique_ptr<SystemBatteryQuery> create_system_battery_query() {
    return std::make_unique<SysfsSystemBatteryQuery>(power_supply_dir());
}

std::unique_ptr<DetailedBatterySource> create_native_detailed_source() {
    return std::make_unique<SysfsDetailedSource>(power_supply_dir());
}

std::unique_ptr<WmiConnector> create_wmi_connector() {
    return nullptr;
}

} // namespace cellora::platform
