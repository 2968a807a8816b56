/*
 * Checks the settings store through saving, loading and text round trips. Defaults are written in
 * a fixed key order. Keys read from a file overlay those defaults, while unknown keys and their
 * exact numbers are carried through every save. Unreadable or too-deep texts fall back to the
 * defaults with a reason. The typed getters read bools by their JSON truth and choices or reminder
 * levels only from their lists, while the raw JSON keeps what the file held until a setter writes
 * that key.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "core/settings_json.h"
#include "support/temp_dir.h"

namespace cellora {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// `levels` arrays, one in the other, around a 1.
std::string nested(int levels) {
    // For example nested(3) is [[[1]]]; wrapped in the settings object that makes four levels,
    // which is how the 64-level limit below is counted.
    return std::string(static_cast<std::size_t>(levels), '[') + "1" +
           std::string(static_cast<std::size_t>(levels), ']');
}

// Pins the exact bytes of a default save: four-space indent, no trailing newline, and the six keys
// in this order, after which any other keys follow.
TEST(Settings, DefaultsInTheirOrder) {
    TempDir dir;
    save_settings(Settings(), dir / "config.json");
    EXPECT_EQ(read_bytes(dir / "config.json"),
              "{\n    \"high_drain_notify\": true,\n    \"power_state_notify\": true,\n"
              "    \"close_to_tray\": true,\n    \"first_run\": true,\n"
              "    \"tray_icon_style\": \"default\",\n    \"startup_minimized\": false\n}");
}

TEST(Settings, FileValuesOverlayTheDefaultsAndExtraKeysSurviveEverySave) {
    // The file holds keys in another order, one unknown key before the six
    // and one after, and non-ASCII text.
    TempDir dir;
    const auto path = dir / "config.json";
    write_bytes(path,
                R"({"zz_later": [1, 2.5], "close_to_tray": false, "tray_icon_style": "white",)"
                R"( "note": "电池"})");
    // Only the known keys that the file holds change the result; high_drain_notify is absent from
    // the file and keeps its default true.
    Settings s = load_settings(path);
    EXPECT_FALSE(s.close_to_tray());
    EXPECT_EQ(s.tray_icon_style(), TrayIconStyle::White);
    EXPECT_TRUE(s.high_drain_notify());
    s.set_first_run(false);
    // Loading and saving a second time must reproduce the first save's bytes, so the unknown keys
    // and the non-ASCII text neither repeat nor drift across saves.
    save_settings(s, path);
    save_settings(load_settings(path), path);
    EXPECT_EQ(read_bytes(path),
              read_bytes(std::filesystem::path(CELLORA_TEST_DATA) / "config_golden.json"));
    // The temporary file used by the save must not be left beside the config.
    EXPECT_FALSE(std::filesystem::exists(dir / "config.json.tmp"));
}

TEST(Settings, UnreadableTextsGiveTheDefaultsWithTheReason) {
    // Each text is paired with the exact reason it must report; the settings must equal the
    // defaults even where a valid close_to_tray false comes before the fault. nested(64) inside
    // the object is 65 levels and so refused.
    const std::pair<std::string, std::string> cases[] = {
        {"{\"close_to_tray\": false", "不是有效的 JSON"},
        {"{\"close_to_tray\": false,}", "不是有效的 JSON"}, // one trailing comma
        {"[false]", "不是 JSON 对象"},
        {"{\"note\": \"\xff\", \"close_to_tray\": false}", "不是有效的 JSON"},
        {"", "不是有效的 JSON"},
        // Refused before the deep levels are built: a tree this deep crashed
        // the recursive copy of every start.
        {"{\"close_to_tray\": false, \"d\": " + nested(50'000) + "}", "嵌套超过 64 层"},
        {"{\"d\": " + nested(64) + "}", "嵌套超过 64 层"},
    };
    for (const auto& [text, reason] : cases) {
        const LoadedSettings loaded = read_settings_text(text);
        // Comparing the whole JSON rather than one getter shows that nothing from a half-read text
        // reaches the result; the message shows 40 characters so the 50,000-level case stays
        // readable.
        EXPECT_EQ(loaded.settings.json(), Settings().json()) << text.substr(0, 40);
        EXPECT_EQ(loaded.problem, reason) << text.substr(0, 40);
    }
    // 64 levels, the object included, are still settings.
    const LoadedSettings deepest = read_settings_text("{\"d\": " + nested(63) + "}");
    EXPECT_EQ(deepest.problem, std::nullopt);
    // The deepest accepted tree must also survive writing and reading back unchanged.
    EXPECT_EQ(settings_from_text(settings_to_text(deepest.settings)).json(),
              deepest.settings.json());
}

TEST(Settings, FilesThatCannotBeTakenStayUntouchedAndOnlyAMissingOneIsNoProblem) {
    TempDir dir;
    write_bytes(dir / "broken.json", "{\"close_to_tray\": false,}");
    const LoadedSettings broken = load_settings_file(dir / "broken.json");
    EXPECT_EQ(broken.problem, "不是有效的 JSON");
    EXPECT_EQ(read_bytes(dir / "broken.json"), "{\"close_to_tray\": false,}");

    const LoadedSettings missing = load_settings_file(dir / "missing.json");
    EXPECT_EQ(missing.problem, std::nullopt);
    EXPECT_EQ(missing.settings.json(), Settings().json());
}

TEST(Settings, BoolsAreTakenByTheirTruthAndChoicesOnlyFromTheirList) {
    // Bools follow JSON truth: 0 and null are false, while a non-empty array and a non-zero number
    // too large for 64 bits are true.
    const auto s = settings_from_text(
        R"({"close_to_tray": 0, "high_drain_notify": "no", "power_state_notify": null,)"
        R"( "startup_minimized": [1], "first_run": 100000000000000000000000,)"
        R"( "tray_icon_style": 3, "chart_range": "week"})");
    EXPECT_FALSE(s.close_to_tray());
    EXPECT_TRUE(s.high_drain_notify()); // a non-empty text is true
    EXPECT_FALSE(s.power_state_notify());
    EXPECT_TRUE(s.startup_minimized());
    EXPECT_TRUE(s.first_run());
    // 3 is not a known style name, so the style reads as Default; the unlisted range name week
    // likewise gives All.
    EXPECT_EQ(s.tray_icon_style(), TrayIconStyle::Default);
    EXPECT_EQ(s.chart_range(), ChartRange::All);
    // What the file held stays until a key is set.
    EXPECT_EQ(s.json()["chart_range"], "week");
    EXPECT_EQ(s.json()["tray_icon_style"], 3);

    // Every entry of CHART_RANGES must read back as its own value from its text.
    for (const Choice<ChartRange>& range : CHART_RANGES) {
        const auto read =
            settings_from_text(R"({"chart_range": ")" + std::string(range.text) + "\"}");
        EXPECT_EQ(read.chart_range(), range.value) << range.text;
    }
}

TEST(Settings, ALaterKeyIsStoredOnlyOnceSetAndThenAfterTheOthers) {
    // A file with only an unknown key: the chart_range getter falls back to All without adding the
    // key to the JSON.
    Settings s = settings_from_text(R"({"window": "kept"})");
    EXPECT_FALSE(s.json().contains("chart_range"));
    EXPECT_EQ(s.chart_range(), ChartRange::All);
    s.set_chart_range(ChartRange::Week);
    // The newly set key goes after the file's unknown key, not among the six defaults, and Week is
    // written as the text 7d.
    EXPECT_EQ(settings_to_text(s), "{\n    \"high_drain_notify\": true,\n"
                                   "    \"power_state_notify\": true,\n"
                                   "    \"close_to_tray\": true,\n    \"first_run\": true,\n"
                                   "    \"tray_icon_style\": \"default\",\n"
                                   "    \"startup_minimized\": false,\n"
                                   "    \"window\": \"kept\",\n    \"chart_range\": \"7d\"\n}");
    EXPECT_EQ(settings_from_text(settings_to_text(s)).chart_range(), ChartRange::Week);
}

TEST(Settings, ReminderLevelsAreNumbersFromTheirListsAndAnyOtherValueReadsAsTheDefault) {
    struct Case {
        const char* value;
        LowBatteryLevel low;
        ChargeLimitLevel limit;
    };
    // The same value goes to both keys. The low level accepts only 0, 10, 15 and 30 besides its
    // default 20, and the limit only 80 to 100 besides its default 0. The integral floats 90.0 and
    // -0.0 count as 90 and 0, while 15.5, strings, bools, null, arrays and numbers beyond 64 bits
    // give the defaults.
    const Case cases[] = {
        {"0", LowBatteryLevel::Off, ChargeLimitLevel::Off},
        {"10", LowBatteryLevel::Percent10, ChargeLimitLevel::Off},
        {"15", LowBatteryLevel::Percent15, ChargeLimitLevel::Off},
        {"30", LowBatteryLevel::Percent30, ChargeLimitLevel::Off},
        {"80", LowBatteryLevel::Percent20, ChargeLimitLevel::Percent80},
        {"95", LowBatteryLevel::Percent20, ChargeLimitLevel::Percent95},
        {"100", LowBatteryLevel::Percent20, ChargeLimitLevel::Percent100},
        {"90.0", LowBatteryLevel::Percent20, ChargeLimitLevel::Percent90},
        {"-0.0", LowBatteryLevel::Off, ChargeLimitLevel::Off},
        {"15.5", LowBatteryLevel::Percent20, ChargeLimitLevel::Off},
        {"25", LowBatteryLevel::Percent20, ChargeLimitLevel::Off},
        {"-20", LowBatteryLevel::Percent20, ChargeLimitLevel::Off},
        {"\"10\"", LowBatteryLevel::Percent20, ChargeLimitLevel::Off},
        {"true", LowBatteryLevel::Percent20, ChargeLimitLevel::Off},
        {"null", LowBatteryLevel::Percent20, ChargeLimitLevel::Off},
        {"[10]", LowBatteryLevel::Percent20, ChargeLimitLevel::Off},
        {"100000000000000000000000", LowBatteryLevel::Percent20, ChargeLimitLevel::Off},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(R"({"low_battery_percent": )") + c.value +
                                 R"(, "charge_limit_percent": )" + c.value + "}";
        const Settings s = settings_from_text(text);
        EXPECT_EQ(s.low_battery_percent(), c.low) << c.value;
        EXPECT_EQ(s.charge_limit_percent(), c.limit) << c.value;
    }
}

TEST(Settings, ReminderLevelsAreStoredOnlyOnceSetAndAsNumbers) {
    Settings s;
    // Although the defaults are Percent20 and Off, neither key appears in the default text.
    EXPECT_EQ(s.low_battery_percent(), LowBatteryLevel::Percent20);
    EXPECT_EQ(s.charge_limit_percent(), ChargeLimitLevel::Off);
    EXPECT_EQ(settings_to_text(s), settings_to_text(Settings()));
    s.set_charge_limit_percent(ChargeLimitLevel::Percent85);
    s.set_low_battery_percent(LowBatteryLevel::Off);
    // The two keys follow the six defaults in the order they were set, charge limit first, and are
    // written as plain numbers.
    EXPECT_EQ(settings_to_text(s), "{\n    \"high_drain_notify\": true,\n"
                                   "    \"power_state_notify\": true,\n"
                                   "    \"close_to_tray\": true,\n    \"first_run\": true,\n"
                                   "    \"tray_icon_style\": \"default\",\n"
                                   "    \"startup_minimized\": false,\n"
                                   "    \"charge_limit_percent\": 85,\n"
                                   "    \"low_battery_percent\": 0\n}");
    const Settings read = settings_from_text(settings_to_text(s));
    EXPECT_EQ(read.low_battery_percent(), LowBatteryLevel::Off);
    EXPECT_EQ(read.charge_limit_percent(), ChargeLimitLevel::Percent85);
}

TEST(Settings, NumbersOfOtherKeysAreWrittenBackExactly) {
    // Integers beyond 64 bits used to come back as rounded floats.
    const std::string text = R"({
    "high_drain_notify": true,
    "power_state_notify": true,
    "close_to_tray": true,
    "first_run": false,
    "tray_icon_style": "default",
    "startup_minimized": false,
    "big": 123456789012345678901234567890,
    "small": -98765432109876543210987654321,
    "edges": [
        18446744073709551615,
        18446744073709551616,
        -9223372036854775808,
        -9223372036854775809
    ],
    "floats": [
        1.5,
        1e+300,
        -0.0
    ],
    "empty": {},
    "none": []
})";
    const LoadedSettings loaded = read_settings_text(text);
    ASSERT_EQ(loaded.problem, std::nullopt);
    // Byte equality also covers the layout: floats, the empty object and the empty array must
    // print as written.
    EXPECT_EQ(settings_to_text(loaded.settings), text);
    // The file's layout is nlohmann's own wherever it could already write
    // the values.
    nlohmann::ordered_json plain = nlohmann::ordered_json::parse(text);
    plain.erase("big");
    plain.erase("small");
    plain.erase("edges");
    EXPECT_EQ(settings_json_text(plain), plain.dump(4, ' ', true));
}

TEST(Settings, AFailedSaveLeavesTheOldFileWhole) {
    TempDir dir;
    const auto path = dir / "config.json";
    // A folder in the file's place: the new file is written but cannot be
    // renamed over it, so the save fails after the write.
    std::filesystem::create_directory(path);
    write_bytes(path / "keep", "{\"close_to_tray\": false}");
    Settings s;
    s.set_first_run(false);
    save_settings(s, path);
    EXPECT_EQ(read_bytes(path / "keep"), "{\"close_to_tray\": false}");
    // The folder's own file is untouched and the directory holds only that folder, so no temporary
    // file remains after the failed rename.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
} // namespace cellora
