#pragma once
// A place of the test's own for the autostart entry, and a look at what it
// holds: an XDG config folder inside the test's folder on Linux, a registry
// key of the test's own on Windows (the real Run key stays untouched).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/autostart_store.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/windows/autostart_registry.h"
#include "platform/windows/wide_text.h"
#else
#include <cstdlib>

#include "support/temp_dir.h"
#endif

namespace cellora::testing {

#ifdef _WIN32

class AutostartSandbox {
public:
    explicit AutostartSandbox(const std::filesystem::path& dir)
        : key_("Software\\Cellora tests\\" + dir.filename().string()) {}
    ~AutostartSandbox() { RegDeleteTreeW(HKEY_CURRENT_USER, platform::to_utf16(key_).c_str()); }
    AutostartSandbox(const AutostartSandbox&) = delete;
    AutostartSandbox& operator=(const AutostartSandbox&) = delete;

    std::unique_ptr<platform::AutostartStore> store() const {
        return platform::create_registry_autostart_store(key_, platform::AUTOSTART_VALUE_NAME);
    }
    // The command line that the entry starts; empty when there is no entry.
    std::string command() const {
        const std::wstring key = platform::to_utf16(key_);
        const std::wstring name = platform::to_utf16(platform::AUTOSTART_VALUE_NAME);
        DWORD size = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr,
                         nullptr, &size) != ERROR_SUCCESS)
            return {};
        std::wstring data(size / sizeof(wchar_t), L'\0');
        RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr,
                     data.data(), &size);
        data.resize(size / sizeof(wchar_t) - 1); // the stored terminating null
        return platform::to_utf8(data);
    }
    bool has_entry() const { return store()->has_entry(); }
    // An entry that the user or another program made.
    void write_by_hand() const { store()->write_entry("written by hand"); }

private:
    std::string key_;
};

#else

class AutostartSandbox {
public:
    explicit AutostartSandbox(const std::filesystem::path& dir) : xdg_(dir / "xdg") {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_xdg_ = old;
        ::setenv("XDG_CONFIG_HOME", xdg_.c_str(), 1);
    }
    ~AutostartSandbox() {
        if (old_xdg_)
            ::setenv("XDG_CONFIG_HOME", old_xdg_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    AutostartSandbox(const AutostartSandbox&) = delete;
    AutostartSandbox& operator=(const AutostartSandbox&) = delete;

    std::unique_ptr<platform::AutostartStore> store() const {
        return platform::create_autostart_store();
    }
    // The command line that the entry starts (its Exec line); empty when
    // there is no entry.
    std::string command() const {
        const std::string text = read_bytes(entry());
        const auto at = text.find("\nExec=");
        if (at == std::string::npos) return {};
        const auto begin = at + 6;
        return text.substr(begin, text.find('\n', begin) - begin);
    }
    bool has_entry() const { return std::filesystem::exists(entry()); }
    // An entry that the user or another program made.
    void write_by_hand() const {
        std::filesystem::create_directories(entry().parent_path());
        write_bytes(entry(), "written by hand");
    }

private:
    std::filesystem::path entry() const { return xdg_ / "autostart" / "cellora.desktop"; }

    std::filesystem::path xdg_;
    std::optional<std::string> old_xdg_;
};

#endif

} // namespace cellora::testing
