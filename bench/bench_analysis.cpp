// Sampling runs and history sessions on a one-year series, each beside the
// plain computation it replaces or the small series it must keep pace with.
// usage: bench_analysis [--log=FILE] [benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "analysis/history_sessions.h"
#include "analysis/plot_view.h"
#include "analysis/sample_series.h"
#include "analysis/sampler.h"
#include "analysis/stride_cache.h"
#include "core/battery_status.h"
#include "core/log_loader.h"
#include "platform/sim/sim_battery.h"

namespace cellora {
namespace {

constexpr double YEAR_DAYS = 365.0;
constexpr std::int64_t SMALL_SERIES = 1000;

// A year of 1 Hz use as the log generator of the shared benchmark folder
// writes it: discharging, charging and sleeping stretches, whole seconds.
void generate_year(SampleSink& sink, double days, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 0.002);
    LocalTime t = from_civil({2025, 12, 1, 8, 0, 0});
    const LocalTime end = add_seconds(t, days * 86400.0);
    double pct = 100.0;
    while (t < end) {
        const double r = unit(rng);
        double rate = 0.0;
        std::int64_t n = 0;
        StateCode state = STATE_ON_BATTERY;
        if (pct < 20 || (r < 0.25 && pct < 90)) {
            state = STATE_CHARGING;
            rate = (40.0 + 30.0 * unit(rng)) / 3600.0;
            n = static_cast<std::int64_t>(std::min((100.0 - pct) / rate, 3.0 * 3600.0));
        } else if (r < 0.35) {
            t = add_seconds(t, std::uniform_int_distribution<int>(600, 8 * 3600)(rng));
            continue;
        } else {
            rate = -(6.0 + 24.0 * unit(rng)) / 3600.0;
            n = std::uniform_int_distribution<int>(600, 3 * 3600)(rng);
        }
        for (std::int64_t i = 0; i < n && t < end; ++i) {
            pct = std::clamp(pct + rate + noise(rng), 0.0, 100.0);
            sink.append_sample(t, pct, state);
            t = add_seconds(t, 1.0);
        }
    }
}

// With --log=FILE the year is that log, loaded as the window loads it, so
// that the percents a log leaves in the file are read from there.
std::filesystem::path g_log;

SampleSeries& year_series() {
    static SampleSeries* series = [] {
        auto* s = new SampleSeries;
        if (g_log.empty())
            generate_year(*s, YEAR_DAYS, 7);
        else
            load_history_from_csv(g_log, *s);
        return s;
    }();
    return *series;
}

// The first `count` samples of the year, afresh.
void fill_small(SampleSeries& out, std::int64_t count) {
    out.clear();
    const SampleSeries& year = year_series();
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
        out.append(year.time(i), year.percent(i), year.state(i));
}

PowerStatus battery_reading(double percent) {
    PowerStatus s;
    s.percent = percent;
    s.secsleft = 9000;
    s.power_plugged = false;
    s.detail = DetailedStatus{false, 0, 9500, 24000, 52000, 57000, 11800};
    return s;
}

// One sampling run per iteration, a second apart, draining at `drain` % per
// hour: 10 stays clear of high drain, 60 marks and tests the notice each run.
void run_sampling(benchmark::State& state, SampleSeries& series, double drain) {
    state.counters["samples_at_start"] = static_cast<double>(series.size());
    Sampler sampler(series);
    LocalTime now = add_seconds(series.time(series.size() - 1), 1.0);
    double percent = 80.0;
    for (auto _ : state) {
        sampler.begin_sample(battery_reading(percent), now);
        SampleRun run = sampler.finish_sample(true);
        benchmark::DoNotOptimize(run);
        now = add_seconds(now, 1.0);
        percent -= drain / 3600.0;
        if (percent < 5.0) percent = 95.0;
    }
}

// The series grows by one sample per iteration, so the iterations are few and
// fixed: the small series stays near 1,000 samples.
void BM_SamplingRun(benchmark::State& state, bool year) {
    const double drain = static_cast<double>(state.range(0));
    if (year) {
        run_sampling(state, year_series(), drain);
        return;
    }
    static SampleSeries small;
    fill_small(small, SMALL_SERIES);
    run_sampling(state, small, drain);
}
BENCHMARK_CAPTURE(BM_SamplingRun, small, false)
    ->ArgName("drain")
    ->Arg(10)
    ->Arg(60)
    ->Iterations(1000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SamplingRun, year, true)
    ->ArgName("drain")
    ->Arg(10)
    ->Arg(60)
    ->Iterations(1000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_HistorySessions_Indexed(benchmark::State& state) {
    const SampleSeries& series = year_series();
    std::size_t sessions = 0;
    for (auto _ : state) {
        auto list = get_history_sessions(series);
        sessions = list.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["samples"] = static_cast<double>(series.size());
    state.counters["sessions"] = static_cast<double>(sessions);
    state.counters["bytes_per_sample"] =
        static_cast<double>(series.memory_bytes()) / static_cast<double>(series.size());
}
BENCHMARK(BM_HistorySessions_Indexed)->Unit(benchmark::kMillisecond);

// The refresh rule after every new sample: append, then cut again.
void BM_HistorySessions_IndexedAfterEachSample(benchmark::State& state) {
    SampleSeries& series = year_series();
    LocalTime t = series.time(series.size() - 1);
    for (auto _ : state) {
        t = add_seconds(t, 1.0);
        series.append(t, 50.0, STATE_ON_BATTERY);
        auto list = get_history_sessions(series);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_HistorySessions_IndexedAfterEachSample)->Unit(benchmark::kMillisecond);

void BM_HistorySessions_FullScan(benchmark::State& state) {
    const SampleSeries& series = year_series();
    for (auto _ : state) {
        auto list = get_history_sessions_full_scan(series);
        benchmark::DoNotOptimize(list);
    }
    state.counters["samples"] = static_cast<double>(series.size());
}
BENCHMARK(BM_HistorySessions_FullScan)->Unit(benchmark::kMillisecond);

// The first samples of the year as plain columns, read once.
struct PlainYear {
    std::vector<LocalTime> times;
    std::vector<double> percents;
    std::vector<StateCode> states;
};
const PlainYear& plain_year_start(std::size_t n) {
    static PlainYear plain = [n] {
        PlainYear p;
        p.times.resize(n);
        p.percents.resize(n);
        p.states.resize(n);
        year_series().gather(0, 1, p.times, p.percents, p.states);
        return p;
    }();
    return plain;
}

// What keeping the session index and packing cost the log loader per
// sample, against three plain columns.
void BM_Append_Series(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const PlainYear& year = plain_year_start(n);
    for (auto _ : state) {
        SampleSeries s;
        for (std::size_t i = 0; i < n; ++i)
            s.append(year.times[i], year.percents[i], year.states[i]);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Append_Series)->Arg(1 << 21)->Unit(benchmark::kMillisecond);

void BM_Append_PlainColumns(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const PlainYear& year = plain_year_start(n);
    for (auto _ : state) {
        std::vector<LocalTime> times;
        std::vector<double> percents;
        std::vector<StateCode> states;
        for (std::size_t i = 0; i < n; ++i) {
            times.push_back(year.times[i]);
            percents.push_back(year.percents[i]);
            states.push_back(year.states[i]);
        }
        benchmark::DoNotOptimize(times);
        benchmark::DoNotOptimize(percents);
        benchmark::DoNotOptimize(states);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Append_PlainColumns)->Arg(1 << 21)->Unit(benchmark::kMillisecond);

// What the charts read every sampling run: every step-th sample of the year.
void BM_PlotView(benchmark::State& state, bool year) {
    static SampleSeries small;
    if (!year) fill_small(small, SMALL_SERIES);
    const SampleSeries& series = year ? year_series() : small;
    StrideCache strides; // the sampler's, kept from run to run
    for (auto _ : state) {
        PlotView view(series, &strides);
        benchmark::DoNotOptimize(view);
    }
    state.counters["samples"] = static_cast<double>(series.size());
    // What the sampler keeps beside the series for the plot view.
    state.counters["kept_bytes"] = static_cast<double>(strides.memory_bytes());
}
BENCHMARK_CAPTURE(BM_PlotView, small, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlotView, year, true)->Unit(benchmark::kMicrosecond);

// A step change of the charts, which every 300 further samples of the year
// bring: every step-th sample read anew, 300 of them. More steps take turns
// than the cache keeps.
void BM_ChartStepChange(benchmark::State& state) {
    const SampleSeries& series = year_series();
    const std::size_t base = series.size() / PLOT_VIEW_MAX_POINTS + 1;
    std::vector<LocalTime> times(PLOT_VIEW_MAX_POINTS);
    std::vector<double> percents(PLOT_VIEW_MAX_POINTS);
    std::vector<StateCode> states(PLOT_VIEW_MAX_POINTS);
    StrideCache strides;
    std::size_t turn = 0;
    for (auto _ : state) {
        const std::size_t step = base + turn++ % 8;
        const std::size_t count = (series.size() - 1) / step + 1;
        strides.gather(series, 0, step, std::span(times).first(count),
                       std::span(percents).first(count), std::span(states).first(count));
        benchmark::DoNotOptimize(percents.data());
    }
}
BENCHMARK(BM_ChartStepChange)->Unit(benchmark::kMicrosecond);

// One sample anywhere in the year: its time, percent and state.
void BM_RandomSample(benchmark::State& state) {
    const SampleSeries& series = year_series();
    std::mt19937_64 rng(3);
    for (auto _ : state) {
        const std::size_t i = rng() % series.size();
        benchmark::DoNotOptimize(series.time(i));
        benchmark::DoNotOptimize(series.percent(i));
        benchmark::DoNotOptimize(series.state(i));
    }
}
BENCHMARK(BM_RandomSample)->Unit(benchmark::kMicrosecond);

// A week of the window's live sampling after the year, as the Sampler does it
// with the simulated laptop's readings: the sampling timer fires 1 s after
// the end of the run before, a few milliseconds late, so live times carry
// microseconds. The bytes the series grows by, per sample.
void BM_LiveWeek(benchmark::State& state) {
    SampleSeries& series = year_series();
    const double before = static_cast<double>(series.memory_bytes());
    const std::size_t samples_before = series.size();
    std::mt19937_64 rng(9);
    double second = 0.0;
    auto sim = platform::create_sim_battery(5, [&second] { return second; });
    BatteryReader reader(std::move(sim.system), std::move(sim.detailed));
    Sampler sampler(series);
    LocalTime now = add_seconds(series.time(series.size() - 1), 600.0);
    for (auto _ : state) {
        for (int i = 0; i < 7 * 86400; ++i) {
            sampler.begin_sample(reader.get_battery_status(), now);
            SampleRun run = sampler.finish_sample(false);
            benchmark::DoNotOptimize(run);
            second += 1.0;
            now.us += US_PER_SECOND + 1000 + static_cast<std::int64_t>(rng() % 4000);
        }
    }
    const double added = static_cast<double>(series.size() - samples_before);
    state.counters["samples_added"] = added;
    state.counters["bytes_per_added_sample"] =
        (static_cast<double>(series.memory_bytes()) - before) / added;
}
BENCHMARK(BM_LiveWeek)->Iterations(1)->Unit(benchmark::kSecond);

// Prints every result as usual and keeps the real time per iteration (in
// seconds) of each, for the ratios at the end.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    RecordingReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            seconds[r.run_name.str()] =
                r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        }
    }
    std::map<std::string, double> seconds;
};

void print_ratio(const RecordingReporter& rec, const std::string& label, const std::string& num,
                 const std::string& den) {
    const auto a = rec.seconds.find(num);
    const auto b = rec.seconds.find(den);
    if (a == rec.seconds.end() || b == rec.seconds.end()) return;
    std::printf("%-58s %10.2f  (%s / %s)\n", label.c_str(), a->second / b->second, num.c_str(),
                den.c_str());
}

} // namespace
} // namespace cellora

int main(int argc, char** argv) {
    using namespace cellora;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--log=", 6) == 0)
            g_log = argv[i] + 6;
        else
            args.push_back(argv[i]);
    }
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("one-year series: %zu samples%s%s, %.2f bytes held a sample\n",
                year_series().size(), g_log.empty() ? "" : " from ", g_log.string().c_str(),
                static_cast<double>(year_series().memory_bytes()) /
                    static_cast<double>(year_series().size()));
    RecordingReporter rec;
    benchmark::RunSpecifiedBenchmarks(&rec);
    benchmark::Shutdown();
    std::printf("\nratios (median real time):\n");
    print_ratio(rec, "sampling run, year / 1000 samples, 10 %/h",
                "BM_SamplingRun/year/drain:10/iterations:1000/repeats:5",
                "BM_SamplingRun/small/drain:10/iterations:1000/repeats:5");
    print_ratio(rec, "sampling run, year / 1000 samples, 60 %/h (high drain)",
                "BM_SamplingRun/year/drain:60/iterations:1000/repeats:5",
                "BM_SamplingRun/small/drain:60/iterations:1000/repeats:5");
    print_ratio(rec, "history sessions, full scan / indexed", "BM_HistorySessions_FullScan",
                "BM_HistorySessions_Indexed");
    print_ratio(rec, "history sessions, full scan / indexed after each sample",
                "BM_HistorySessions_FullScan", "BM_HistorySessions_IndexedAfterEachSample");
    print_ratio(rec, "append, series with index / plain columns", "BM_Append_Series/2097152",
                "BM_Append_PlainColumns/2097152");
    print_ratio(rec, "plot view, year / 1000 samples", "BM_PlotView/year", "BM_PlotView/small");
    return 0;
}
