#pragma once
// Why a file or folder could not be used, in the user's words: the lines that
// end a start name the folder and this reason, never a bare errno text.
#include <string>
#include <system_error>

namespace cellora {

// The reason for an errno value (Windows errors come mapped to errno).
std::string error_reason(int error_number);
// The same for a system error of either category.
std::string error_reason(const std::error_code& code);

} // namespace cellora
