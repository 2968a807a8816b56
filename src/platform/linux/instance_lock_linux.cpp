#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace cellora::platform {

struct InstanceLock::Native {
    int fd = -1;
};

namespace {

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

InstanceLock::InstanceLock(std::unique_ptr<Native> native) : native_(std::move(native)) {}

InstanceLock::~InstanceLock() {
    // Closing the last descriptor releases the flock.
    ::close(native_->fd);
}

std::unique_ptr<InstanceLock> InstanceLock::try_acquire(const std::filesystem::path& file,
                                                        std::string_view holder) {
    // The file is never removed, so its name keeps one inode; should someone
    // remove or replace it all the same, a lock on the old inode would guard
    // nothing, hence the check after locking and the fresh try.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // O_NONBLOCK: a pipe under the lock's name must not hold the start.
        const int fd =
            ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
        if (fd < 0) fail("open lock file");
        struct stat opened {};
        const int kind_error =
            ::fstat(fd, &opened) != 0 ? errno : (S_ISREG(opened.st_mode) ? 0 : ENXIO);
        if (kind_error != 0) {
            ::close(fd);
            errno = kind_error;
            fail("open lock file");
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) return nullptr;
            errno = error;
            fail("flock");
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) != 0 || ::stat(file.c_str(), &named) != 0 ||
            held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        auto native = std::make_unique<Native>();
        native->fd = fd;
        std::unique_ptr<InstanceLock> lock(new InstanceLock(std::move(native)));
        const std::string text = std::string(holder) + "\n";
        if (::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
            fail("write lock file");
        return lock;
    }
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                            "the lock file keeps being replaced");
}

std::string InstanceLock::read_text(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return {};
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return {};
    }
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

} // namespace cellora::platform
