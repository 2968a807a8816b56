#pragma once
// A lock file held by one process at a time. The system's own file lock
// (flock on Linux, LockFileEx on Windows) is released by the kernel when its
// process ends, however it ends, so a lock left by a crashed holder is free
// for the next start without any guessing about process ids or ages.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace cellora::platform {

class InstanceLock {
public:
    // Takes the lock of `file` (created when missing) without waiting and
    // writes `holder` into the file. Null when another process holds it.
    // Throws std::system_error when the file cannot be opened or locked, or
    // is not a regular file.
    static std::unique_ptr<InstanceLock> try_acquire(const std::filesystem::path& file,
                                                     std::string_view holder);
    // The first bytes of the file, where the holder's text goes; empty when
    // there is no file.
    static std::string read_text(const std::filesystem::path& file);

    ~InstanceLock(); // releases the lock; the file stays for the next holder
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    struct Native;

private:
    explicit InstanceLock(std::unique_ptr<Native> native);
    std::unique_ptr<Native> native_;
};

} // namespace cellora::platform
