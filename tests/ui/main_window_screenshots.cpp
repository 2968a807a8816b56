// The main window over three hours of simulated history and a few live
// ticks, one picture per tab, for a person to compare with how the window
// should look. The simulated battery runs on a hand-turned clock, so the
// pictures are the same on every run.
#include "ui/main_window.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/sim/sim_battery.h"
#include "support/temp_dir.h"
#include "widgets/animated_notebook.h"
#include "widgets/ui_scale.h"

namespace cellora {
namespace {

class HandClock final : public Clock {
public:
    LocalTime now() override { return add_seconds(start, elapsed); }
    LocalTime start = from_civil({2025, 12, 1, 9, 0, 0, 0});
    double elapsed = 0.0;
};

constexpr std::uint64_t SIM_SEED = 7;
constexpr int HISTORY_SECONDS = 3 * 3600;
constexpr int LIVE_TICKS = 5;

TEST(MainWindowScreenshots, EveryTabAfterAFewTicksOverSimulatedHistory) {
    const QDir out(QStringLiteral(CELLORA_SCREENSHOT_DIR));
    ASSERT_TRUE(out.mkpath(QStringLiteral(".")));
    testing::TempDir dir;
    HandClock clock;

    auto sim = platform::create_sim_battery(SIM_SEED, [&clock] { return clock.elapsed; });
    BatteryReader history_reader(std::move(sim.system), std::move(sim.detailed));
    {
        auto log = LogWriter::create_fresh(dir / LOG_FILE_NAME);
        for (; clock.elapsed < HISTORY_SECONDS; clock.elapsed += 1.0)
            log.append_row(clock.now(), history_reader.get_battery_status());
    }

    auto live = platform::create_sim_battery(SIM_SEED, [&clock] { return clock.elapsed; });
    MainWindowOptions options;
    options.csv_path = dir / LOG_FILE_NAME;
    options.config_path = dir / "config.json";
    options.icon_path = CELLORA_ICON_FILE;
    options.exit_program = [](int) {};
    MainWindow window(
        std::make_unique<BatteryReader>(std::move(live.system), std::move(live.detailed)), clock,
        std::move(options));
    window.notebook()->set_scheduler([](int, std::function<void()> run) { run(); });
    window.show();
    window.start();
    for (int i = 1; i < LIVE_TICKS; ++i) {
        clock.elapsed += 1.0;
        window.update_power();
        window.update_samples();
    }
    window.preload_charts();
    window.adjust_size();
    ASSERT_EQ(window.size(), QSize(s(WINDOW_WIDTH) - 2, s(WINDOW_HEIGHT) - 2));

    const char* names[] = {"info", "history", "forecast", "settings"};
    for (int tab = 0; tab < 4; ++tab) {
        window.notebook()->select(tab);
        ASSERT_EQ(window.notebook()->current_index(), tab);
        const QImage image = window.grab().toImage();
        const QString name =
            QStringLiteral("main_window_%1.png").arg(QString::fromLatin1(names[tab]));
        EXPECT_TRUE(image.save(out.filePath(name))) << name.toStdString();
    }
}

} // namespace
} // namespace cellora
