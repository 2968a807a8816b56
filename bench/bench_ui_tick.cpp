// One tick of the window mode: the refresh (update_power) and the sampling run
// (update_samples) of a 620 × 600 window showing the history tab, then what
// the event loop does with them (the dirty widgets, the history chart among
// them, painted through the backing store) and the paint of the forecast
// chart, whose page is not showing but would be painted the same way if it
// were. The clock and the simulated battery advance one second a tick.
//
// Two logs side by side: the last 1,000 rows of FILE and the whole of FILE
// (the cached one-year log), each copied to a temporary folder so that the
// ticks append to the copy; the whole log also with each shorter range of
// the charts chosen (range: 0 the last 24 hours, 1 seven days, 2 thirty days,
// 3 the whole history). Times are process CPU time per tick
// (CLOCK_PROCESS_CPUTIME_ID, all threads), in the counter proc_cpu_ms; the
// Time and CPU columns are benchmark's own wall and thread clocks.
//
// BM_RangeSwitch: a press on the range chooser with the whole log, until both
// charts are painted over the new range, in the same process CPU time.
//
// usage: bench_ui_tick --log=FILE [benchmark flags]
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../tests/support/test_clock.h"
#include "core/battery_status.h"
#include "core/local_time.h"
#include "core/settings.h"
#include "log_flag.h"
#include "platform/sim/sim_battery.h"
#include "ui/history_page.h"
#include "ui/main_window.h"
#include "ui/range_chooser.h"
#include "widgets/animated_notebook.h"
#include "widgets/chart_widget.h"
#include "widgets/ui_scale.h"

namespace cellora {
namespace {

std::filesystem::path g_log;
std::filesystem::path g_work;

constexpr int TICKS = 300;
constexpr int SWITCHES = 40;
constexpr int ALL_RANGE = 3;
static_assert(CHART_RANGES[ALL_RANGE].value == ChartRange::All);
constexpr std::size_t SHORT_ROWS = 1000;

double process_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The bytes from the start of the last `rows` lines of the file (its end
// when it holds fewer).
std::string last_lines(const std::filesystem::path& path, std::size_t rows) {
    std::ifstream in(path, std::ios::binary);
    const auto size = static_cast<std::streamoff>(std::filesystem::file_size(path));
    const std::streamoff chunk = std::min<std::streamoff>(size, 1 << 20);
    in.seekg(size - chunk);
    std::string tail(static_cast<std::size_t>(chunk), '\0');
    in.read(tail.data(), chunk);
    std::size_t pos = tail.size();
    if (pos > 0 && tail[pos - 1] == '\n') --pos;
    for (std::size_t seen = 0; seen < rows && pos > 0; ++seen) {
        const std::size_t nl = tail.rfind('\n', pos - 1);
        pos = nl == std::string::npos ? 0 : nl;
    }
    return tail.substr(pos == 0 ? 0 : pos + 1);
}

// The time of the file's last row.
LocalTime last_time(const std::filesystem::path& path) {
    const std::string line = last_lines(path, 1);
    const auto t = parse_iso_local(line.substr(0, line.find(',')));
    if (!t) throw std::runtime_error("no time in the last row of " + path.string());
    return *t;
}

class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// The offscreen platform warns on every window geometry change; the
// benchmark's table is what this program prints.
QtMessageHandler g_default_handler = nullptr;
void drop_platform_noise(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QStringLiteral("This plugin does not support"))) return;
    g_default_handler(type, context, text);
}

void run_events_for(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

enum class Paint { full, none };

// A window over a copy of the log (the whole of it, or its last SHORT_ROWS
// rows) with `range` chosen, shown on the history tab with its first sample
// taken, the clock one second past the log's end.
class BenchWindow {
public:
    BenchWindow(bool whole, ChartRange range) {
        const std::filesystem::path dir = g_work / (whole ? "whole" : "short");
        std::filesystem::create_directories(dir);
        const std::filesystem::path csv = dir / LOG_FILE_NAME;
        std::filesystem::remove(csv);
        if (whole) {
            std::filesystem::copy_file(g_log, csv);
        } else {
            std::ofstream out(csv, std::ios::binary);
            out << LOG_HEADER << last_lines(g_log, SHORT_ROWS);
        }
        clock_.emplace(add_seconds(last_time(csv), 1.0));
        auto sim = platform::create_sim_battery(1, [this] { return clock_->elapsed_seconds(); });
        MainWindowOptions options;
        options.csv_path = csv;
        options.config_path = dir / CONFIG_FILE;
        {
            Settings settings;
            settings.set_first_run(false);
            settings.set_chart_range(range);
            save_settings(settings, options.config_path);
        }
        options.tray_icon = false;
        options.exit_program = [](int) {};

        const double load_start = process_cpu_seconds();
        window_.emplace(
            std::make_unique<BatteryReader>(std::move(sim.system), std::move(sim.detailed)),
            *clock_, options);
        load_seconds_ = process_cpu_seconds() - load_start;
        window_->show();
        // The off-screen layout of the chart pages and the final size, then
        // the history tab with its slide finished.
        run_events_for(PRELOAD_DELAY_MS + ADJUST_SIZE_DELAY_MS + 100);
        window_->notebook()->select(TAB_HISTORY);
        run_events_for(SWITCH_DURATION_MS * 2);
        window_->start();
        run_events_for(50);
        forecast_surface_ =
            QImage(window_->forecast_chart()->size(), QImage::Format_ARGB32_Premultiplied);
    }
    ~BenchWindow() { window_->hide(); }

    MainWindow& window() { return *window_; }
    testing::TestClock& clock() { return *clock_; }
    double load_seconds() const { return load_seconds_; }

    // What the event loop does after a timer or a press: the posted update
    // request paints every dirty widget that shows (the history chart among
    // them); the forecast chart, whose page is not showing, is painted as it
    // would be if it were.
    void paint() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        window_->forecast_chart()->render(&forecast_surface_);
    }

private:
    // Starts one second after the log's last row; the benchmark turns it.
    std::optional<testing::TestClock> clock_;
    std::optional<MainWindow> window_;
    double load_seconds_ = 0.0;
    QImage forecast_surface_;
};

// state.range(0): 0 the last 1,000 rows, 1 the whole log; state.range(1):
// the chart range, an index into CHART_RANGES.
void BM_WindowTick(benchmark::State& state, Paint paint) {
    const ChartRange range = CHART_RANGES.at(static_cast<std::size_t>(state.range(1))).value;
    BenchWindow bench(state.range(0) == 1, range);
    MainWindow& window = bench.window();
    const auto rows = window.series().size();

    ChartWidget& history = *window.history_chart();
    ChartWidget& forecast = *window.forecast_chart();
    PaintCounter history_paints, forecast_paints;
    history.installEventFilter(&history_paints);
    forecast.installEventFilter(&forecast_paints);

    const int history_redraws = history.data_redraws();
    const int forecast_redraws = forecast.data_redraws();
    const double cpu_start = process_cpu_seconds();
    for (auto _ : state) {
        bench.clock().advance(1.0);
        window.update_power();
        window.update_samples();
        if (paint == Paint::full) bench.paint();
    }
    const double cpu_seconds = process_cpu_seconds() - cpu_start;
    const auto ticks = static_cast<double>(state.iterations());

    if (paint == Paint::full &&
        (history_paints.paints < state.iterations() || forecast_paints.paints < state.iterations()))
        state.SkipWithError("a chart was not painted on every tick");
    if (window.series().size() != rows + static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("a tick took no sample");
    state.counters["proc_cpu_ms"] = cpu_seconds * 1e3 / ticks;
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["load_cpu_s"] = bench.load_seconds();
    state.counters["history_paints_per_tick"] = history_paints.paints / ticks;
    state.counters["forecast_paints_per_tick"] = forecast_paints.paints / ticks;
    // How often the cached lines and areas had to be drawn anew.
    state.counters["history_redraws_per_tick"] = (history.data_redraws() - history_redraws) / ticks;
    state.counters["forecast_redraws_per_tick"] =
        (forecast.data_redraws() - forecast_redraws) / ticks;
}

// A press on the next segment of the range chooser, round and round, with the
// whole log: the settings saved, both charts' samples found and thinned anew,
// drawn anew and painted.
void BM_RangeSwitch(benchmark::State& state) {
    BenchWindow bench(true, ChartRange::All);
    MainWindow& window = bench.window();
    RangeChooser& chooser = *window.history_page()->range_chooser();
    ChartWidget& history = *window.history_chart();
    const int history_redraws = history.data_redraws();
    int next = 0;
    const double cpu_start = process_cpu_seconds();
    for (auto _ : state) {
        const QPointF at = chooser.segment_rect(next).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, chooser.mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&chooser, &press);
        bench.paint();
        next = (next + 1) % chooser.segments();
    }
    const double cpu_seconds = process_cpu_seconds() - cpu_start;
    const auto switches = static_cast<double>(state.iterations());
    if (history.data_redraws() - history_redraws < state.iterations())
        state.SkipWithError("a switch did not draw the history anew");
    state.counters["proc_cpu_ms"] = cpu_seconds * 1e3 / switches;
    state.counters["rows"] = static_cast<double>(window.series().size());
}

void register_benchmarks() {
    for (const auto& [name, paint] : {std::pair{"BM_WindowTick/painted", Paint::full},
                                      std::pair{"BM_WindowTick/no_paint", Paint::none}})
        benchmark::RegisterBenchmark(name, BM_WindowTick, paint)
            ->ArgNames({"whole_log", "range"})
            ->Args({0, ALL_RANGE})
            ->Args({1, ALL_RANGE})
            ->Args({1, 0})
            ->Args({1, 1})
            ->Args({1, 2})
            ->Iterations(TICKS)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RangeSwitch", BM_RangeSwitch)
        ->Iterations(SWITCHES)
        ->Unit(benchmark::kMillisecond);
}

// Keeps proc_cpu_ms of every run for the ratio printed at the end.
class TickReporter final : public benchmark::ConsoleReporter {
public:
    TickReporter() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> cpu_ms;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.counters.count("proc_cpu_ms"))
                cpu_ms[run.benchmark_name()] = run.counters.at("proc_cpu_ms").value;
        ConsoleReporter::ReportRuns(runs);
    }
};

void print_ratios(const std::map<std::string, double>& cpu_ms) {
    for (const char* variant : {"painted", "no_paint"}) {
        const std::string base = std::string("BM_WindowTick/") + variant + "/whole_log:";
        const std::string all = "/range:" + std::to_string(ALL_RANGE) + "/iterations:";
        const auto short_log = cpu_ms.find(base + "0" + all + std::to_string(TICKS));
        const auto whole_log = cpu_ms.find(base + "1" + all + std::to_string(TICKS));
        if (short_log == cpu_ms.end() || whole_log == cpu_ms.end()) continue;
        std::printf("%-9s process CPU per tick: %zu rows %.3f ms, whole log %.3f ms, ratio %.2f\n",
                    variant, SHORT_ROWS, short_log->second, whole_log->second,
                    whole_log->second / short_log->second);
    }
}

} // namespace
} // namespace cellora

int main(int argc, char** argv) {
    using namespace cellora;
    auto args = bench::take_log_flag(argc, argv, "bench_ui_tick");
    if (!args) return 2;
    g_log = args->log;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_default_handler = qInstallMessageHandler(drop_platform_noise);
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    int qt_argc = 1;
    QApplication app(qt_argc, argv);
    setup_fonts();

    char work_template[] = "/tmp/cellora-bench-ui-XXXXXX";
    if (!mkdtemp(work_template)) return 1;
    g_work = work_template;

    register_benchmarks();
    int rest_argc = static_cast<int>(args->rest.size());
    benchmark::Initialize(&rest_argc, args->rest.data());
    TickReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    print_ratios(reporter.cpu_ms);

    std::error_code ec;
    std::filesystem::remove_all(g_work, ec);
    return 0;
}
