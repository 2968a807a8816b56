// One rebuild of the history page's session list, as the list refresh can
// ask for it every second: the sessions cut from a series that holds ten
// thousand of them (about a year of use), the cards replaced, and one paint
// of the part in view. Next to it, the cut alone, which the rebuild should
// cost little more than.
#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

#include "analysis/history_sessions.h"
#include "analysis/sample_series.h"
#include "ui/history_page.h"
#include "ui/session_list.h"
#include "widgets/ui_scale.h"

namespace {

using namespace cellora;

constexpr int SESSIONS = 10000;
constexpr int SAMPLES_PER_STRETCH = 120; // two minutes at one sample a second

// Alternating stretches of charging and discharging, one sample a second;
// the stretch still running at the end is never a session.
const SampleSeries& long_series() {
    static const SampleSeries series = [] {
        SampleSeries s;
        LocalTime t = from_civil({2025, 1, 1, 0, 0, 0, 0});
        for (int stretch = 0; stretch <= SESSIONS; ++stretch) {
            const StateCode state = stretch % 2 == 0 ? STATE_ON_BATTERY : STATE_CHARGING;
            for (int i = 0; i < SAMPLES_PER_STRETCH; ++i) {
                const double percent = state == STATE_CHARGING ? 40.0 + i * 0.5 : 100.0 - i * 0.5;
                s.append(t, percent, state);
                t = add_seconds(t, 1.0);
            }
        }
        return s;
    }();
    return series;
}

void BM_SessionCut(benchmark::State& state) {
    const SampleSeries& series = long_series();
    for (auto _ : state) benchmark::DoNotOptimize(get_history_sessions(series));
    state.counters["sessions"] = static_cast<double>(get_history_sessions(series).size());
}
BENCHMARK(BM_SessionCut)->Unit(benchmark::kMillisecond);

void BM_ListRebuildAndPaint(benchmark::State& state) {
    const SampleSeries& series = long_series();
    HistoryPage page(HistoryListSource{[&series] { return get_history_sessions(series); },
                                       [] { return std::optional<std::int64_t>{50000}; },
                                       [] {
                                           return CalendarDate{2026, 1, 1};
                                       },
                                       [] {
                                           return from_civil({2026, 1, 1, 12, 0, 0, 0});
                                       }});
    page.set_scheduler([](int, std::function<void()> run) { run(); });
    page.resize(s(590), s(420));
    page.show();
    page.set_hist_view(HistView::List);
    QWidget* canvas = page.list_holder()->canvas();
    QImage target(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        page.update_hist_list_data();
        canvas->render(&target);
    }
    state.counters["sessions"] = static_cast<double>(page.list_holder()->session_count());
    const CardRange painted = page.list_holder()->last_painted();
    state.counters["cards_painted"] = static_cast<double>(painted.last - painted.first);
}
BENCHMARK(BM_ListRebuildAndPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    setup_fonts();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
