#include "core/settings_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "core/diagnostics.h"
#include "core/program_paths.h"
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

// Another program writing config.json in place (an editor's save, a script's
// `>`) may be caught half-way: the text is read again once the writer has
// had a pause, so a start then takes the whole file, not the defaults; a
// file whose bytes stand still is broken and is taken as such at once.
TEST_F(SettingsStoreTest, AFileCaughtHalfWrittenIsReadAgainOnceWhole) {
    const std::string whole = "{\n    \"first_run\": false,\n    \"close_to_tray\": false\n}";
    struct Case {
        std::string first;
        bool finished_by_writer; // the writer completes during the first pause
        int pauses;
        bool whole_taken;
    };
    const Case cases[] = {
        {"", true, 1, true},                          // truncated, not yet written
        {whole.substr(0, 20), true, 1, true},         // half written
        {"{\"first_run\": false,}", false, 1, false}, // broken for good
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        write_bytes(path, c.first);
        int pauses = 0;
        const LoadedSettings loaded = load_settings_file(path, [&] {
            if (++pauses == 1 && c.finished_by_writer) write_bytes(path, whole);
        });
        EXPECT_EQ(pauses, c.pauses);
        EXPECT_EQ(!loaded.problem.has_value(), c.whole_taken);
        EXPECT_EQ(loaded.settings.close_to_tray(), !c.whole_taken);
    }

    // A writer that never finishes: a bounded number of reads.
    write_bytes(path, "{");
    int pauses = 0;
    const LoadedSettings loaded = load_settings_file(path, [&] {
        // Built in place: "{" + std::string(n, ' ') trips mingw g++ 12's
        // -Wrestrict false alarm at -O3.
        std::string text(static_cast<std::size_t>(++pauses) + 1, ' ');
        text.front() = '{';
        write_bytes(path, text);
    });
    EXPECT_TRUE(loaded.problem.has_value());
    EXPECT_EQ(pauses, SETTINGS_MAX_READS - 1);
}

// A config.json that is there was written by an earlier start: even when it
// cannot be read, this start is no first run and must not greet.
TEST_F(SettingsStoreTest, AnUnreadableFileIsNoFirstRun) {
    write_bytes(path, "{\"first_run\": false, \"close_to_tray\": false,}");
    SettingsStore store(path, out);
    EXPECT_FALSE(store.get().first_run());
    EXPECT_TRUE(store.get().close_to_tray()); // the other defaults stand in

    std::filesystem::remove(path);
    SettingsStore fresh(path, out);
    EXPECT_TRUE(fresh.get().first_run()) << "no file: the very first start";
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

TEST_F(SettingsStoreTest, AFailedSaveKeepsTheChangeForThisRunAndLeavesItsLine) {
    std::ostringstream trace;
    diagnostics::redirect_for_test(&trace, nullptr);
    SettingsStore store(path, out);
    // A folder in the file's place once loaded: the save cannot rename over it.
    std::filesystem::create_directory(path);
    int heard = 0;
    const Subscription sub = store.subscribe([&](const Settings&, const SettingKeys&) { ++heard; });
    store.update([](Settings& s) { s.set_close_to_tray(false); });
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_FALSE(store.get().close_to_tray());
    EXPECT_EQ(heard, 1);
    diagnostics::redirect_for_test(nullptr, nullptr);
    EXPECT_NE(trace.str().find(" settings: " + path_to_utf8(path) + " not saved: "),
              std::string::npos)
        << trace.str();
}

} // namespace
} // namespace cellora
