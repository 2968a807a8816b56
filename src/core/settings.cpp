/*
 * Holds the settings as one ordered JSON object and moves them to and from text and the settings
 * file. Reads of bools use a JSON-like notion of truth, and writes replace the key's value.
 * Loading merges a parsed object over the defaults, rereading a file while its bytes keep
 * changing. Saving replaces the file whole and reports a failure rather than throwing.
 */
#include "core/settings.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <variant>

#include "core/diagnostics.h"
#include "core/program_paths.h"
#include "core/settings_json.h"
#include "platform/replace_file.h"

namespace cellora {

using nlohmann::ordered_json;

namespace {

// Non-zero numbers, non-empty strings and, through the default case, non-empty arrays and objects
// count as true; so 0.0 and "" give false, while "0" and [0] give true.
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
    case ordered_json::value_t::binary: // an integer beyond 64 bits: never zero
        return true;
    default:
        return !value.empty();
    }
}

} // namespace

Settings::Settings() : data_(ordered_json::object()) {
#define CELLORA_KEY_DEFAULT(name, type, fallback, stored)                                          \
    if (stored) set_##name(type{fallback});
    CELLORA_SETTING_KEYS(CELLORA_KEY_DEFAULT)
#undef CELLORA_KEY_DEFAULT
}

// Null when the key is absent, so callers can tell a missing key from a stored false.
const ordered_json* Settings::find(SettingKey key) const {
    const auto it = data_.find(key_name(key));
    return it != data_.end() ? &*it : nullptr;
}

bool Settings::read(SettingKey key, bool fallback) const {
    const ordered_json* value = find(key);
    return value != nullptr ? truth(*value) : fallback;
}

void Settings::write(SettingKey key, bool value) {
    data_[std::string(key_name(key))] = value;
}

// Compares keys by their getters' values rather than their stored JSON, adding each key whose
// values differ.
SettingKeys Settings::differences(const Settings& other) const {
    SettingKeys keys;
#define CELLORA_KEY_COMPARE(name, type, fallback, stored)                                          \
    if (name() != other.name()) keys.add(SettingKey::name);
    CELLORA_SETTING_KEYS(CELLORA_KEY_COMPARE)
#undef CELLORA_KEY_COMPARE
    return keys;
}

// Keys already present take the new value in their old place; the others are appended after the
// existing ones.
void Settings::merge(ordered_json object) {
    for (auto& [key, value] : object.items()) data_[key] = std::move(value);
}

std::string settings_to_text(const Settings& settings) {
    return settings_json_text(settings.json());
}

LoadedSettings read_settings_text(std::string_view text) {
    LoadedSettings loaded;
    auto parsed = parse_settings_json(text);
    if (auto* object = std::get_if<ordered_json>(&parsed))
        loaded.settings.merge(std::move(*object));
    else
        loaded.problem = std::get<SettingsTextProblem>(parsed).reason;
    return loaded;
}

Settings settings_from_text(std::string_view text) {
    return read_settings_text(text).settings;
}

LoadedSettings load_settings_file(const std::filesystem::path& path,
                                  const std::function<void()>& pause) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    // A missing file is no problem and gives the default result; an error while checking goes on
    // to the read, which reports it.
    if (!exists && !ec) return {};
    // Another program may be writing the file in place right now (an
    // editor's save, a sync tool, a script's `>`): what it holds half-way is
    // no object. It is read again after a pause, as long as its bytes keep
    // changing, before it counts as unreadable.
    std::optional<std::string> previous;
    for (int reads = 1;; ++reads) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        if (in) content << in.rdbuf();
        if (!in || in.bad()) return {Settings(), "无法读取"};
        std::string text = std::move(content).str();
        LoadedSettings loaded = read_settings_text(text);
        // Stops on a clean parse, at the read limit, or when two reads in a row give the same
        // bytes, since unchanged text is no write in progress; e.g. half-written, then different,
        // then identical returns that third read's problem.
        if (!loaded.problem || reads >= SETTINGS_MAX_READS || text == previous) return loaded;
        previous = std::move(text);
        // A supplied pause replaces the sleep, so callers can wait in their own way.
        if (pause)
            pause();
        else
            std::this_thread::sleep_for(SETTINGS_REREAD_PAUSE);
    }
}

Settings load_settings(const std::filesystem::path& path) {
    return load_settings_file(path).settings;
}

void save_settings(const Settings& settings, const std::filesystem::path& path) {
    try {
        platform::replace_file(path, settings_to_text(settings));
    } catch (const std::exception& e) {
        // The mapping keeps the change; the next save writes it whole again.
        diagnostics::report("settings",
                            fmt::format("{} not saved: {}", path_to_utf8(path), e.what()));
    }
}

} // namespace cellora
