#include "platform/program_start.h"

#include <windows.h>

#include <system_error>

#include "platform/windows/wide_text.h"

namespace cellora::platform {
namespace {

// One argument as the C runtime's command-line parser reads it back:
// backslashes are literal except before a quote, where they are doubled.
void append_quoted(std::wstring& line, const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

} // namespace

void start_program(const std::filesystem::path& program,
                   const std::vector<std::string>& arguments) {
    std::wstring line;
    append_quoted(line, program.wstring());
    for (const std::string& argument : arguments) {
        line += L' ';
        append_quoted(line, to_utf16(argument));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // No handles inherited: the window program must not hold the console's
    // pipes open after the companion has ended, or a caller reading them
    // would wait for the window to close.
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "CreateProcessW");
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

} // namespace cellora::platform
