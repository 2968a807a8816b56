#pragma once
// The program's trace of what went wrong where nobody was told: a row that
// could not be written, a save that failed, a call to the desktop that erred.
// Each such place writes one line (time, place, reason) to standard error;
// with CELLORA_DEBUG=1 the lines also go to cellora-debug.log in the data
// folder, so a user can send them along with a report of a fault.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

#include "core/local_time.h"

namespace cellora::diagnostics {

inline constexpr const char* DEBUG_LOG_FILE = "cellora-debug.log";
// At this size the file is moved to cellora-debug.log.1 (the one kept before
// it goes) and a new one begins, so the trace never fills a disk.
inline constexpr std::uint64_t DEBUG_LOG_LIMIT_BYTES = 1024 * 1024;
inline constexpr const char* DEBUG_ENVIRONMENT_VARIABLE = "CELLORA_DEBUG";

// "2026-12-16T20:17:49 log: row dropped: [Errno 28] No space left on device"
std::string format_line(LocalTime time, std::string_view place, std::string_view reason);

// Writes one line. Safe from any thread; never throws.
void report(std::string_view place, std::string_view reason) noexcept;

// Also keeps the lines in `folder`/cellora-debug.log from now on. A file that
// cannot be opened leaves the lines on standard error alone.
void keep_in_folder(const std::filesystem::path& folder);
// keep_in_folder(folder) when `debug` (CELLORA_DEBUG's value) is "1".
void keep_in_folder_when_asked(const std::filesystem::path& folder,
                               const char* debug = std::getenv(DEBUG_ENVIRONMENT_VARIABLE));

// For tests: where the lines go instead of standard error and the clock
// that stamps them (nullptr: the defaults again), and an end to the file.
void redirect_for_test(std::ostream* stream, Clock* clock);
void stop_keeping();

} // namespace cellora::diagnostics
