#include "core/settings.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/replace_file.h"

namespace cellora {

using nlohmann::ordered_json;

namespace {

bool truth(const ordered_json& value) {
    switch (value.type()) {
    case ordered_json::value_t::boolean:
        return value.get<bool>();
    case ordered_json::value_t::null:
        return false;
    case ordered_json::value_t::number_integer:
    case ordered_json::value_t::number_unsigned:
    case ordered_json::value_t::number_float:
        return value.get<double>() != 0.0;
    case ordered_json::value_t::string:
        return !value.get_ref<const std::string&>().empty();
    default:
        return !value.empty();
    }
}

} // namespace

Settings::Settings()
    : data_(ordered_json::object({{"high_drain_notify", true},
                                  {"power_state_notify", true},
                                  {"close_to_tray", true},
                                  {"first_run", true},
                                  {"tray_icon_style", "default"},
                                  {"startup_minimized", false}})) {}

bool Settings::flag(std::string_view key) const {
    const auto it = data_.find(key);
    if (it != data_.end()) return truth(*it);
    return truth(Settings().data_.value(key, ordered_json(false)));
}

std::string Settings::text(std::string_view key) const {
    const auto it = data_.find(key);
    const ordered_json& value = it != data_.end() ? *it : Settings().data_[std::string(key)];
    return value.is_string() ? value.get<std::string>() : value.dump();
}

void Settings::set(std::string_view key, ordered_json value) {
    data_[std::string(key)] = std::move(value);
}

void Settings::merge(const ordered_json& object) {
    for (const auto& [key, value] : object.items()) data_[key] = value;
}

std::string settings_to_text(const Settings& settings) {
    return settings.json().dump(4, ' ', true);
}

Settings settings_from_text(std::string_view text) {
    Settings settings;
    const ordered_json parsed = ordered_json::parse(text, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) settings.merge(parsed);
    return settings;
}

Settings load_settings(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Settings();
    std::ostringstream content;
    content << in.rdbuf();
    if (!in && !in.eof()) return Settings();
    return settings_from_text(content.str());
}

void save_settings(const Settings& settings, const std::filesystem::path& path) {
    try {
        platform::replace_file(path, settings_to_text(settings));
    } catch (const std::exception&) {
        // The mapping keeps the change; the next save writes it whole again.
    }
}

} // namespace cellora
