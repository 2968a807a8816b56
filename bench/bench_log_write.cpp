// What one logged row costs: the writer's whole append (a look at whether the
// path still names the open file, then one write), and its two parts alone.
// usage: bench_log_write [benchmark flags]; the rows go to a file in the
// temporary folder, which is removed afterwards.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/log_format.h"
#include "core/log_writer.h"
#include "platform/append_file.h"

namespace {

namespace fs = std::filesystem;

const cellora::PowerStatus READING{85.71428571428571, 9840, false, std::nullopt};
const cellora::LocalTime TIME = cellora::from_civil({2024, 5, 1, 14, 3, 27});

// A log of its own for one benchmark, removed when it ends.
struct ScratchLog {
    fs::path path = fs::temp_directory_path() / "cellora-bench-log-write.csv";
    ScratchLog() { fs::remove(path); }
    ~ScratchLog() { fs::remove(path); }
};

void BM_AppendRow(benchmark::State& state) {
    ScratchLog log;
    auto writer = cellora::LogWriter::open_append(log.path);
    for (auto _ : state) writer.append_row(TIME, READING);
}
BENCHMARK(BM_AppendRow);

void BM_WriteRowOnly(benchmark::State& state) {
    ScratchLog log;
    const auto file = cellora::platform::open_append_file(log.path);
    const std::string row = cellora::format_log_row(TIME, READING);
    for (auto _ : state) benchmark::DoNotOptimize(file->append(row));
}
BENCHMARK(BM_WriteRowOnly);

void BM_FileStatusOfPath(benchmark::State& state) {
    ScratchLog log;
    const auto file = cellora::platform::open_append_file(log.path);
    for (auto _ : state) benchmark::DoNotOptimize(cellora::platform::file_status(log.path));
}
BENCHMARK(BM_FileStatusOfPath);

} // namespace

BENCHMARK_MAIN();
