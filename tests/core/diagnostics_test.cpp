/*
 * Each report writes one line of time, place and reason to a stream; only when a folder has been
 * set does it also append that line to a debug file there, which is rotated to a single ".1" copy
 * at a size limit. The fixture sends the stream into a string and takes the time from a test clock
 * through redirect_for_test. Its destructor stops the file and removes the redirection, so the
 * module-level state each test changes is undone before the next.
 */
#include "core/diagnostics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../support/temp_dir.h"
#include "../support/test_clock.h"

namespace cellora {
namespace {

// The whole file as bytes; a missing file gives an empty string because the failed stream yields
// no characters.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class DiagnosticsTest : public ::testing::Test {
protected:
    DiagnosticsTest() { diagnostics::redirect_for_test(&out, &clock); }
    // Undoes what the constructor and the test set, stopping the file first and then removing the
    // redirection.
    ~DiagnosticsTest() override {
        diagnostics::stop_keeping();
        diagnostics::redirect_for_test(nullptr, nullptr);
    }
    std::ostringstream out;
    // The time has 500000 microseconds, yet lines show :49, so the fraction is cut rather than
    // rounded.
    testing::TestClock clock{from_civil({2026, 12, 16, 20, 17, 49, 500000})};
    testing::TempDir dir;
};

TEST_F(DiagnosticsTest, OneLineOfTimePlaceAndReasonOnStandardError) {
    diagnostics::report("log", "row dropped: [Errno 28] No space left on device");
    EXPECT_EQ(out.str(),
              "2026-12-16T20:17:49 log: row dropped: [Errno 28] No space left on device\n");
    // No folder was set, so no debug file appears.
    EXPECT_FALSE(std::filesystem::exists(dir / diagnostics::DEBUG_LOG_FILE));
}

TEST_F(DiagnosticsTest, TheFileIsKeptOnlyWhenAskedFor) {
    // A null value, "0", empty and "yes" each leave the file off; "1" below turns it on.
    for (const char* value : {static_cast<const char*>(nullptr), "0", "", "yes"}) {
        diagnostics::keep_in_folder_when_asked(dir.path(), value);
        diagnostics::report("settings", "not asked");
        EXPECT_FALSE(std::filesystem::exists(dir / diagnostics::DEBUG_LOG_FILE));
    }
    diagnostics::keep_in_folder_when_asked(dir.path(), "1");
    diagnostics::report("settings", "save failed");
    diagnostics::report("dbus", "no answer");
    EXPECT_EQ(read_file(dir / diagnostics::DEBUG_LOG_FILE),
              "2026-12-16T20:17:49 settings: save failed\n"
              "2026-12-16T20:17:49 dbus: no answer\n");
    // Standard error still gets every line.
    EXPECT_NE(out.str().find("settings: not asked"), std::string::npos);
    EXPECT_NE(out.str().find("dbus: no answer"), std::string::npos);
}

TEST_F(DiagnosticsTest, AFullFileIsRotatedOnceAndNeverOutgrowsItsLimit) {
    diagnostics::keep_in_folder(dir.path());
    const std::string reason(1000, 'x');
    const std::size_t line_size = diagnostics::format_line(clock.time, "p", reason).size();
    // Lines worth more than twice the limit, so the file must fill, rotate, and pass the limit
    // again. The check for ".2" then shows that only one older file is kept.
    const std::size_t lines = 2 * diagnostics::DEBUG_LOG_LIMIT_BYTES / line_size + 10;
    for (std::size_t i = 0; i < lines; ++i) diagnostics::report("p", reason);
    const auto current = dir / diagnostics::DEBUG_LOG_FILE;
    const auto kept = dir / (std::string(diagnostics::DEBUG_LOG_FILE) + ".1");
    ASSERT_TRUE(std::filesystem::exists(kept));
    EXPECT_LE(std::filesystem::file_size(current), diagnostics::DEBUG_LOG_LIMIT_BYTES);
    EXPECT_LE(std::filesystem::file_size(kept), diagnostics::DEBUG_LOG_LIMIT_BYTES);
    // The kept file is within one line of the limit, so rotation waited until the next line would
    // no longer fit.
    EXPECT_GT(std::filesystem::file_size(kept), diagnostics::DEBUG_LOG_LIMIT_BYTES - line_size);
    // Whole lines on both sides of the cut.
    EXPECT_EQ(std::filesystem::file_size(current) % line_size, 0u);
    EXPECT_EQ(std::filesystem::file_size(kept) % line_size, 0u);
    // Nothing beyond the one file kept before.
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string(diagnostics::DEBUG_LOG_FILE) + ".2")));
}

TEST_F(DiagnosticsTest, AFolderThatCannotHoldTheFileLeavesStandardErrorWorking) {
    // The folder does not exist, so no file can be made, yet the stream line still appears and
    // report throws nothing out.
    diagnostics::keep_in_folder(dir / "missing" / "folder");
    diagnostics::report("log", "still said");
    EXPECT_EQ(out.str(), "2026-12-16T20:17:49 log: still said\n");
}

} // namespace
} // namespace cellora
