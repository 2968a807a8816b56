#pragma once
// battery_log.csv: the one home of the log format, its writers and its loader.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/battery_status.h"
#include "core/local_time.h"
#include "core/sample_sink.h"

namespace cellora {

inline constexpr const char* LOG_FILE_NAME = "battery_log.csv";
inline constexpr std::string_view LOG_HEADER = "timestamp,percent,secsleft,power_plugged\r\n";

// The shortest text that reads back as the same double, always with a decimal
// point: 85.0, 85.71428571428571, 0.00001.
std::string format_percent(double percent);

// One row, CR LF included: 2024-05-01T14:03:27,85.71428571428571,9840,0
std::string format_log_row(LocalTime time, double percent, std::int64_t secsleft, bool plugged);
inline std::string format_log_row(LocalTime time, const PowerStatus& status) {
    return format_log_row(time, status.percent, status.secsleft, status.power_plugged);
}

class LogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An open log. Every row is flushed before append_row returns.
class LogWriter {
public:
    // Opens for appending, creating the file when needed. An empty file gets
    // the header; a file whose last line was cut off (power lost mid-write)
    // gets its line end completed, so the next row starts on a line of its own.
    static LogWriter open_append(const std::filesystem::path& path);
    // Discards the old content and writes the header.
    static LogWriter create_fresh(const std::filesystem::path& path);

    LogWriter(LogWriter&&) = default;
    LogWriter& operator=(LogWriter&&) = default;

    // Throws LogError when the row cannot be written or flushed.
    void append_row(LocalTime time, const PowerStatus& status);
    void close();

private:
    LogWriter(std::ofstream out, std::filesystem::path path);
    void write(std::string_view bytes);

    std::ofstream out_;
    std::filesystem::path path_;
};

// Message for a failed file operation, in the form the console shows:
// [Errno 13] Permission denied: 'battery_log.csv'
std::string file_error_message(int error_number, const std::filesystem::path& path);

// Reads the log into `sink`, in file order. Columns are found by name in the
// header; unreadable lines are skipped one by one; bytes that are not UTF-8
// (or a line no CSV reader could read) end the load there, keeping what was
// read before. A missing file loads nothing. Returns the number of samples.
std::size_t load_history_from_csv(const std::filesystem::path& path, SampleSink& sink);

// The same over bytes already in memory (the fuzz target and tests use it).
std::size_t load_history_from_bytes(std::string_view bytes, SampleSink& sink);
// The same without the shortcuts for the writer's own rows: every line goes
// through the general CSV reader. Tests and the fuzzer compare the two.
std::size_t load_history_from_bytes_general(std::string_view bytes, SampleSink& sink);

} // namespace cellora
