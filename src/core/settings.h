#pragma once
// The user's choices, kept in config.json beside the log. One table names
// every key with its type and default; the typed accessors, the defaults and
// their order in the file all come from it. Only the settings store
// (core/settings_store.h) reads and writes the file while the program runs.
#include <array>
#include <bitset>
#include <chrono>
#include <concepts>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace cellora {

inline constexpr const char* CONFIG_FILE = "config.json";

// A value of a choice and the text that stands for it in the file.
template <typename E> struct Choice {
    E value;
    std::string_view text;
};

// Style of the tray picture: black digits, or white ones.
enum class TrayIconStyle { Default, White };
inline constexpr std::array<Choice<TrayIconStyle>, 2> TRAY_ICON_STYLES{{
    {TrayIconStyle::Default, "default"},
    {TrayIconStyle::White, "white"},
}};
constexpr std::span<const Choice<TrayIconStyle>> accepted_values(TrayIconStyle) {
    return TRAY_ICON_STYLES;
}

// How much recent history both charts show.
enum class ChartRange { Day, Week, Month, All };
inline constexpr std::array<Choice<ChartRange>, 4> CHART_RANGES{{
    {ChartRange::Day, "24h"},
    {ChartRange::Week, "7d"},
    {ChartRange::Month, "30d"},
    {ChartRange::All, "all"},
}};
constexpr std::span<const Choice<ChartRange>> accepted_values(ChartRange) {
    return CHART_RANGES;
}

// Levels of the two charge reminders, in percent; the file holds the number,
// and 0 turns a reminder off.
enum class LowBatteryLevel {
    Off = 0,
    Percent10 = 10,
    Percent15 = 15,
    Percent20 = 20,
    Percent30 = 30
};
inline constexpr std::array LOW_BATTERY_LEVELS{
    LowBatteryLevel::Off,       LowBatteryLevel::Percent10, LowBatteryLevel::Percent15,
    LowBatteryLevel::Percent20, LowBatteryLevel::Percent30,
};
constexpr std::span<const LowBatteryLevel> accepted_levels(LowBatteryLevel) {
    return LOW_BATTERY_LEVELS;
}

enum class ChargeLimitLevel {
    Off = 0,
    Percent80 = 80,
    Percent85 = 85,
    Percent90 = 90,
    Percent95 = 95,
    Percent100 = 100,
};
inline constexpr std::array CHARGE_LIMIT_LEVELS{
    ChargeLimitLevel::Off,       ChargeLimitLevel::Percent80, ChargeLimitLevel::Percent85,
    ChargeLimitLevel::Percent90, ChargeLimitLevel::Percent95, ChargeLimitLevel::Percent100,
};
constexpr std::span<const ChargeLimitLevel> accepted_levels(ChargeLimitLevel) {
    return CHARGE_LIMIT_LEVELS;
}

// A setting whose values are numbers from a fixed list.
template <typename E>
concept PercentLevel = requires(E level) {
    { accepted_levels(level) } -> std::convertible_to<std::span<const E>>;
};

template <PercentLevel E> constexpr int level_percent(E level) {
    return static_cast<int>(level);
}

// The text that stands for a choice in the file.
template <typename E> constexpr std::string_view setting_text(E value) {
    for (const Choice<E>& choice : accepted_values(value))
        if (choice.value == value) return choice.text;
    return {};
}

// Whether a key is in the file from the first save on, or only once it has
// been set: keys added later stay out of a file that never needed them, so
// the file keeps its bytes for everyone who never touches the new choice.
inline constexpr bool ALWAYS_STORED = true;
inline constexpr bool STORED_ONCE_SET = false;

// The keys in the order config.json holds them: name, type, default, and
// whether it is always stored. A bool takes any JSON value by its truth (0,
// "", null, [] and {} are false), as the file has always been read. A choice
// accepts the texts of its list (accepted_values above); any other value
// reads as the default, and the file keeps it as it is until the key is set.
// A level accepts the numbers of its list (accepted_levels above) alike.
// A key missing from the file reads as its default.
#define CELLORA_SETTING_KEYS(KEY)                                                                  \
    KEY(high_drain_notify, bool, true, ALWAYS_STORED)                                              \
    KEY(power_state_notify, bool, true, ALWAYS_STORED)                                             \
    KEY(close_to_tray, bool, true, ALWAYS_STORED)                                                  \
    KEY(first_run, bool, true, ALWAYS_STORED)                                                      \
    KEY(tray_icon_style, TrayIconStyle, TrayIconStyle::Default, ALWAYS_STORED)                     \
    KEY(startup_minimized, bool, false, ALWAYS_STORED)                                             \
    KEY(chart_range, ChartRange, ChartRange::All, STORED_ONCE_SET)                                 \
    KEY(low_battery_percent, LowBatteryLevel, LowBatteryLevel::Percent20, STORED_ONCE_SET)         \
    KEY(charge_limit_percent, ChargeLimitLevel, ChargeLimitLevel::Off, STORED_ONCE_SET)

enum class SettingKey {
#define CELLORA_KEY_ENUM(name, type, fallback, stored) name,
    CELLORA_SETTING_KEYS(CELLORA_KEY_ENUM)
#undef CELLORA_KEY_ENUM
};

inline constexpr std::array SETTING_KEY_NAMES{
#define CELLORA_KEY_NAME(name, type, fallback, stored) std::string_view{#name},
    CELLORA_SETTING_KEYS(CELLORA_KEY_NAME)
#undef CELLORA_KEY_NAME
};
inline constexpr std::size_t SETTING_KEY_COUNT = SETTING_KEY_NAMES.size();

constexpr std::string_view key_name(SettingKey key) {
    return SETTING_KEY_NAMES[static_cast<std::size_t>(key)];
}

// Which keys a change touched.
class SettingKeys {
public:
    static SettingKeys all() {
        SettingKeys keys;
        keys.bits_.set();
        return keys;
    }
    void add(SettingKey key) { bits_.set(static_cast<std::size_t>(key)); }
    bool has(SettingKey key) const { return bits_.test(static_cast<std::size_t>(key)); }
    bool empty() const { return bits_.none(); }
    bool operator==(const SettingKeys&) const = default;

private:
    std::bitset<SETTING_KEY_COUNT> bits_;
};

class Settings {
public:
    Settings(); // the always stored keys at their defaults, in the table's order

#define CELLORA_KEY_ACCESSORS(name, type, fallback, stored)                                        \
    type name() const {                                                                            \
        return read(SettingKey::name, type{fallback});                                             \
    }                                                                                              \
    void set_##name(type value) {                                                                  \
        write(SettingKey::name, value);                                                            \
    }
    CELLORA_SETTING_KEYS(CELLORA_KEY_ACCESSORS)
#undef CELLORA_KEY_ACCESSORS

    // The keys whose typed values differ between the two.
    SettingKeys differences(const Settings& other) const;

    // Every key as the file holds it: the table's keys first, then the others
    // in the order they were read.
    const nlohmann::ordered_json& json() const {
        return data_;
    }
    // Applies every entry of a parsed object: known keys are replaced, others
    // added after them.
    void merge(nlohmann::ordered_json object);

private:
    const nlohmann::ordered_json* find(SettingKey key) const;
    bool read(SettingKey key, bool fallback) const;
    template <typename E> E read(SettingKey key, E fallback) const {
        const nlohmann::ordered_json* value = find(key);
        if (value == nullptr || !value->is_string()) return fallback;
        const auto& text = value->get_ref<const std::string&>();
        for (const Choice<E>& choice : accepted_values(fallback))
            if (choice.text == text) return choice.value;
        return fallback;
    }
    void write(SettingKey key, bool value);
    template <typename E> void write(SettingKey key, E value) {
        data_[std::string(key_name(key))] = std::string(setting_text(value));
    }
    // Any JSON number of the same value counts: 20.0 is the level 20 too.
    template <PercentLevel E> E read(SettingKey key, E fallback) const {
        const nlohmann::ordered_json* value = find(key);
        if (value == nullptr || !value->is_number()) return fallback;
        const double number = value->get<double>();
        for (const E level : accepted_levels(fallback))
            if (number == level_percent(level)) return level;
        return fallback;
    }
    template <PercentLevel E> void write(SettingKey key, E value) {
        data_[std::string(key_name(key))] = level_percent(value);
    }

    nlohmann::ordered_json data_;
};

// Settings read from a text or a file, and why the text was not taken when
// it was not: the defaults stand in then.
struct LoadedSettings {
    Settings settings;
    std::optional<std::string> problem;
};

// The bytes of config.json for these settings: 4-space indent, ASCII only.
std::string settings_to_text(const Settings& settings);
// Defaults overlaid with the text's object.
LoadedSettings read_settings_text(std::string_view text);
Settings settings_from_text(std::string_view text);

// A missing file gives the defaults without a problem; one that cannot be
// read, or holds no settings object, gives them with one. A text that holds
// no object is read again after `pause` (SETTINGS_REREAD_PAUSE when empty)
// while its bytes keep changing, up to SETTINGS_MAX_READS reads in all: a
// file that another program is writing in place at this moment is taken
// once it is whole, not mistaken for a broken one.
inline constexpr int SETTINGS_MAX_READS = 20;
inline constexpr std::chrono::milliseconds SETTINGS_REREAD_PAUSE{50};
LoadedSettings load_settings_file(const std::filesystem::path& path,
                                  const std::function<void()>& pause = {});
Settings load_settings(const std::filesystem::path& path = CONFIG_FILE);
// Never fails. Writes a temporary file beside the target and renames it over
// the old one, so a crash mid-save never leaves a truncated file.
void save_settings(const Settings& settings, const std::filesystem::path& path = CONFIG_FILE);

} // namespace cellora
