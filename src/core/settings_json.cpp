/*
 * Parses config.json text into an ordered_json object and writes a tree back in the file's layout.
 * parse_settings_json runs a SAX handler built on nlohmann's DOM builder that counts nesting and
 * stores too-large integers as their digits. settings_json_text then walks the tree and prints
 * those digits unchanged.
 */
#include "core/settings_json.h"

#include <algorithm>
#include <cctype>

namespace cellora {

using nlohmann::ordered_json;

namespace {

// True for an optional minus followed by one or more digits, such as "-42"; "1.5", "1e3", "-" and
// "" are all false.
bool integer_literal(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// nlohmann's own tree builder, with two changes: a depth limit, checked
// before a level is built, and big integers kept as their digits. The library
// offers neither (its parser turns an integer beyond 64 bits into a double).
class LimitedDomParser : public nlohmann::detail::json_sax_dom_parser<ordered_json> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<ordered_json>;
    explicit LimitedDomParser(ordered_json& root) : Base(root, false) {}

    // An integer literal arrives here only after it overflowed 64 bits, e.g. 18446744073709551616;
    // keeping its text as binary bytes stops it being written back as a rounded double.
    bool number_float(number_float_t value, const string_t& text) {
        if (!integer_literal(text)) return Base::number_float(value, text);
        binary_t digits(std::vector<std::uint8_t>(text.begin(), text.end()));
        return Base::binary(digits);
    }
    bool start_object(std::size_t length) { return enter() && Base::start_object(length); }
    bool end_object() {
        --depth_;
        return Base::end_object();
    }
    bool start_array(std::size_t length) { return enter() && Base::start_array(length); }
    bool end_array() {
        --depth_;
        return Base::end_array();
    }

    bool too_deep() const { return too_deep_; }

private:
    // Counts a level before the base builds it, so the 65th nested container is refused, and
    // returning false stops sax_parse.
    bool enter() {
        if (++depth_ <= MAX_SETTINGS_DEPTH) return true;
        too_deep_ = true;
        return false;
    }

    int depth_ = 0;
    bool too_deep_ = false;
};

// Writes a non-empty container over several lines with members at indent + 4 and ASCII-escaped
// keys. Empty containers and scalars go to dump, which gives {} or [].
void write_value(std::string& out, const ordered_json& value, int indent) {
    constexpr int STEP = 4;
    const bool object = value.is_object();
    if ((object || value.is_array()) && !value.empty()) {
        out += object ? "{\n" : "[\n";
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out += ",\n";
            first = false;
            out.append(static_cast<std::size_t>(indent + STEP), ' ');
            if (object) {
                out += ordered_json(it.key()).dump(-1, ' ', true);
                out += ": ";
            }
            write_value(out, *it, indent + STEP);
        }
        out += '\n';
        out.append(static_cast<std::size_t>(indent), ' ');
        out += object ? '}' : ']';
    } else if (value.is_binary()) {
        const auto& digits = value.get_binary();
        out.append(digits.begin(), digits.end());
    } else {
        out += value.dump(-1, ' ', true);
    }
}

} // namespace

std::variant<ordered_json, SettingsTextProblem> parse_settings_json(std::string_view text) {
    ordered_json root;
    LimitedDomParser parser(root);
    const bool parsed = ordered_json::sax_parse(text, &parser);
    // Checked before the parse result, because a depth stop also makes sax_parse fail and would
    // otherwise read as invalid JSON.
    if (parser.too_deep())
        return SettingsTextProblem{"嵌套超过 " + std::to_string(MAX_SETTINGS_DEPTH) + " 层"};
    if (!parsed || parser.is_errored()) return SettingsTextProblem{"不是有效的 JSON"};
    if (!root.is_object()) return SettingsTextProblem{"不是 JSON 对象"};
    return root;
}

std::string settings_json_text(const ordered_json& value) {
    std::string out;
    write_value(out, value, 0);
    return out;
}

} // namespace cellora
