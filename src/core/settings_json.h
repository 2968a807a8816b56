#pragma once
// The JSON text of config.json: reading it with limits, and writing it back in
// the file's own layout (4-space indent, ASCII only).
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace cellora {

// A file nested deeper than this is refused as unreadable: settings are a
// flat object, and copying or destroying a tree costs a stack frame a level.
inline constexpr int MAX_SETTINGS_DEPTH = 64;

// Why a text was not taken as the settings object.
struct SettingsTextProblem {
    std::string reason;
};

// The object the text holds, or why there is none: not valid JSON (UTF-8
// included), not an object, or nested deeper than MAX_SETTINGS_DEPTH levels.
// An integer too large for 64 bits is kept as its digits (a binary value
// holding them, which no JSON text can produce otherwise), so that it is
// written back exactly rather than as a rounded float.
std::variant<nlohmann::ordered_json, SettingsTextProblem>
parse_settings_json(std::string_view text);

// The text of a value as config.json holds it: what nlohmann's
// dump(4, ' ', true) writes, with kept big integers as their digits.
std::string settings_json_text(const nlohmann::ordered_json& value);

} // namespace cellora
