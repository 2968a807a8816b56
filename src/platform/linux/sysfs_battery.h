#pragma once
// The battery as the kernel's power_supply class describes it. Both sources
// scan their folder afresh on every read, because supplies come and go (a
// dock's battery, a USB-C charger).
#include <filesystem>
#include <optional>

#include "platform/battery_source.h"

namespace cellora::platform {

// What one scan of a power_supply folder says; nothing when the folder holds
// no system battery (a desktop, or only a mouse's battery). The system values
// are missing when the battery's charge cannot be read at the moment: such a
// reading fails, as the Windows query's unknown percent does.
struct PowerSupplyScan {
    std::optional<SystemBatteryInfo> system;
    DetailedReading detailed;
};
std::optional<PowerSupplyScan> scan_power_supply(const std::filesystem::path& root);

class SysfsSystemBatteryQuery final : public SystemBatteryQuery {
public:
    explicit SysfsSystemBatteryQuery(std::filesystem::path root);
    std::optional<SystemBatteryInfo> query() override;

private:
    std::filesystem::path root_;
};

class SysfsDetailedSource final : public DetailedBatterySource {
public:
    explicit SysfsDetailedSource(std::filesystem::path root);
    std::optional<DetailedReading> read() override;

private:
    std::filesystem::path root_;
};

} // namespace cellora::platform
