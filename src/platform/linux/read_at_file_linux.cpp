/*
 * Opens a regular file read-only and hands back an object that reads from any offset without a
 * shared file position, closing the descriptor when it is destroyed. Anything that is not a
 * regular file, or cannot be opened, gives null.
 */
#include "platform/read_at_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace cellora::platform {

namespace {

class PosixReadAtFile final : public ReadAtFile {
public:
    explicit PosixReadAtFile(int fd) : fd_(fd) {}
    ~PosixReadAtFile() override { ::close(fd_); }
    PosixReadAtFile(const PosixReadAtFile&) = delete;
    PosixReadAtFile& operator=(const PosixReadAtFile&) = delete;

    // Loops pread until the buffer is full or the file ends, retrying on EINTR. A short count
    // means end of file, so a 10-byte file read at offset 6 into 8 bytes gives 4. An error gives
    // nothing.
    std::optional<std::size_t> read_at(std::uint64_t offset, std::span<char> buffer) override {
        std::size_t got = 0;
        while (got < buffer.size()) {
            const ssize_t n = ::pread(fd_, buffer.data() + got, buffer.size() - got,
                                      static_cast<off_t>(offset + got));
            if (n < 0) {
                if (errno == EINTR) continue;
                return std::nullopt;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    }

private:
    int fd_;
};

} // namespace

std::unique_ptr<ReadAtFile> open_read_at_file(const std::filesystem::path& path) {
    // O_NONBLOCK: a pipe under the log's name would hold the open until a
    // writer comes; only a regular file is read.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    struct stat st {};
    // F_SETFL 0 drops O_NONBLOCK once the file is known to be regular.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<PosixReadAtFile>(fd);
}

} // namespace cellora::platform
