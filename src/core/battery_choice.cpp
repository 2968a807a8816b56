/*
 * Chooses the battery reader at start. CELLORA_BATTERY set to exactly sim gives a simulated pair
 * of sources. Any other value, or none, gives the system query with a detailed source from WMI
 * when a connector can be made, and the native one otherwise.
 */
#include <cstdlib>
#include <string_view>

#include "core/battery_status.h"
#include "platform/native_battery.h"
#include "platform/sim/sim_battery.h"

namespace cellora {

std::unique_ptr<BatteryReader> create_battery_reader(bool* simulated) {
    const char* choice = std::getenv("CELLORA_BATTERY");
    const bool sim = choice && std::string_view(choice) == "sim";
    if (simulated) *simulated = sim;
    if (sim) {
        std::uint64_t seed = 1;
        // Without CELLORA_SIM_SEED the seed is 1; text that strtoull cannot read gives 0.
        if (const char* s = std::getenv("CELLORA_SIM_SEED")) seed = std::strtoull(s, nullptr, 10);
        auto parts = platform::create_sim_battery(seed);
        return std::make_unique<BatteryReader>(std::move(parts.system), std::move(parts.detailed));
    }
    std::unique_ptr<platform::DetailedBatterySource> detailed;
    if (auto connector = platform::create_wmi_connector())
        detailed = std::make_unique<WmiBatterySource>(std::move(connector));
    else
        detailed = platform::create_native_detailed_source();
    return std::make_unique<BatteryReader>(platform::create_system_battery_query(),
                                           std::move(detailed));
}

} // namespace cellora
