#include "core/settings.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace cellora {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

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
    Settings s = load_settings(path);
    EXPECT_FALSE(s.close_to_tray());
    EXPECT_EQ(s.tray_icon_style(), "white");
    EXPECT_TRUE(s.high_drain_notify());
    s.set("first_run", false);
    save_settings(s, path);
    save_settings(load_settings(path), path);
    EXPECT_EQ(read_bytes(path),
              read_bytes(std::filesystem::path(CELLORA_TEST_DATA) / "config_golden.json"));
    EXPECT_FALSE(std::filesystem::exists(dir / "config.json.tmp"));
}

TEST(Settings, BrokenOrMissingFilesGiveTheDefaultsAndStayUntouched) {
    TempDir dir;
    const std::pair<const char*, std::string> cases[] = {
        {"not json", "{\"close_to_tray\": false"},
        {"an array", "[false]"},
        {"invalid utf-8", "{\"note\": \"\xff\", \"close_to_tray\": false}"},
        {"empty", ""},
    };
    for (const auto& [name, bytes] : cases) {
        const auto path = dir / name;
        write_bytes(path, bytes);
        EXPECT_EQ(load_settings(path).json(), Settings().json()) << name;
        EXPECT_EQ(read_bytes(path), bytes) << name;
    }
    EXPECT_EQ(load_settings(dir / "missing.json").json(), Settings().json());
}

TEST(Settings, ValuesAreTakenByTheirTruthWithoutATypeTest) {
    const auto s = settings_from_text(
        R"({"close_to_tray": 0, "high_drain_notify": "no", "power_state_notify": null,)"
        R"( "startup_minimized": [1], "tray_icon_style": 3})");
    EXPECT_FALSE(s.close_to_tray());
    EXPECT_TRUE(s.high_drain_notify()); // a non-empty text is true
    EXPECT_FALSE(s.power_state_notify());
    EXPECT_TRUE(s.startup_minimized());
    EXPECT_NE(s.tray_icon_style(), "white");
}

TEST(Settings, AFailedSaveLeavesTheOldFileWhole) {
    TempDir dir;
    const auto path = dir / "config.json";
    // A folder in the file's place: the new file is written but cannot be
    // renamed over it, so the save fails after the write.
    std::filesystem::create_directory(path);
    write_bytes(path / "keep", "{\"close_to_tray\": false}");
    Settings s;
    s.set("first_run", false);
    save_settings(s, path);
    EXPECT_EQ(read_bytes(path / "keep"), "{\"close_to_tray\": false}");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
} // namespace cellora
