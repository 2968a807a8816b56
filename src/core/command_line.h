#pragma once
// The command line: which mode a start runs, and the texts of --help and --version.
#include <span>
#include <string>
#include <string_view>

namespace cellora {

enum class Mode { Console, Window, WindowHidden, Help, Version, Report };

// Switches count as whole, case-sensitive arguments anywhere on the line;
// --help wins over --version, which wins over --report, which wins over
// --cli, which wins over --minimized; every other argument is ignored.
Mode choose_mode(std::span<const std::string_view> args);

// The argument after the first --report; empty when it is the last argument.
std::string_view report_file_argument(std::span<const std::string_view> args);

// "Cellora x.y.z", without a line end.
std::string version_text();
// The ways to start the program and the environment it reads, one line each.
std::string help_text();

} // namespace cellora
