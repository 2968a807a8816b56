#pragma once
// Folders laid out like /sys/class/power_supply, for tests that run the real
// program against CELLORA_POWER_SUPPLY.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace cellora::testing {

// One supply: a folder with one file per attribute, each ending in a newline.
inline void write_supply(const std::filesystem::path& dir,
                         const std::vector<std::pair<std::string, std::string>>& files) {
    std::filesystem::create_directories(dir);
    for (const auto& [name, value] : files) write_bytes(dir / name, value + "\n");
}

// Changes one attribute of a running laptop in one step (a new file renamed
// over the old), so a reader never finds it empty halfway through the write.
inline void change_supply(const std::filesystem::path& dir, const std::string& name,
                          const std::string& value) {
    const auto fresh = dir / (name + ".new");
    write_bytes(fresh, value + "\n");
    std::filesystem::rename(fresh, dir / name);
}

// A laptop on battery: 30 of 35 Wh left (85.71428571428571 %), drawing
// 7.5 W, so 14400 s left; mains unplugged.
inline void write_discharging_laptop(const std::filesystem::path& root) {
    write_supply(root / "BAT0", {{"type", "Battery"},
                                 {"present", "1"},
                                 {"status", "Discharging"},
                                 {"capacity", "86"},
                                 {"energy_now", "30000000"},
                                 {"energy_full", "35000000"},
                                 {"energy_full_design", "40000000"},
                                 {"power_now", "7500000"},
                                 {"voltage_now", "11800000"}});
    write_supply(root / "AC", {{"type", "Mains"}, {"online", "0"}});
}

} // namespace cellora::testing
