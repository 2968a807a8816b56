#pragma once
// Our strings are UTF-8; the wide (W) Win32 calls speak UTF-16. The ANSI (A)
// calls would go through the user's code page and lose every character it
// lacks, so every text that crosses to Win32 passes through here.
#include <windows.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace cellora::platform {

// Throws std::runtime_error on text that is not valid UTF-8.
inline std::wstring to_utf16(std::string_view text) {
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) throw std::runtime_error("text is not valid UTF-8");
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        wide.data(), length);
    return wide;
}

// A lone surrogate (possible in names that other programs wrote) becomes
// U+FFFD instead of failing: these texts are only shown or compared.
inline std::string to_utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                        nullptr, nullptr);
    return text;
}

// The system's own text for a Win32 error code, in the user's language,
// without the trailing line break; the bare number when there is none.
inline std::string win32_error_text(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (length > 0 && buffer) text.assign(buffer, length);
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    std::string message = to_utf8(text);
    if (message.empty()) message = "error";
    return message + " (" + std::to_string(code) + ")";
}

} // namespace cellora::platform
