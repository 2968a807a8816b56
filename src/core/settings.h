#pragma once
// The user's choices, kept in config.json beside the log.
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace cellora {

inline constexpr const char* CONFIG_FILE = "config.json";

// The six keys with their defaults, in the order they are written; keys of
// any other name found in the file stay after them.
class Settings {
public:
    Settings(); // the defaults

    // Values are taken as the file holds them, without a test of their type:
    // a non-boolean counts by its truth (0, "", null, [] and {} are false).
    bool flag(std::string_view key) const;
    std::string text(std::string_view key) const;
    void set(std::string_view key, nlohmann::ordered_json value);

    bool high_drain_notify() const { return flag("high_drain_notify"); }
    bool power_state_notify() const { return flag("power_state_notify"); }
    bool close_to_tray() const { return flag("close_to_tray"); }
    bool first_run() const { return flag("first_run"); }
    std::string tray_icon_style() const { return text("tray_icon_style"); }
    bool startup_minimized() const { return flag("startup_minimized"); }

    const nlohmann::ordered_json& json() const { return data_; }
    // Applies every entry of a parsed object: known keys are replaced, others added after them.
    void merge(const nlohmann::ordered_json& object);

private:
    nlohmann::ordered_json data_;
};

// The bytes of config.json for these settings: 4-space indent, ASCII only.
std::string settings_to_text(const Settings& settings);
// Defaults overlaid with the text's object; the defaults alone when the text
// is not a JSON object.
Settings settings_from_text(std::string_view text);

// Never fails: a missing, unreadable or broken file gives the defaults.
Settings load_settings(const std::filesystem::path& path = CONFIG_FILE);
// Never fails. Writes a temporary file beside the target and renames it over
// the old one, so a crash mid-save never leaves a truncated file.
void save_settings(const Settings& settings, const std::filesystem::path& path = CONFIG_FILE);

} // namespace cellora
