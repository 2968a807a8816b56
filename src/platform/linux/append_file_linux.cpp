/*
 * Implements the append-only file and file status on POSIX. open_append_file opens or creates the
 * path, refuses anything but a regular file with ENXIO, and wraps the descriptor, with its device
 * and inode, in PosixAppendFile. PosixAppendFile owns the descriptor from then on. file_status
 * stats the path afresh, so a writer can compare its identity and size with the open file's.
 */
#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace cellora::platform {

namespace {

FileIdentity identity_of(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Owns fd_ and closes it in the destructor; copying is deleted so the descriptor is closed exactly
// once.
class PosixAppendFile final : public AppendFile {
public:
    PosixAppendFile(int fd, FileIdentity identity) : fd_(fd), identity_(identity) {}
    ~PosixAppendFile() override { ::close(fd_); }
    PosixAppendFile(const PosixAppendFile&) = delete;
    PosixAppendFile& operator=(const PosixAppendFile&) = delete;

    // Loops until every byte is written or an error stops it. For example, a 100-byte write that
    // returns 60 and then -1 with ENOSPC gives written 60 and error ENOSPC.
    WriteResult append(std::string_view bytes) override {
        WriteResult result;
        // A regular file takes a write whole or, when the disk fills, in
        // part; the next call then tells why.
        while (result.written < bytes.size()) {
            const ssize_t n =
                ::write(fd_, bytes.data() + result.written, bytes.size() - result.written);
            if (n < 0) {
                if (errno == EINTR) continue;
                result.error = errno;
                break;
            }
            // A write of zero bytes is reported as EIO so the loop cannot spin forever.
            if (n == 0) {
                result.error = EIO;
                break;
            }
            result.written += static_cast<std::size_t>(n);
        }
        return result;
    }

    std::optional<std::uint64_t> size() override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return std::nullopt;
        return static_cast<std::uint64_t>(st.st_size);
    }

    // Retries while ftruncate is interrupted by a signal; any other failure returns its errno.
    int truncate(std::uint64_t length) override {
        while (::ftruncate(fd_, static_cast<off_t>(length)) != 0)
            if (errno != EINTR) return errno;
        return 0;
    }

    int sync() override { return ::fsync(fd_) == 0 ? 0 : errno; }

    FileIdentity identity() const override { return identity_; }

private:
    int fd_;
    FileIdentity identity_;
};

} // namespace

std::optional<FileStatus> file_status(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileStatus{identity_of(st), static_cast<std::uint64_t>(st.st_size)};
}

std::unique_ptr<AppendFile> open_append_file(const std::filesystem::path& path) {
    // O_NONBLOCK: opening a pipe for writing waits for a reader, deaf to
    // every signal the program stops on; with it the open returns at once
    // and the check below refuses what it opened.
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK;
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "open");
    struct stat st {};
    int error = 0;
    // F_SETFL replaces the status flags with O_APPEND alone, clearing O_NONBLOCK so later writes
    // to the regular file block as usual.
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = ENXIO;
    else if (::fcntl(fd, F_SETFL, O_APPEND) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        throw std::system_error(error, std::generic_category(), "open");
    }
    return std::make_unique<PosixAppendFile>(fd, identity_of(st));
}

} // namespace cellora::platform
