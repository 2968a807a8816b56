#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/replace_file_steps.h"

namespace cellora::platform::replace_steps {

namespace {

namespace fs = std::filesystem;

// As many links as the kernel itself follows in one path (MAXSYMLINKS).
constexpr int MAX_LINK_HOPS = 40;

std::error_code last_error() {
    return {errno, std::generic_category()};
}

} // namespace

fs::path resolve_own_links(const fs::path& path) {
    fs::path current = path;
    for (int hop = 0; hop <= MAX_LINK_HOPS; ++hop) {
        struct stat link {};
        // A link of another user may have been planted to make us write
        // somewhere else: it is the file replaced, not followed. The same rule
        // keeps the kernel from following links in sticky shared folders.
        if (::lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode) ||
            link.st_uid != ::geteuid())
            return current;
        std::error_code ec;
        const fs::path next = fs::read_symlink(current, ec);
        if (ec) throw fs::filesystem_error("read_symlink", current, ec);
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    throw fs::filesystem_error("replace_file", path,
                               std::make_error_code(std::errc::too_many_symbolic_link_levels));
}

std::optional<unsigned> file_mode(const fs::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<unsigned>(info.st_mode & 07777);
}

std::error_code write_new_file(const fs::path& file,
                               const std::function<void(const ByteSink&)>& produce,
                               std::optional<unsigned> mode) {
    // 0600 until the old file's bits are set, so a file meant to be private
    // is never readable by others, not even empty.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          mode ? 0600 : 0666);
    if (fd < 0) return last_error();
    std::error_code error;
    try {
        if (mode && ::fchmod(fd, static_cast<mode_t>(*mode)) != 0)
            throw std::system_error(last_error());
        produce([fd](std::string_view bytes) {
            while (!bytes.empty()) {
                const ssize_t n = ::write(fd, bytes.data(), bytes.size());
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0)
                    throw std::system_error(n < 0 ? last_error()
                                                  : std::make_error_code(std::errc::io_error));
                bytes.remove_prefix(static_cast<std::size_t>(n));
            }
        });
        if (::fsync(fd) != 0) error = last_error();
    } catch (const std::system_error& e) {
        error = e.code();
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0 && !error) error = last_error();
    return error;
}

std::error_code rename_over(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
    // The new name is only durable once the folder's entry is on the disk.
    const fs::path folder = to.has_parent_path() ? to.parent_path() : fs::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return {};
}

unsigned long current_process_id() {
    return static_cast<unsigned long>(::getpid());
}

bool process_running(unsigned long pid) {
    if (pid == 0 || pid > static_cast<unsigned long>(INT32_MAX)) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace cellora::platform::replace_steps
