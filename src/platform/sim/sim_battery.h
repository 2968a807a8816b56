#pragma once
// A believable simulated laptop battery for machines without one.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/battery_source.h"

namespace cellora::platform {

struct SimBatteryParts {
    std::unique_ptr<SystemBatteryQuery> system;
    std::unique_ptr<DetailedBatterySource> detailed;
};

// Both sources read one shared model. The model is a pure function of the
// seed and the elapsed seconds (by default, since creation on a steady clock),
// so two runs with the same seed tell the same story.
SimBatteryParts create_sim_battery(std::uint64_t seed,
                                   std::function<double()> elapsed_seconds = {});

} // namespace cellora::platform
