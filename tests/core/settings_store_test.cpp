#include "core/settings_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "support/temp_dir.h"

namespace cellora {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

class SettingsStoreTest : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path path = dir / "config.json";
    std::filesystem::path kept = dir / "config.json.bad";
    std::ostringstream out;
};

TEST_F(SettingsStoreTest, AnUnreadableFileIsKeptAsideOnceBeforeTheFirstSaveOverIt) {
    const std::string broken = "{\"close_to_tray\": false, \"mine\": 1,}";
    write_bytes(path, broken);
    write_bytes(kept, "an older one");
    SettingsStore store(path, out);
    EXPECT_TRUE(store.get().close_to_tray()); // the defaults stand in
    EXPECT_EQ(read_bytes(path), broken) << "loading writes nothing";
    EXPECT_EQ(out.str(), "");

    store.update([](Settings& s) { s.set_first_run(false); });
    EXPECT_EQ(read_bytes(kept), broken);
    EXPECT_FALSE(load_settings(path).first_run());
    EXPECT_EQ(
        out.str(),
        "config.json 无法读取 (不是有效的 JSON)，已另存为 config.json.bad，设置从默认值开始。\n");

    // Later saves leave the kept file alone and say nothing more.
    write_bytes(kept, "the user's own copy");
    store.update([](Settings& s) { s.set_close_to_tray(false); });
    EXPECT_EQ(read_bytes(kept), "the user's own copy");
    const std::string said = out.str();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
}

TEST_F(SettingsStoreTest, ReadableOrMissingFilesKeepNothingAside) {
    for (const char* before : {"", "{\"mine\": 1}"}) {
        SCOPED_TRACE(before);
        std::filesystem::remove(path);
        if (*before) write_bytes(path, before);
        SettingsStore store(path, out);
        store.update([](Settings& s) { s.set_first_run(false); });
        EXPECT_FALSE(std::filesystem::exists(kept));
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(load_settings(path).json().contains("mine"), *before != '\0');
    }
}

TEST_F(SettingsStoreTest, ListenersHearWhichKeysChangedAndEverySaveIsWritten) {
    SettingsStore store(path, out);
    std::vector<std::pair<std::string, SettingKeys>> heard;
    Subscription first = store.subscribe([&](const Settings& s, const SettingKeys& changed) {
        heard.emplace_back("first:" + std::string(setting_text(s.chart_range())), changed);
    });
    Subscription second = store.subscribe([&](const Settings&, const SettingKeys& changed) {
        heard.emplace_back("second", changed);
    });

    store.update([](Settings& s) {
        s.set_chart_range(ChartRange::Day);
        s.set_close_to_tray(false);
        s.set_first_run(true); // already so: not a change
    });
    SettingKeys both;
    both.add(SettingKey::chart_range);
    both.add(SettingKey::close_to_tray);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], std::make_pair(std::string("first:24h"), both));
    EXPECT_EQ(heard[1].first, "second");

    // Setting what is already there saves again, and tells no one.
    std::filesystem::remove(path);
    store.update([](Settings& s) { s.set_chart_range(ChartRange::Day); });
    EXPECT_EQ(load_settings(path).chart_range(), ChartRange::Day);
    EXPECT_EQ(heard.size(), 2u);

    // An ended subscription hears nothing more; a listener may end its own.
    first.cancel();
    Subscription self;
    int self_heard = 0;
    self = store.subscribe([&](const Settings&, const SettingKeys&) {
        ++self_heard;
        self.cancel();
    });
    store.update([](Settings& s) { s.set_chart_range(ChartRange::All); });
    store.update([](Settings& s) { s.set_chart_range(ChartRange::Week); });
    EXPECT_EQ(self_heard, 1);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[2].first, "second");
    EXPECT_TRUE(heard[3].second.has(SettingKey::chart_range));
}

TEST_F(SettingsStoreTest, AFailedSaveKeepsTheChangeForThisRun) {
    SettingsStore store(path, out);
    // A folder in the file's place once loaded: the save cannot rename over it.
    std::filesystem::create_directory(path);
    int heard = 0;
    const Subscription sub = store.subscribe([&](const Settings&, const SettingKeys&) { ++heard; });
    store.update([](Settings& s) { s.set_close_to_tray(false); });
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_FALSE(store.get().close_to_tray());
    EXPECT_EQ(heard, 1);
}

} // namespace
} // namespace cellora
