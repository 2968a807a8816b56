#pragma once
#include <memory>

#include "platform/battery_source.h"

namespace cellora::platform {

// The machine's own system battery query (GetSystemPowerStatus; on Linux the
// power_supply class in sysfs, or the folder named by CELLORA_POWER_SUPPLY).
std::unique_ptr<SystemBatteryQuery> create_system_battery_query();

// The native detailed source where it is not WMI (Linux: sysfs); nullptr on
// Windows, where the detailed reading comes from WMI through WmiConnector.
std::unique_ptr<DetailedBatterySource> create_native_detailed_source();

} // namespace cellora::platform
