/*
 * Allows one program instance at a time by holding an exclusive byte-range lock on a shared file,
 * and records the holder's text at the start of that file for others to read. try_acquire opens
 * the file, takes the lock without waiting and then writes the text. The object it returns owns
 * the handle, and its destructor unlocks and closes it. read_text opens the same file without
 * locking and returns its first bytes, so a start that fails to get the lock can still learn who
 * holds it.
 */
#include "platform/instance_lock.h"

#include <windows.h>

#include <system_error>

namespace cellora::platform {

struct InstanceLock::Native {
    HANDLE file = INVALID_HANDLE_VALUE;
};

namespace {

// LockFileEx keeps others from reading the bytes it locks, so the lock sits
// far past the holder's text, which stays readable to a later start.
constexpr DWORD LOCK_OFFSET_HIGH = 1; // 4 GiB into the file; the file stays a few bytes

[[noreturn]] void fail(const char* what) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

// The same single byte is locked and unlocked, so try_acquire and the destructor both build their
// position here.
OVERLAPPED lock_place() {
    OVERLAPPED place{};
    place.Offset = 0;
    place.OffsetHigh = LOCK_OFFSET_HIGH;
    return place;
}

} // namespace

InstanceLock::InstanceLock(std::unique_ptr<Native> native) : native_(std::move(native)) {}

InstanceLock::~InstanceLock() {
    OVERLAPPED place = lock_place();
    UnlockFileEx(native_->file, 0, 1, 0, &place);
    CloseHandle(native_->file);
}

std::unique_ptr<InstanceLock> InstanceLock::try_acquire(const std::filesystem::path& file,
                                                        std::string_view holder) {
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) fail("CreateFileW lock file");
    OVERLAPPED place = lock_place();
    // FAIL_IMMEDIATELY turns a held lock into an error instead of a wait; that error means another
    // instance holds the file, so nullptr is returned rather than thrown.
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return nullptr;
        // CloseHandle may overwrite the last error, so the lock's own error is restored before
        // fail reads it.
        SetLastError(error);
        fail("LockFileEx");
    }
    auto native = std::make_unique<Native>();
    native->file = handle;
    // The lock object owns the handle before the write starts, so a failed write throws and the
    // destructor still unlocks and closes the file.
    std::unique_ptr<InstanceLock> lock(new InstanceLock(std::move(native)));
    const std::string text = std::string(holder) + "\n";
    DWORD written = 0;
    LARGE_INTEGER start{};
    // The file is cut to zero length first, so a shorter holder text leaves no tail of an older,
    // longer one.
    if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !SetEndOfFile(handle) ||
        !WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size())
        fail("write lock file");
    return lock;
}

std::string InstanceLock::read_text(const std::filesystem::path& file) {
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    // At most 64 bytes are read; a missing or empty file gives an empty string.
    char buffer[64];
    DWORD n = 0;
    const BOOL ok = ReadFile(handle, buffer, sizeof buffer, &n, nullptr);
    CloseHandle(handle);
    if (!ok || n == 0) return {};
    return std::string(buffer, n);
}

} // namespace cellora::platform
