/*
 * Takes the working folder's lock through platform::InstanceLock, first on cellora.lock and then
 * on the spare file. It reads back what the holder wrote, derives a stable per-folder key, and
 * builds the texts shown when a start cannot go on.
 */
#include "core/single_instance.h"

#include <cstdint>
#include <system_error>

#include <fmt/format.h>

#include "core/error_reason.h"
#include "core/program_paths.h"

namespace cellora {

namespace {

// Whether cellora.lock can be the lock; else every start uses the spare.
bool lock_file_usable() {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(INSTANCE_LOCK_FILE, ec);
    // Nothing under the name, or a regular file, means cellora.lock is read; symlink_status looks
    // at a link itself, so a link sends readers to the spare.
    return !std::filesystem::exists(status) || std::filesystem::is_regular_file(status);
}

} // namespace

FolderLock lock_working_folder(std::string_view holder) {
    FolderLock result;
    std::error_code first_error;
    // The first file that answers decides: held or busy returns at once. Only a thrown error moves
    // on to the spare, and the first error is the one reported.
    for (const char* file : {INSTANCE_LOCK_FILE, SPARE_LOCK_FILE}) {
        try {
            result.lock = platform::InstanceLock::try_acquire(file, holder);
            result.outcome = result.lock ? FolderLock::Outcome::Held : FolderLock::Outcome::Busy;
            return result;
        } catch (const std::system_error& e) {
            if (!first_error) first_error = e.code();
        }
    }
    result.outcome = FolderLock::Outcome::Refused;
    std::error_code ec;
    result.refusal =
        lock_refusal_line(std::filesystem::current_path(ec), error_reason(first_error));
    return result;
}

std::string working_folder_holder() {
    const std::string text = platform::InstanceLock::read_text(
        lock_file_usable() ? INSTANCE_LOCK_FILE : SPARE_LOCK_FILE);
    // A holder that is still writing shows no line end yet: nothing to go by.
    const auto end = text.find('\n');
    // With no newline yet, e.g. a text of "win", the holder counts as unknown instead of being
    // read as a partial word.
    return end == std::string::npos ? std::string() : text.substr(0, end);
}

std::string instance_key(const std::filesystem::path& canonical_folder) {
    // FNV-1a: stable across builds and platforms, unlike std::hash.
    std::uint64_t hash = 14695981039346656037ull;
    // The folder's UTF-8 bytes are hashed, and the {:016x} format pads to sixteen hex digits, so
    // every key has the same length.
    for (const char c : path_to_utf8(canonical_folder)) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return fmt::format("{:016x}", hash);
}

std::string lock_refusal_line(const std::filesystem::path& folder, const std::string& reason) {
    return "无法锁定数据文件夹中的 " + std::string(INSTANCE_LOCK_FILE) +
           "，Cellora 不启动，以免两个程序同时记录: " + path_to_utf8(folder) + " (" + reason + ")";
}

std::string console_busy_line(const std::filesystem::path& folder) {
    return "另一个 Cellora 正在使用数据文件夹 " + path_to_utf8(folder) + "，控制台监控不启动。";
}

std::string window_beside_console_text(const std::filesystem::path& folder) {
    return "控制台监控 (--cli) 正在向这个数据文件夹记录电池日志:\n" + path_to_utf8(folder) +
           "\n\n请先停止它，再打开窗口。";
}

std::string window_beside_silent_holder_text(const std::filesystem::path& folder) {
    return "另一个 Cellora 正在使用这个数据文件夹，但没有回应:\n" + path_to_utf8(folder) +
           "\n\n请先结束它，再打开窗口。";
}

} // namespace cellora
