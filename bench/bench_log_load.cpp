// Loading a long battery log at window start: time per run and memory per
// sample. usage: bench_log_load --log=FILE [benchmark flags]
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/sample_series.h"
#include "core/battery_log.h"
#include "log_flag.h"

namespace {

std::filesystem::path g_log;

long peak_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// User and system time of every thread of the process: on a busy machine the
// work a load does shows here when its wall time does not.
double process_cpu_s() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_LoadHistory(benchmark::State& state) {
    const long rss_before = peak_rss_kib();
    long first_peak = 0;
    double first_s = 0.0;
    std::size_t rows = 0, bytes = 0;
    const double cpu_before = process_cpu_s();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        cellora::SampleSeries series;
        rows = cellora::load_history_from_csv(g_log, series);
        bytes = series.memory_bytes();
        benchmark::DoNotOptimize(series);
        // The first load is the one a window start makes: a fresh process.
        if (first_peak == 0) {
            first_s =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            first_peak = peak_rss_kib();
        }
    }
    state.counters["cpu_s_per_load"] =
        (process_cpu_s() - cpu_before) / static_cast<double>(state.iterations());
    const double file_mb = static_cast<double>(std::filesystem::file_size(g_log)) / 1e6;
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["file_MB"] = file_mb;
    state.counters["series_bytes_per_sample"] =
        rows ? static_cast<double>(bytes) / static_cast<double>(rows) : 0.0;
    state.counters["first_load_s"] = first_s;
    state.counters["peak_rss_growth_bytes_per_sample"] =
        rows ? static_cast<double>(first_peak - rss_before) * 1024.0 / static_cast<double>(rows)
             : 0.0;
    // A damaged file gives few rows or none: its memory shows only as a whole.
    state.counters["peak_rss_growth_MB"] = static_cast<double>(first_peak - rss_before) / 1024.0;
    state.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadHistory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    auto args = cellora::bench::take_log_flag(argc, argv, "bench_log_load");
    if (!args) return 2;
    g_log = args->log;
    int rest_argc = static_cast<int>(args->rest.size());
    benchmark::Initialize(&rest_argc, args->rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
