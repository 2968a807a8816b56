// The system battery query of Windows. The detailed reading comes from WMI
// (wmi_com.cpp), so there is no native detailed source here.
#include "platform/windows/battery_windows.h"

#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/native_battery.h"
#include "platform/windows/wide_text.h"

namespace cellora::platform {
namespace {

constexpr BYTE NO_SYSTEM_BATTERY = 128;
constexpr BYTE UNKNOWN_STATUS = 255;
constexpr BYTE UNKNOWN_PERCENT = 255;
constexpr DWORD UNKNOWN_LIFETIME = 0xFFFFFFFF;

class PowerStatusQuery final : public SystemBatteryQuery {
public:
    std::optional<SystemBatteryInfo> query() override {
        SYSTEM_POWER_STATUS status{};
        if (!GetSystemPowerStatus(&status))
            throw std::runtime_error("GetSystemPowerStatus: " + win32_error_text(GetLastError()));
        return battery_info_from(status);
    }
};

} // namespace

std::optional<SystemBatteryInfo> battery_info_from(const SYSTEM_POWER_STATUS& status) {
    // 255 has the no-battery bit set too, but only means "flags unknown".
    if (status.BatteryFlag != UNKNOWN_STATUS && (status.BatteryFlag & NO_SYSTEM_BATTERY))
        return std::nullopt;
    // A charge the system cannot tell is no reading: 255 taken for a percent
    // would put a false spike into the log, the charts and the forecast. This
    // also covers the "flags unknown" answer of machines without a battery.
    if (status.BatteryLifePercent == UNKNOWN_PERCENT) return std::nullopt;
    SystemBatteryInfo info;
    info.percent = status.BatteryLifePercent;
    info.secsleft =
        status.BatteryLifeTime == UNKNOWN_LIFETIME ? -1 : std::int64_t{status.BatteryLifeTime};
    // ACLineStatus 255 (unknown) counts as not plugged in.
    info.power_plugged = status.ACLineStatus == 1;
    return info;
}

std::unique_ptr<SystemBatteryQuery> create_system_battery_query() {
    return std::make_unique<PowerStatusQuery>();
}

std::unique_ptr<DetailedBatterySource> create_native_detailed_source() {
    return nullptr;
}

} // namespace cellora::platform
