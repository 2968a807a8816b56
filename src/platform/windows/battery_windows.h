#pragma once
// The system battery query of Windows; the decision about GetSystemPowerStatus's
// answer is declared here to be tested with answers no test machine gives.
#include <windows.h>

#include <optional>

#include "platform/battery_source.h"

namespace cellora::platform {

// Nothing when the answer reports no battery, or a charge the system cannot tell.
std::optional<SystemBatteryInfo> battery_info_from(const SYSTEM_POWER_STATUS& status);

} // namespace cellora::platform
