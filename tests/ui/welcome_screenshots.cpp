// The main window with the welcome sheet resting over it, as the screen shows
// them together: the window, the shade at 30 % black over its client area,
// and the sheet with its corners cut out. Each is a window of its own, so the
// picture is put together from the three.
#include "ui/main_window.h"
#include "ui/welcome_window.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "platform/sim/sim_battery.h"
#include "support/temp_dir.h"
#include "support/test_clock.h"

namespace cellora {
namespace {

TEST(WelcomeScreenshots, TheSheetRestingOverTheMainWindow) {
    const QDir out(QStringLiteral(CELLORA_SCREENSHOT_DIR));
    ASSERT_TRUE(out.mkpath(QStringLiteral(".")));
    testing::TempDir dir;
    // The window greets by itself on a first run; this picture makes its own.
    std::ofstream(dir / "config.json") << R"({"first_run": false})";

    testing::TestClock clock(from_civil({2025, 12, 1, 9, 0, 0, 0}));
    auto sim = platform::create_sim_battery(7, [] { return 0.0; });
    MainWindowOptions options;
    options.csv_path = dir / LOG_FILE_NAME;
    options.config_path = dir / "config.json";
    options.icon_path = CELLORA_ICON_FILE;
    options.exit_program = [](int) {};
    options.tray_icon = false;
    MainWindow window(
        std::make_unique<BatteryReader>(std::move(sim.system), std::move(sim.detailed)), clock,
        std::move(options));
    window.move(100, 50);
    window.show();
    window.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto* welcome = new WelcomeWindow(&window, [] {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return welcome->current_rel_y() == 0.5; }, 3000));
    QWidget* sheet = welcome->top();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->mask().isEmpty(); }));

    QImage picture = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPainter painter(&picture);
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    QWidget* dimmer = welcome->dimmer();
    painter.setOpacity(dimmer->windowOpacity());
    painter.fillRect(dimmer->geometry().translated(-origin), Qt::black);
    painter.setOpacity(1.0);
    const QPoint sheet_at = sheet->geometry().topLeft() - origin;
    painter.setClipRegion(sheet->mask().translated(sheet_at));
    painter.drawPixmap(sheet_at, sheet->grab());
    painter.end();
    EXPECT_TRUE(picture.save(out.filePath(QStringLiteral("welcome.png"))));
}

} // namespace
} // namespace cellora
