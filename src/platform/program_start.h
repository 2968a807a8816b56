#pragma once
// Starting another program and leaving it to run on its own: the console
// companion of the Windows build hands the window forms to the window program.
#include <filesystem>
#include <string>
#include <vector>

namespace cellora::platform {

// Starts `program` with `arguments` (each passed as one argument, whatever
// spaces or quotes it holds) and returns without waiting for it. Throws
// std::system_error when it cannot be started.
void start_program(const std::filesystem::path& program, const std::vector<std::string>& arguments);

} // namespace cellora::platform
