#include "core/diagnostics.h"

#include <fmt/format.h>

#include <iostream>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/append_file.h"

namespace cellora::diagnostics {
namespace {

struct Sink {
    std::mutex mutex;
    std::ostream* stream = nullptr; // standard error when null
    Clock* clock = nullptr;         // the system clock when null
    std::filesystem::path file_path;
    std::unique_ptr<platform::AppendFile> file;
};

Sink& sink() {
    // Never destroyed: a line written while the program ends still finds it.
    static Sink* instance = new Sink;
    return *instance;
}

std::unique_ptr<platform::AppendFile> open_file(const std::filesystem::path& path) {
    try {
        return platform::open_append_file(path);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Moves a full file aside and starts the next one. Called with the lock held.
void rotate_if_full(Sink& s, std::size_t adding) {
    const auto size = s.file->size();
    if (!size || *size + adding <= DEBUG_LOG_LIMIT_BYTES) return;
    s.file.reset();
    std::error_code ec;
    std::filesystem::path kept = s.file_path;
    kept += ".1";
    std::filesystem::rename(s.file_path, kept, ec);
    if (ec) std::filesystem::remove(s.file_path, ec);
    s.file = open_file(s.file_path);
}

} // namespace

std::string format_line(LocalTime time, std::string_view place, std::string_view reason) {
    return fmt::format("{} {}: {}\n", format_iso_seconds(time), place, reason);
}

void report(std::string_view place, std::string_view reason) noexcept {
    try {
        Sink& s = sink();
        const std::lock_guard lock(s.mutex);
        SystemClock system_clock;
        const std::string line =
            format_line(s.clock ? s.clock->now() : system_clock.now(), place, reason);
        std::ostream& out = s.stream ? *s.stream : std::cerr;
        out << line << std::flush;
        if (s.file) {
            rotate_if_full(s, line.size());
            if (s.file) s.file->append(line);
        }
    } catch (...) {
        // The trace is the last resort: nothing is left to tell of its own failure.
    }
}

void keep_in_folder(const std::filesystem::path& folder) {
    Sink& s = sink();
    const std::lock_guard lock(s.mutex);
    s.file_path = folder / DEBUG_LOG_FILE;
    s.file = open_file(s.file_path);
}

void keep_in_folder_when_asked(const std::filesystem::path& folder, const char* debug) {
    if (debug && std::string_view(debug) == "1") keep_in_folder(folder);
}

void redirect_for_test(std::ostream* stream, Clock* clock) {
    Sink& s = sink();
    const std::lock_guard lock(s.mutex);
    s.stream = stream;
    s.clock = clock;
}

void stop_keeping() {
    Sink& s = sink();
    const std::lock_guard lock(s.mutex);
    s.file.reset();
    s.file_path.clear();
}

} // namespace cellora::diagnostics
