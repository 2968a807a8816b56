/*
 * Tests the Linux autostart store through the core calls set_startup and check_startup, with
 * XDG_CONFIG_HOME pointed at a temporary folder so that the entry lands in
 * autostart/cellora.desktop inside it. The fixture saves the variable in SetUp and puts it back in
 * TearDown. Each test then checks the exact desktop file that is written, how a path is quoted in
 * its Exec line, and what happens when the folder cannot be made or the path holds a line break.
 */
#include <stdlib.h>

#include <gtest/gtest.h>

#include <sstream>

#include "core/autostart.h"
#include "platform/autostart_store.h"
#include "support/temp_dir.h"

namespace cellora {
namespace {

using testing::read_bytes;
using testing::TempDir;

// Points the XDG configuration folder at a temporary one for one test.
class XdgAutostart : public ::testing::Test {
protected:
    void SetUp() override {
        // Only a variable that was set is remembered, so TearDown can tell restoring it apart from
        // unsetting it.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old;
        ::setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    }
    void TearDown() override {
        if (saved_)
            ::setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    // The file every test inspects; it lies under the temporary folder only while SetUp's value of
    // XDG_CONFIG_HOME is in force.
    std::filesystem::path entry() const { return dir_ / "autostart" / "cellora.desktop"; }

    TempDir dir_;
    std::optional<std::string> saved_;
    // Member initialisers run when the fixture is built, before SetUp sets the variable, so
    // entry() matches where the store writes only if the store looks the folder up on each call.
    std::unique_ptr<platform::AutostartStore> store_ = platform::create_autostart_store();
};

TEST_F(XdgAutostart, TheEntryIsTheDesktopFileAndItsExecLine) {
    std::ostringstream out;
    EXPECT_FALSE(check_startup(*store_));
    // The last flag adds --minimized to the Exec line, as the expected text shows; with false
    // (below) the line ends right after the quoted path.
    set_startup(*store_, "/opt/cellora/bin/cellora", true, true, out);
    EXPECT_TRUE(check_startup(*store_));
    EXPECT_EQ(read_bytes(entry()), "[Desktop Entry]\nType=Application\nName=Cellora\n"
                                   "Comment=Battery monitor\n"
                                   "Icon=io.github.cellora.Cellora\n"
                                   "Exec=\"/opt/cellora/bin/cellora\" --minimized\n"
                                   "Terminal=false\nX-GNOME-Autostart-enabled=true\n");
    set_startup(*store_, "/opt/cellora/bin/cellora", true, false, out);
    EXPECT_NE(read_bytes(entry()).find("Exec=\"/opt/cellora/bin/cellora\"\n"), std::string::npos);
    set_startup(*store_, "/opt/cellora/bin/cellora", false, false, out);
    EXPECT_FALSE(std::filesystem::exists(entry()));
    // Turning startup off when no entry exists must stay silent: `out` is still empty after all
    // four calls.
    set_startup(*store_, "/opt/cellora/bin/cellora", false, false, out); // already gone
    EXPECT_EQ(out.str(), "");
}

TEST_F(XdgAutostart, PathCharactersThatMeanSomethingToLaunchersAreEscaped) {
    std::ostringstream out;
    // The path holds a space, `$HOME`, backquotes, a backslash and double quotes, one of each kind
    // that needs escaping.
    set_startup(*store_, "/home/a b/$HOME/`x`/back\\slash/\"q\"/cellora", true, false, out);
    // Inside the quotes " ` $ \ take a backslash; the file format then doubles
    // every backslash.
    EXPECT_NE(
        read_bytes(entry()).find(
            "Exec=\"/home/a b/\\\\$HOME/\\\\`x\\\\`/back\\\\\\\\slash/\\\\\"q\\\\\"/cellora\"\n"),
        std::string::npos)
        << read_bytes(entry());
    EXPECT_EQ(out.str(), "");
}

TEST_F(XdgAutostart, AFolderThatCannotBeMadeIsReportedAndAHandWrittenEntryCounts) {
    // A plain file named autostart stops the folder from being made, so the write fails and is
    // reported on `out` rather than thrown.
    testing::write_bytes(dir_ / "autostart", "a plain file where the folder should be");
    std::ostringstream out;
    set_startup(*store_, "/opt/cellora", true, false, out);
    EXPECT_EQ(out.str().rfind("Startup setting error: ", 0), 0u) << out.str();
    EXPECT_FALSE(check_startup(*store_));

    std::filesystem::remove(dir_ / "autostart");
    std::filesystem::create_directories(dir_ / "autostart");
    // check_startup counts the file as present whatever its contents, so an entry the user wrote
    // by hand is reported as enabled.
    testing::write_bytes(entry(), "anything at all");
    EXPECT_TRUE(check_startup(*store_));
}

TEST_F(XdgAutostart, APathWithALineBreakIsRefusedNotWrittenHalf) {
    std::ostringstream out;
    // The line break would start a second Exec line, so the whole write is refused and no file is
    // left.
    set_startup(*store_, "/opt/evil\nExec=rm -rf ~/cellora", true, false, out);
    EXPECT_EQ(out.str().rfind("Startup setting error: ", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(entry()));
}

} // namespace
} // namespace cellora
