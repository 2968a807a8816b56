// The system battery query and the reader built on it, under the real
// GetSystemPowerStatus. Wine answers it from the host's power_supply class,
// so the expected answer follows what the host has.
#include <windows.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/battery_status.h"
#include "platform/native_battery.h"
#include "platform/windows/battery_windows.h"

namespace cellora::platform {
namespace {

std::string first_word(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string word;
    in >> word;
    return word;
}

// Under wine the host's file system is drive Z:. On Windows itself, or with
// no such drive, the folder is absent and a laptop would answer "battery";
// these tests are meant for the wine run of the build machines.
bool host_has_battery() {
    const std::filesystem::path supplies = "Z:/sys/class/power_supply";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(supplies, ec))
        if (first_word(entry.path() / "type") == "Battery" &&
            first_word(entry.path() / "present") != "0")
            return true;
    return false;
}

TEST(BatteryWindows, SystemQueryAnswersWhatTheMachineHas) {
    SYSTEM_POWER_STATUS raw{};
    ASSERT_TRUE(GetSystemPowerStatus(&raw));
    const auto info = create_system_battery_query()->query();
    if (!host_has_battery()) {
        EXPECT_FALSE(info.has_value()) << "BatteryFlag " << int{raw.BatteryFlag} << ", percent "
                                       << int{raw.BatteryLifePercent};
        return;
    }
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->percent, raw.BatteryLifePercent);
    EXPECT_EQ(info->power_plugged, raw.ACLineStatus == 1);
    EXPECT_TRUE(info->secsleft == -1 || info->secsleft >= 0);
}

// Answers of GetSystemPowerStatus from real machines, which wine never gives.
TEST(BatteryWindows, PowerStatusAnswersBecomeReadings) {
    struct Case {
        const char* what;
        BYTE flag, percent, ac;
        DWORD lifetime;
        std::optional<SystemBatteryInfo> expected;
    };
    const Case cases[] = {
        {"no system battery", 128, 255, 1, 0xFFFFFFFF, std::nullopt},
        {"nothing known", 255, 255, 255, 0xFFFFFFFF, std::nullopt},
        {"charging, charge unknown", 8, 255, 1, 0xFFFFFFFF, std::nullopt},
        {"flags unknown, charge known", 255, 80, 0, 3600, SystemBatteryInfo{80.0, 3600, false}},
        {"full on mains, no estimate", 1, 100, 1, 0xFFFFFFFF, SystemBatteryInfo{100.0, -1, true}},
        {"low on battery", 2, 7, 0, 600, SystemBatteryInfo{7.0, 600, false}},
        {"mains unknown", 0, 50, 255, 0xFFFFFFFF, SystemBatteryInfo{50.0, -1, false}},
    };
    for (const Case& c : cases) {
        SYSTEM_POWER_STATUS status{};
        status.ACLineStatus = c.ac;
        status.BatteryFlag = c.flag;
        status.BatteryLifePercent = c.percent;
        status.BatteryLifeTime = c.lifetime;
        const auto info = battery_info_from(status);
        ASSERT_EQ(info.has_value(), c.expected.has_value()) << c.what;
        if (!info) continue;
        EXPECT_EQ(info->percent, c.expected->percent) << c.what;
        EXPECT_EQ(info->secsleft, c.expected->secsleft) << c.what;
        EXPECT_EQ(info->power_plugged, c.expected->power_plugged) << c.what;
    }
}

// The reader the program builds for itself: the real system query, and WMI
// behind it (which wine answers without any BatteryStatus instance).
TEST(BatteryWindows, ReaderOfThisMachineGivesTheNoBatteryErrorWithoutOne) {
    _putenv_s("CELLORA_BATTERY", ""); // the real battery, whatever the shell chose
    bool simulated = true;
    const auto reader = create_battery_reader(&simulated);
    EXPECT_FALSE(simulated);
    if (host_has_battery()) {
        const PowerStatus status = reader->get_battery_status();
        EXPECT_GE(status.percent, 0.0);
        return;
    }
    try {
        reader->get_battery_status();
        FAIL() << "a reading without a battery";
    } catch (const BatteryError& e) {
        EXPECT_STREQ(e.what(), NO_BATTERY_MESSAGE);
    }
}

} // namespace
} // namespace cellora::platform
