/*
 * Tests command-line handling. choose_mode picks a Mode from whole, case-sensitive switches found
 * anywhere among the arguments, and report_file_argument returns the word after the first
 * --report. The version and help texts are checked for their content.
 */
#include "core/command_line.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

namespace cellora {
namespace {

// The cases fix a priority: Help beats Version, Version beats Report, Report beats Console,
// Console beats WindowHidden, and Window is the default. Switches with a changed case, a suffix, a
// value or a single dash are ignored.
TEST(ChooseMode, WholeCaseSensitiveSwitchesAnywhere) {
    using Args = std::vector<std::string_view>;
    const std::pair<Args, Mode> cases[] = {
        {{}, Mode::Window},
        {{"--minimized"}, Mode::WindowHidden},
        {{"--cli"}, Mode::Console},
        {{"--minimized", "x", "--cli"}, Mode::Console},
        {{"--Minimized"}, Mode::Window},
        {{"--cli=1", "-cli", "--minimized2"}, Mode::Window},
        {{"foo", "--minimized"}, Mode::WindowHidden},
        {{"--cli", "--version"}, Mode::Version},
        {{"--version", "--minimized", "--help"}, Mode::Help},
        {{"-h", "-v", "--Help", "--version=1", "help"}, Mode::Window},
        {{"--report", "r.html"}, Mode::Report},
        {{"--cli", "--minimized", "--report", "r.html"}, Mode::Report},
        {{"--report", "r.html", "--version"}, Mode::Version},
        {{"--report"}, Mode::Report},
        {{"--Report", "r.html", "--report=r.html"}, Mode::Window},
    };
    for (const auto& [args, mode] : cases) EXPECT_EQ(choose_mode(args), mode) << args.size();
}

// The first --report wins, and the word after it is taken as is even if it looks like a switch. If
// --report is last or absent, the result is empty.
TEST(ChooseMode, TheReportFileIsTheArgumentAfterTheSwitch) {
    using Args = std::vector<std::string_view>;
    const std::pair<Args, std::string_view> cases[] = {
        {{"--report", "r.html"}, "r.html"},
        {{"--cli", "--report", "--cli"}, "--cli"}, // a file may have any name
        {{"--report", "a.json", "--report", "b.json"}, "a.json"},
        {{"--report"}, ""},
        {{"r.html"}, ""},
    };
    for (const auto& [args, file] : cases) EXPECT_EQ(report_file_argument(args), file) << file;
}

TEST(CommandLineTexts, VersionComesFromTheProjectAndHelpNamesEveryWayToStart) {
    // CELLORA_PROJECT_VERSION is handed over by CMake from project(... VERSION ...).
    EXPECT_EQ(version_text(), std::string("Cellora ") + CELLORA_PROJECT_VERSION);
    // The help text must mention every switch and environment variable and end with a newline.
    const std::string help = help_text();
    for (const char* part :
         {"cellora  ", "--minimized", "--cli", "--report 文件", "--version", "--help",
          "CELLORA_BATTERY=sim", "CELLORA_SIM_SEED", "CELLORA_POWER_SUPPLY"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
    EXPECT_EQ(help.back(), '\n');
}

} // namespace
} // namespace cellora
