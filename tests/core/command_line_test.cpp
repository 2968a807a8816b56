#include "core/command_line.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

namespace cellora {
namespace {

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
    };
    for (const auto& [args, mode] : cases) EXPECT_EQ(choose_mode(args), mode) << args.size();
}

TEST(CommandLineTexts, VersionComesFromTheProjectAndHelpNamesEveryWayToStart) {
    // CELLORA_PROJECT_VERSION is handed over by CMake from project(... VERSION ...).
    EXPECT_EQ(version_text(), std::string("Cellora ") + CELLORA_PROJECT_VERSION);
    const std::string help = help_text();
    for (const char* part : {"cellora  ", "--minimized", "--cli", "--version", "--help",
                             "CELLORA_BATTERY=sim", "CELLORA_SIM_SEED", "CELLORA_POWER_SUPPLY"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
    EXPECT_EQ(help.back(), '\n');
}

} // namespace
} // namespace cellora
