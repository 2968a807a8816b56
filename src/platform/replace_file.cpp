/*
 * Replaces a file by writing the new content into a freshly named temporary beside the resolved
 * target and renaming it over the target, with every system call left to the replace_steps back
 * end. replace_file_from resolves the user's own links, keeps the old permission bits, retries the
 * temporary's name on a collision, then renames. After a successful rename it sweeps away
 * temporaries whose writing process has ended. Each temporary's name carries its writer's process
 * id, which is how the sweep tells an abandoned file from a write in progress.
 */
#include "platform/replace_file.h"

#include <charconv>
#include <random>
#include <string>

#include "platform/replace_file_steps.h"

namespace cellora::platform {

namespace {

namespace fs = std::filesystem;
namespace steps = replace_steps;

constexpr std::string_view TEMP_SUFFIX = ".tmp";
constexpr int NAME_ATTEMPTS = 16;

std::string utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path from_utf8(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

// "<name>.<pid>-<16 hex digits>.tmp": the writer's process id tells a later
// writer whether the file is a leftover or someone's write in progress.
std::string temp_name(std::string_view name, unsigned long pid, std::uint64_t random) {
    char hex[17];
    constexpr char DIGITS[] = "0123456789abcdef";
    // Fills from the right, so the digits read as the number itself, zero-padded: a random value
    // of 0xab gives "00000000000000ab".
    for (int i = 15; i >= 0; --i, random >>= 4) hex[i] = DIGITS[random & 0xf];
    hex[16] = '\0';
    return std::string(name) + "." + std::to_string(pid) + "-" + hex + std::string(TEMP_SUFFIX);
}

// The process id in a temporary's name of ours for `name`; nothing for any other file.
std::optional<unsigned long> temp_owner(std::string_view file, std::string_view name) {
    // The length check demands at least one character between the dot and ".tmp". Example: for
    // name "config.json", "config.json.42-00000000000000ff.tmp" leaves middle
    // "42-00000000000000ff" and yields 42.
    if (file.size() <= name.size() + 1 + TEMP_SUFFIX.size() || !file.starts_with(name) ||
        file[name.size()] != '.' || !file.ends_with(TEMP_SUFFIX))
        return std::nullopt;
    std::string_view middle = file.substr(name.size() + 1);
    middle.remove_suffix(TEMP_SUFFIX.size());
    const auto dash = middle.find('-');
    // Exactly 16 characters must follow the first dash.
    if (dash == std::string_view::npos || middle.size() - dash - 1 != 16) return std::nullopt;
    unsigned long pid = 0;
    const auto [end, error] = std::from_chars(middle.data(), middle.data() + dash, pid);
    if (error != std::errc() || end != middle.data() + dash) return std::nullopt;
    for (const char c : middle.substr(dash + 1))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    return pid;
}

void remove_leftovers(const fs::path& folder, std::string_view name) {
    const unsigned long self = steps::current_process_id();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = utf8(it->path().filename());
        const bool legacy = file == std::string(name) + std::string(TEMP_SUFFIX);
        const auto owner = temp_owner(file, name);
        // Temporaries carrying this process's own id are never removed here, since another of its
        // threads may still be writing one.
        if (legacy || (owner && *owner != self && !steps::process_running(*owner))) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

} // namespace

void replace_file(const fs::path& path, std::string_view bytes) {
    replace_file_from(path, [bytes](const ByteSink& write) { write(bytes); });
}

void replace_file_from(const fs::path& path, const std::function<void(const ByteSink&)>& produce) {
    const fs::path target = steps::resolve_own_links(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string name = utf8(target.filename());
    const std::optional<unsigned> mode = steps::file_mode(target);

    // One generator per thread, so concurrent replacements never share its state.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    fs::path temp;
    std::error_code error = std::make_error_code(std::errc::file_exists);
    // The loop goes on only while the name is taken; success or any other error ends it. Sixteen
    // collisions in a row leave error as file_exists.
    for (int attempt = 0; attempt < NAME_ATTEMPTS && error == std::errc::file_exists; ++attempt) {
        temp = folder / from_utf8(temp_name(name, steps::current_process_id(), random()));
        try {
            error = steps::write_new_file(temp, produce, mode);
        } catch (...) {
            std::error_code ignored;
            fs::remove(temp, ignored);
            throw;
        }
    }
    if (!error) error = steps::rename_over(temp, target);
    if (error) {
        // On file_exists the name belongs to someone else's file, so it must not be removed.
        if (error != std::errc::file_exists) {
            std::error_code ignored;
            fs::remove(temp, ignored);
        }
        throw fs::filesystem_error("replace_file", path, error);
    }
    // Reached only after the rename has succeeded.
    remove_leftovers(folder, name);
    // Older versions wrote their fixed-name temporary beside the link itself.
    if (target != path && path.has_filename())
        remove_leftovers(path.has_parent_path() ? path.parent_path() : fs::path("."),
                         utf8(path.filename()));
}

} // namespace cellora::platform
