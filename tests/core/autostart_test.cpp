/*
 * Checks set_startup and check_startup against MemoryStore, an in-memory platform::AutostartStore.
 * Its entry is an optional string, and each of its calls throws when fail is set.
 */
#include "core/autostart.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace cellora {
namespace {

class MemoryStore : public platform::AutostartStore {
public:
    std::optional<std::string> value;
    bool fail = false;
    bool has_entry() override {
        if (fail) throw std::runtime_error("access denied");
        return value.has_value();
    }
    void write_entry(const std::string& command) override {
        if (fail) throw std::runtime_error("access denied");
        value = command;
    }
    void remove_entry() override {
        if (fail) throw std::runtime_error("access denied");
        value.reset();
    }
};

TEST(Autostart, WritesTheQuotedPathWithOrWithoutTheHiddenSwitch) {
    MemoryStore store;
    std::ostringstream out;
    const std::filesystem::path exe = "/opt/My Apps/cellora";
    // The stored command quotes the path, spaces and all, and adds --minimized only when the flag
    // just before the stream is true.
    set_startup(store, exe, true, false, out);
    EXPECT_EQ(store.value, "\"/opt/My Apps/cellora\"");
    set_startup(store, exe, true, true, out);
    EXPECT_EQ(store.value, "\"/opt/My Apps/cellora\" --minimized");
    EXPECT_TRUE(check_startup(store));
    set_startup(store, exe, false, true, out);
    EXPECT_FALSE(check_startup(store));
    set_startup(store, exe, false, false, out); // already gone: nothing to report
    // No call printed anything, so successful changes are silent too.
    EXPECT_EQ(out.str(), "");
}

TEST(Autostart, AnyValueCountsAsOnAndFailuresReadAsOff) {
    MemoryStore store;
    store.value = "written by hand";
    EXPECT_TRUE(check_startup(store));
    store.fail = true;
    // check_startup turns the store's exception into false rather than letting it out.
    EXPECT_FALSE(check_startup(store));
}

TEST(Autostart, AFailedChangePrintsOneLineAndChangesNothing) {
    MemoryStore store;
    store.value = "\"old\"";
    store.fail = true;
    std::ostringstream out;
    set_startup(store, "/x/cellora", true, true, out);
    set_startup(store, "/x/cellora", false, false, out);
    // Each failing call prints one line, the exception text after a fixed prefix, and the stored
    // value stays as it was.
    EXPECT_EQ(out.str(),
              "Startup setting error: access denied\nStartup setting error: access denied\n");
    EXPECT_EQ(store.value, "\"old\"");
}

} // namespace
} // namespace cellora
