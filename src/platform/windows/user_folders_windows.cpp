#include "platform/user_folders.h"

#include <windows.h>

#include <shlobj.h>
// SHGetKnownFolderPath needs the folder's GUID defined somewhere; defining it
// here spares us a link to libuuid for one constant.
#include <initguid.h>

#include <knownfolders.h>

#include <string>
#include <system_error>

namespace cellora::platform {

std::filesystem::path user_data_dir() {
    PWSTR folder = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
    std::filesystem::path base;
    if (SUCCEEDED(hr) && folder) base = folder;
    CoTaskMemFree(folder);
    if (base.empty()) {
        // Without a shell profile the environment still names the folder.
        const DWORD size = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
        if (size > 0) {
            std::wstring value(size, L'\0');
            const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), size);
            value.resize(length);
            base = value;
        }
    }
    // Unknown: the caller keeps the files beside the program.
    if (base.empty()) return {};
    return base / L"Cellora";
}

std::filesystem::path user_runtime_dir() {
    std::error_code ec;
    const auto temp = std::filesystem::temp_directory_path(ec);
    if (ec) throw std::system_error(ec, "the temporary folder is unknown");
    return temp;
}

std::string instance_channel_name(std::string_view key) {
    return "cellora-" + std::string(key);
}

FolderTrust folder_trust(const std::filesystem::path&) {
    return FolderTrust::Own;
}

} // namespace cellora::platform
