// The autostart entry in the real registry (of the test's own wine prefix):
// on a key of the test's own, and on the Run key itself.
#include "platform/windows/autostart_registry.h"

#include <windows.h>

#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace cellora::platform {
namespace {

using ::testing::HasSubstr;

// Parent of the test-owned keys; the fixture's suite teardown deletes this whole tree, and the
// tests outside the fixture delete their own subtrees under it.
const std::string TEST_ROOT = "Software\\Cellora tests";

// The value as the registry holds it, read past the store under test.
struct RawValue {
    DWORD type = REG_NONE;
    std::wstring text;
};

// Reads twice: first with no buffer, to learn the value's size in bytes, then into a buffer built
// from that size. A missing key or value, or a failure of either call, gives nullopt. RRF_NOEXPAND
// keeps expandable text as stored.
std::optional<RawValue> raw_value(const std::string& key, const std::string& name) {
    const std::wstring wide_key(key.begin(), key.end());
    const std::wstring wide_name(name.begin(), name.end());
    DWORD type = REG_NONE, size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, wide_key.c_str(), wide_name.c_str(),
                     RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    // One wchar_t beyond the reported size: 10 bytes gives a buffer of 6 characters.
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, wide_key.c_str(), wide_name.c_str(),
                     RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    // The second call leaves in `size` the bytes it wrote, so the string is cut to those. For
    // REG_SZ that count includes the terminating null: "ab" is 6 bytes, which becomes 3 characters
    // here and "ab" after the next line.
    data.resize(size / sizeof(wchar_t));
    // Only REG_SZ drops a trailing null; other types keep every byte read, so a REG_DWORD's 4
    // bytes become 2 wchar_t.
    if (type == REG_SZ && !data.empty() && data.back() == L'\0') data.pop_back();
    return RawValue{type, data};
}

// Each test runs once on a key under TEST_ROOT ("own") and once on the real Run key ("run").
class AutostartRegistry : public ::testing::TestWithParam<const char*> {
protected:
    // Runs once after the whole suite and removes TEST_ROOT with everything below it. The Run key
    // itself stays; the tests remove their own value there.
    static void TearDownTestSuite() {
        const std::wstring root(TEST_ROOT.begin(), TEST_ROOT.end());
        RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str());
    }
    std::string key() const {
        const std::string which = GetParam();
        // For example, "own" becomes "Software\\Cellora tests\\own".
        return which == "run" ? RUN_KEY_PATH : TEST_ROOT + "\\" + which;
    }
};

TEST_P(AutostartRegistry, WriteOverwriteAndRemoveTheEntry) {
    const auto store = create_registry_autostart_store(key(), AUTOSTART_VALUE_NAME);
    store->remove_entry(); // from an earlier, interrupted run
    EXPECT_FALSE(store->has_entry());

    // A path outside the user's code page survives the trip: UTF-8 in, UTF-16 stored.
    const std::string command = "\"C:\\Users\\Zoë\\电池监控 😀\\cellora.exe\"";
    store->write_entry(command);
    EXPECT_TRUE(store->has_entry());
    auto raw = raw_value(key(), AUTOSTART_VALUE_NAME);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(raw->text,
              L"\"C:\\Users\\Zo\u00EB\\\u7535\u6C60\u76D1\u63A7 \U0001F600\\cellora.exe\"");

    // A second write replaces the value; the raw read shows only the new text.
    store->write_entry(command + " --minimized");
    raw = raw_value(key(), AUTOSTART_VALUE_NAME);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->text,
              L"\"C:\\Users\\Zo\u00EB\\\u7535\u6C60\u76D1\u63A7 \U0001F600\\cellora.exe\" "
              L"--minimized");

    store->remove_entry();
    EXPECT_FALSE(store->has_entry());
    // The value itself is gone after removal, not left empty.
    EXPECT_FALSE(raw_value(key(), AUTOSTART_VALUE_NAME));
    // Removing an entry that is already absent must not throw.
    EXPECT_NO_THROW(store->remove_entry());
}

// The entry is on when the value exists, whatever someone wrote into it.
TEST_P(AutostartRegistry, AValueOfAnyKindWrittenByHandCounts) {
    const auto store = create_registry_autostart_store(key(), AUTOSTART_VALUE_NAME);
    store->write_entry("placeholder"); // makes sure the key exists
    const std::string path = key();
    const std::wstring wide_key(path.begin(), path.end());
    const DWORD one = 1;
    // Overwrites the store's string with a REG_DWORD of 1 under "Cellora"; has_entry must still
    // report an entry.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, wide_key.c_str(), L"Cellora", REG_DWORD, &one,
                              sizeof one),
              ERROR_SUCCESS);
    EXPECT_TRUE(store->has_entry());
    store->remove_entry();
    EXPECT_FALSE(store->has_entry());
}

INSTANTIATE_TEST_SUITE_P(Keys, AutostartRegistry, ::testing::Values("own", "run"));

TEST(AutostartRegistryKeys, AMissingKeyMeansNoEntryAndIsMadeOnWrite) {
    // Both "absent" and "Run" are missing, so the write has to create nested keys.
    const std::string key = TEST_ROOT + "\\absent\\Run";
    const auto store = create_registry_autostart_store(key, "Cellora");
    EXPECT_FALSE(store->has_entry());
    EXPECT_NO_THROW(store->remove_entry());
    store->write_entry("\"C:\\cellora.exe\"");
    EXPECT_TRUE(store->has_entry());
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Cellora tests\\absent");
}

TEST(AutostartRegistryKeys, TheProgramsStoreIsTheRunKeyValue) {
    // This store is given no key; the reads of the literal Run path below show where it writes.
    const auto store = create_autostart_store();
    store->remove_entry();
    EXPECT_FALSE(raw_value(RUN_KEY_PATH, "Cellora"));
    store->write_entry("\"C:\\cellora.exe\" --minimized");
    const auto raw = raw_value("Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Cellora");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->text, L"\"C:\\cellora.exe\" --minimized");
    EXPECT_TRUE(store->has_entry());
    store->remove_entry();
    EXPECT_FALSE(store->has_entry());
}

// A failure says which key and why, in the system's words.
TEST(AutostartRegistryKeys, AFailedWriteThrowsAReadableMessage) {
    // The registry refuses a lasting key under a volatile one.
    HKEY volatile_key = nullptr;
    // A volatile key lasts only until restart, and the registry refuses any lasting key below it,
    // so the store's write must fail.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Cellora tests\\volatile", 0, nullptr,
                              REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &volatile_key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(volatile_key);
    const std::string key = TEST_ROOT + "\\volatile\\Run";
    const auto store = create_registry_autostart_store(key, "Cellora");
    try {
        store->write_entry("\"C:\\cellora.exe\"");
        FAIL() << "wrote below a volatile key";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_THAT(message, HasSubstr(key));
        EXPECT_THAT(message, HasSubstr("(1021)")); // ERROR_CHILD_MUST_BE_VOLATILE
        // "(1021)" must come at least two characters after the end of the key, so some system text
        // lies between them. For a 30-character key at index 0, the code must start beyond index
        // 32.
        EXPECT_GT(message.find("(1021)"), message.find(key) + key.size() + 2)
            << "no system text before the code: " << message;
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Cellora tests\\volatile");
}

} // namespace
} // namespace cellora::platform
