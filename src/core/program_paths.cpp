#include "core/program_paths.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <system_error>

#include "platform/system.h"
#include "platform/user_folders.h"

namespace cellora {

std::string path_to_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

bool folder_is_writable(const std::filesystem::path& folder) {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto probe =
        folder / (".cellora-write-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    bool ok;
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        ok = static_cast<bool>(out);
    }
    std::error_code ec;
    std::filesystem::remove(probe, ec);
    return ok;
}

namespace {

std::string refusal_line(const std::filesystem::path& folder, platform::FolderTrust trust) {
    const char* why =
        trust == platform::FolderTrust::OtherOwner ? "它属于另一个用户" : "其他用户可以在其中写入";
    return "数据文件夹不安全，Cellora 不在其中读写: " + path_to_utf8(folder) + " (" + why + ")";
}

} // namespace

WorkingDirChoice choose_working_dir(const std::filesystem::path& exe_dir,
                                    const std::filesystem::path& user_dir) {
    std::string refusal;
    if (folder_is_writable(exe_dir)) {
        const auto trust = platform::folder_trust(exe_dir);
        if (trust == platform::FolderTrust::Own) return {exe_dir, {}};
        refusal = refusal_line(exe_dir, trust);
    }
    if (!user_dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(user_dir, ec);
        if (!ec && folder_is_writable(user_dir)) {
            const auto trust = platform::folder_trust(user_dir);
            if (trust == platform::FolderTrust::Own) return {user_dir, {}};
            refusal = refusal_line(user_dir, trust);
        }
    }
    if (!refusal.empty()) return {{}, refusal};
    return {exe_dir, {}};
}

std::filesystem::path resource_dir(const std::filesystem::path& exe_dir) {
    const auto installed = exe_dir.parent_path() / "share" / "cellora";
    std::error_code ec;
    if (std::filesystem::is_directory(installed, ec)) return installed;
    return exe_dir;
}

std::filesystem::path resource_path(std::string_view relative_path) {
    return resource_dir(platform::executable_path().parent_path()) / path_from_utf8(relative_path);
}

} // namespace cellora
