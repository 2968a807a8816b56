#pragma once
// Reading battery_log.csv back into the sample series at window start.
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "core/sample_sink.h"

namespace cellora {

// Reads the log into `sink`, in file order. Columns are found by name in the
// header (the first line); a line that gives no sample is skipped, and so is
// a damaged one (longer than a line may be, bytes that are not UTF-8, a field
// no CSV reader takes), so a stretch of damage costs only itself. A missing
// file loads nothing. Returns the number of samples.
std::size_t load_history_from_csv(const std::filesystem::path& path, SampleSink& sink);

// The same over bytes already in memory (the fuzz target and tests use it).
std::size_t load_history_from_bytes(std::string_view bytes, SampleSink& sink);
// The same without the shortcut for the writer's own rows: every line goes
// through the general CSV reader. Tests and the fuzzer compare the two.
std::size_t load_history_from_bytes_general(std::string_view bytes, SampleSink& sink);

} // namespace cellora
