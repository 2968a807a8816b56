// The main window over simulated history and a few live ticks: one picture
// per tab, and the history page in both of its views, for a person to
// compare with how the window should look. The simulated battery runs on a
// hand-turned clock, so the pictures are the same on every run.
#include "ui/main_window.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/sim/sim_battery.h"
#include "support/temp_dir.h"
#include "support/test_clock.h"
#include "ui/history_page.h"
#include "ui/session_list.h"
#include "widgets/animated_notebook.h"
#include "widgets/ui_scale.h"

namespace cellora {
namespace {

// A main window whose log holds `history_seconds` of the simulated battery
// of `seed`, started at `start`; its clock goes on from the log's end. Page
// switches and slides run at once.
class SimulatedWindow {
public:
    SimulatedWindow(std::uint64_t seed, int history_seconds, LocalTime start) : clock(start) {
        auto sim = platform::create_sim_battery(seed, [this] { return clock.elapsed_seconds(); });
        BatteryReader history_reader(std::move(sim.system), std::move(sim.detailed));
        {
            auto log = LogWriter::create_fresh(dir / LOG_FILE_NAME);
            for (; clock.elapsed_seconds() < history_seconds; clock.advance(1.0))
                log.append_row(clock.now(), history_reader.get_battery_status());
        }
        auto live = platform::create_sim_battery(seed, [this] { return clock.elapsed_seconds(); });
        MainWindowOptions options;
        options.csv_path = dir / LOG_FILE_NAME;
        options.config_path = dir / "config.json";
        options.icon_path = CELLORA_ICON_FILE;
        options.tray_icon = false;
        options.exit_program = [](int) {};
        window = std::make_unique<MainWindow>(
            std::make_unique<BatteryReader>(std::move(live.system), std::move(live.detailed)),
            clock, std::move(options));
        window->notebook()->set_scheduler([](int, std::function<void()> run) { run(); });
        window->history_page()->set_scheduler([](int, std::function<void()> run) { run(); });
        window->show();
        window->start();
    }

    void ticks(int count) {
        for (int i = 0; i < count; ++i) {
            clock.advance(1.0);
            window->update_power();
            window->update_samples();
        }
    }

    bool save(const QString& name) const {
        const QDir out(QStringLiteral(CELLORA_SCREENSHOT_DIR));
        return out.mkpath(QStringLiteral(".")) && window->grab().toImage().save(out.filePath(name));
    }

    testing::TempDir dir;
    testing::TestClock clock;
    std::unique_ptr<MainWindow> window;
};

TEST(MainWindowScreenshots, EveryTabAfterAFewTicksOverSimulatedHistory) {
    SimulatedWindow sim(7, 3 * 3600, from_civil({2025, 12, 1, 9, 0, 0, 0}));
    MainWindow& window = *sim.window;
    sim.ticks(4);
    window.preload_charts();
    window.adjust_size();
    ASSERT_EQ(window.size(), QSize(s(WINDOW_WIDTH) - 2, s(WINDOW_HEIGHT) - 2));

    const char* names[] = {"info", "history", "forecast", "health", "settings"};
    for (int tab = 0; tab < 5; ++tab) {
        window.notebook()->select(tab);
        ASSERT_EQ(window.notebook()->current_index(), tab);
        const QString name =
            QStringLiteral("main_window_%1.png").arg(QString::fromLatin1(names[tab]));
        EXPECT_TRUE(sim.save(name)) << name.toStdString();
    }
}

TEST(MainWindowScreenshots, HistoryListAndChartOverHalfADay) {
    SimulatedWindow sim(11, 12 * 3600, from_civil({2025, 12, 1, 6, 0, 0, 0}));
    MainWindow& window = *sim.window;
    HistoryPage& page = *window.history_page();
    window.adjust_size();
    window.notebook()->select(TAB_HISTORY);

    page.set_hist_view(HistView::List);
    sim.ticks(1);
    EXPECT_GE(page.list_holder()->session_count(), 12u);
    EXPECT_TRUE(sim.save(QStringLiteral("history_list.png")));
    page.list_holder()->yview_moveto(0.5);
    EXPECT_TRUE(sim.save(QStringLiteral("history_list_scrolled.png")));

    page.set_hist_view(HistView::Chart);
    EXPECT_TRUE(sim.save(QStringLiteral("history_chart.png")));
}

} // namespace
} // namespace cellora
