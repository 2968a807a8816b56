// The history page in both views, inside the main window over half a day of
// simulated history, for a person to compare with how the page should look.
// The simulated battery runs on a hand-turned clock, so the pictures are the
// same on every run.
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

#include "platform/sim/sim_battery.h"
#include "support/temp_dir.h"
#include "ui/history_page.h"
#include "ui/main_window.h"
#include "ui/session_list.h"
#include "widgets/animated_notebook.h"

namespace cellora {
namespace {

// A Clock whose time is a fixed start plus `elapsed` seconds. The test turns `elapsed` by hand,
// and both simulated batteries read that same field through their lambdas, so the logged rows, the
// live readings and the window's own clock all share one timeline.
class HandClock final : public Clock {
public:
    LocalTime now() override { return add_seconds(start, elapsed); }
    LocalTime start = from_civil({2025, 12, 1, 6, 0, 0, 0});
    double elapsed = 0.0;
};

// Both simulated batteries are built from this seed and from the same elapsed time, so every run
// gives the same readings and the same pictures.
constexpr std::uint64_t SIM_SEED = 11;
// 12 × 3600 = 43200 seconds at one row per simulated second, so the log starts with 43200 rows.
constexpr int HISTORY_SECONDS = 12 * 3600;

TEST(HistoryScreenshots, ListAndChartViewsOverSimulatedHistory) {
    const QDir out(QStringLiteral(CELLORA_SCREENSHOT_DIR));
    ASSERT_TRUE(out.mkpath(QStringLiteral(".")));
    testing::TempDir dir;
    HandClock clock;

    auto sim = platform::create_sim_battery(SIM_SEED, [&clock] { return clock.elapsed; });
    BatteryReader history_reader(std::move(sim.system), std::move(sim.detailed));
    {
        // The writer exists only inside these braces, so it is gone before MainWindow opens the
        // same log file.
        auto log = LogWriter::create_fresh(dir / LOG_FILE_NAME);
        // The loop leaves `elapsed` at 43200, so the live window carries on from the end of the
        // written history rather than from its start.
        for (; clock.elapsed < HISTORY_SECONDS; clock.elapsed += 1.0)
            log.append_row(clock.now(), history_reader.get_battery_status());
    }

    auto live = platform::create_sim_battery(SIM_SEED, [&clock] { return clock.elapsed; });
    MainWindowOptions options;
    options.csv_path = dir / LOG_FILE_NAME;
    options.config_path = dir / "config.json";
    options.tray_icon = false;
    options.exit_program = [](int) {};
    MainWindow window(
        std::make_unique<BatteryReader>(std::move(live.system), std::move(live.detailed)), clock,
        std::move(options));
    // The delay is ignored and the step runs at once, so each tab switch and slide is finished
    // before the window is grabbed.
    window.notebook()->set_scheduler([](int, std::function<void()> run) { run(); });
    HistoryPage& page = *window.history_page();
    page.set_scheduler([](int, std::function<void()> run) { run(); });
    window.show();
    window.start();
    window.update_power();
    window.adjust_size();
    window.notebook()->select(TAB_HISTORY);

    page.set_hist_view(HistView::List);
    // One sampling run at the clock's current time, taken after the list view has been chosen.
    window.update_samples();
    // Half a day of simulated history is expected to split into at least 12 sessions.
    EXPECT_GE(page.list_holder()->session_count(), 12u);
    EXPECT_TRUE(window.grab().toImage().save(out.filePath(QStringLiteral("history_list.png"))));
    // Scrolls the session list to its halfway point, so the second picture shows rows the first
    // one does not.
    page.list_holder()->yview_moveto(0.5);
    EXPECT_TRUE(
        window.grab().toImage().save(out.filePath(QStringLiteral("history_list_scrolled.png"))));

    page.set_hist_view(HistView::Chart);
    EXPECT_TRUE(window.grab().toImage().save(out.filePath(QStringLiteral("history_chart.png"))));
}

} // namespace
} // namespace cellora
