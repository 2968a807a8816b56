/*
 * Decides which folder holds the program's writable files, and where its resources live.
 * choose_working_dir takes the executable's folder only when it is not an installed copy, can be
 * written and belongs to the user. Otherwise it falls back to the per-user folder, creating it and
 * checking its ownership before probing it for writing. Writability is tested by really creating a
 * probe file and then removing it. Paths cross to and from text as UTF-8 through u8string.
 */
#include "core/program_paths.h"

#include <atomic>
#include <chrono>
#include <system_error>

#include "core/error_reason.h"
#include "platform/append_file.h"
#include "platform/system.h"
#include "platform/user_folders.h"

namespace cellora {

// Copies the UTF-8 bytes of the char8_t text into a plain string, byte for byte.
std::string path_to_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The probe name joins a steady-clock count with an atomic counter, so two probes in one run never
// share a name, even within one clock tick; a failed removal is ignored.
std::error_code folder_write_error(const std::filesystem::path& folder) {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto probe =
        folder / (".cellora-write-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    try {
        platform::open_append_file(probe);
    } catch (const std::system_error& e) {
        return e.code();
    }
    std::error_code ec;
    std::filesystem::remove(probe, ec);
    return {};
}

bool folder_is_writable(const std::filesystem::path& folder) {
    return !folder_write_error(folder);
}

namespace {

std::string refusal_line(const std::filesystem::path& folder, platform::FolderTrust trust) {
    const char* why = trust == platform::FolderTrust::OtherOwner ? "它属于另一个用户"
                      : trust == platform::FolderTrust::ForeignLink ? "它是另一个用户建立的链接"
                                                                    : "其他用户可以在其中写入";
    return "数据文件夹不安全，Cellora 不在其中读写: " + path_to_utf8(folder) + " (" + why + ")";
}

std::string unwritable_line(const std::filesystem::path& folder, const std::error_code& error) {
    return "数据文件夹无法写入，Cellora 不启动: " + path_to_utf8(folder) + " (" +
           error_reason(error) + ")";
}

} // namespace

WorkingDirChoice choose_working_dir(const std::filesystem::path& exe_dir,
                                    const std::filesystem::path& user_dir) {
    std::string refusal;
    // These are equal only when no installed resource folder exists; e.g. with /opt/c/bin as
    // exe_dir and /opt/c/share/cellora present, the executable's folder is skipped.
    if (resource_dir(exe_dir) == exe_dir) {
        if (const std::error_code ec = folder_write_error(exe_dir); ec) {
            refusal = unwritable_line(exe_dir, ec);
        } else {
            const auto trust = platform::folder_trust(exe_dir);
            if (trust == platform::FolderTrust::Own) return {exe_dir, {}};
            refusal = refusal_line(exe_dir, trust);
        }
    }
    // The executable folder's refusal is reported only when there is no user folder to fall back
    // on.
    if (user_dir.empty()) {
        if (refusal.empty()) refusal = "找不到这个用户的数据文件夹，Cellora 不启动";
        return {{}, refusal};
    }
    std::error_code ec;
    std::filesystem::create_directories(user_dir, ec);
    // Looked at before anything is written in it: a link another user put
    // in a shared folder would otherwise lead into a folder of their choice.
    const auto trust = platform::folder_trust(user_dir);
    if (trust != platform::FolderTrust::Own) return {{}, refusal_line(user_dir, trust)};
    // An error from creating the folder outranks the write probe, which is then not run.
    if (!ec) ec = folder_write_error(user_dir);
    if (ec) return {{}, unwritable_line(user_dir, ec)};
    return {user_dir, {}};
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
