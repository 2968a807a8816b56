#include "platform/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace cellora::platform {

namespace {

namespace fs = std::filesystem;

fs::path home_dir() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    // Started without a login environment (a service, `env -i`): the
    // password database still knows the user's home.
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir == '/')
        return found->pw_dir;
    return {};
}

// A folder that holds only this user's files: made when missing, with no
// access for anyone else; refused when it is a link or someone else's.
fs::path private_folder(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::system_error(errno, std::generic_category(), "mkdir " + folder.string());
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        throw std::system_error(errno, std::generic_category(), "lstat " + folder.string());
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        throw std::system_error(std::make_error_code(std::errc::permission_denied),
                                folder.string() + " is not a folder of this user");
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        throw std::system_error(errno, std::generic_category(), "chmod " + folder.string());
    return folder;
}

} // namespace

fs::path user_data_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return fs::path(xdg) / "cellora";
    const fs::path home = home_dir();
    if (home.empty()) return {};
    return home / ".local" / "share" / "cellora";
}

fs::path user_runtime_dir() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        const fs::path base(runtime);
        struct stat info {};
        if (::stat(base.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
            info.st_uid == ::geteuid() && (info.st_mode & 077) == 0)
            return private_folder(base / "cellora");
    }
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    return private_folder((ec ? fs::path("/tmp") : temp) /
                          ("cellora-" + std::to_string(::geteuid())));
}

std::string instance_channel_name(std::string_view key) {
    return (user_runtime_dir() / ("instance-" + std::string(key) + ".sock")).string();
}

FolderTrust folder_trust(const fs::path& folder) {
    struct stat info {};
    // The name itself first: in a shared folder anyone may plant a link
    // under our folder's name, and its target may well be the user's own.
    if (::lstat(folder.c_str(), &info) != 0) return FolderTrust::Own;
    if (S_ISLNK(info.st_mode) && info.st_uid != ::geteuid()) return FolderTrust::ForeignLink;
    if (::stat(folder.c_str(), &info) != 0) return FolderTrust::Own;
    if (info.st_uid != ::geteuid()) return FolderTrust::OtherOwner;
    // A folder group-writable for the user's own primary group (Debian's
    // user-private groups with umask 002) admits no one else.
    if ((info.st_mode & S_IWOTH) != 0 ||
        ((info.st_mode & S_IWGRP) != 0 && info.st_gid != ::getegid()))
        return FolderTrust::OthersCanWrite;
    return FolderTrust::Own;
}

} // namespace cellora::platform
