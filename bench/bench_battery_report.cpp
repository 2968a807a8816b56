// What the battery report costs beyond the log's load, on a year of log,
// and what reading the health log costs at start, on ten years of rows.
//
// usage: bench_battery_report --log=FILE [benchmark flags]
//   FILE: a year of log, e.g. shared/bench/gen_log.py OUT 365
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/battery_report_data.h"
#include "analysis/battery_report_file.h"
#include "analysis/battery_report_html.h"
#include "analysis/battery_report_json.h"
#include "analysis/history_sessions.h"
#include "analysis/sample_series.h"
#include "core/battery_log.h"
#include "core/health_log.h"
#include "log_flag.h"

namespace cellora {
namespace {

std::filesystem::path g_log;

SampleSeries& year_series() {
    static SampleSeries* series = [] {
        auto* s = new SampleSeries;
        load_history_from_csv(g_log, *s);
        return s;
    }();
    return *series;
}

// One row a day for `days` days up to `last`: a battery losing a little
// every day, a cycle count rising.
std::vector<HealthRow> health_rows(LocalDate last, int days) {
    std::vector<HealthRow> rows;
    const std::int64_t end = days_from_civil(last.year, last.month, last.day);
    for (int k = days - 1; k >= 0; --k) {
        const LocalDate d = local_date(LocalTime{(end - k) * 86400 * US_PER_SECOND});
        rows.push_back({d, 50000 - (days - k) * 3, 52000, (days - k) / 2});
    }
    return rows;
}

PowerStatus reading() {
    PowerStatus s;
    s.percent = 80.0;
    s.detail = DetailedStatus{};
    s.detail->full_charged_capacity_mwh = 48000;
    s.detail->designed_capacity_mwh = 52000;
    s.detail->voltage_mv = 12100;
    return s;
}

// From the series in memory to the report's text: the sessions cut, every
// figure gathered, the page or the object written out.
void BM_ReportFromYear(benchmark::State& state) {
    const SampleSeries& series = year_series();
    const LocalTime now = series.time(series.size() - 1);
    const std::vector<HealthRow> rows = health_rows(local_date(now), 365);
    const bool json = state.range(0) == 1;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<HistorySession> sessions = get_history_sessions(series);
        const BatteryReport report =
            gather_battery_report({series, sessions, rows, reading(), now, std::nullopt});
        const std::string text = json ? battery_report_json(report) : battery_report_html(report);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetLabel(json ? "json" : "html");
}
BENCHMARK(BM_ReportFromYear)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same through write_battery_report, the replace-file helper's sync
// included: what the health tab's button and --report do after the load.
void BM_ReportWriteFromYear(benchmark::State& state) {
    const SampleSeries& series = year_series();
    const LocalTime now = series.time(series.size() - 1);
    const std::vector<HealthRow> rows = health_rows(local_date(now), 365);
    const auto path = std::filesystem::temp_directory_path() / "cellora-bench-report.html";
    for (auto _ : state) {
        const std::vector<HistorySession> sessions = get_history_sessions(series);
        write_battery_report(path, {series, sessions, rows, reading(), now, std::nullopt});
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReportWriteFromYear)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten years of battery_health.csv read as at start.
void BM_HealthLogLoadTenYears(benchmark::State& state) {
    const auto path = std::filesystem::temp_directory_path() / "cellora-bench-health.csv";
    {
        std::ofstream out(path, std::ios::binary);
        out << HEALTH_LOG_HEADER << "\r\n";
        for (const HealthRow& r : health_rows({2035, 12, 31}, 3652)) out << format_health_row(r);
    }
    std::size_t rows = 0;
    for (auto _ : state) {
        const std::vector<HealthRow> loaded = load_health_log(path);
        rows = loaded.size();
        benchmark::DoNotOptimize(loaded.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
    std::filesystem::remove(path);
}
BENCHMARK(BM_HealthLogLoadTenYears)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
} // namespace cellora

int main(int argc, char** argv) {
    auto args = cellora::bench::take_log_flag(argc, argv, "bench_battery_report");
    if (!args) return 2;
    cellora::g_log = args->log;
    int rest = static_cast<int>(args->rest.size());
    benchmark::Initialize(&rest, args->rest.data());
    if (benchmark::ReportUnrecognizedArguments(rest, args->rest.data())) return 1;
    std::printf("one-year series: %zu samples from %s\n", cellora::year_series().size(),
                cellora::g_log.string().c_str());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
