// The settings page at the main window's page size, top and bottom, and the
// About window at rest and with the close button under the pointer, for a
// person to compare with how they should look.
#include "ui/about_window.h"
#include "ui/settings_page.h"

#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/autostart_sandbox.h"
#include "support/temp_dir.h"
#include "widgets/scrollable_canvas.h"

namespace cellora {
namespace {

TEST(SettingsScreenshots, SettingsPageAndAboutWindow) {
    const QDir out(QStringLiteral(CELLORA_SCREENSHOT_DIR));
    ASSERT_TRUE(out.mkpath(QStringLiteral(".")));
    testing::TempDir dir;
    // Autostart on, so that the page shows its second row.
    const testing::AutostartSandbox autostart(dir.path());
    autostart.write_by_hand();
    auto store = autostart.store();

    QWidget main_window;
    main_window.setGeometry(100, 50, 620, 600);
    main_window.show();
    Settings settings = load_settings(dir / "config.json");
    SettingsPage page(SettingsPageContext{settings, dir / "config.json", *store,
                                          "/opt/cellora/cellora", [] {}, &main_window,
                                          CELLORA_ICON_FILE});
    page.resize(590, 480);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.grab().toImage().save(out.filePath(QStringLiteral("settings_page.png"))));
    page.scroller()->yview_moveto(1.0);
    EXPECT_TRUE(
        page.grab().toImage().save(out.filePath(QStringLiteral("settings_page_bottom.png"))));

    auto* about = new AboutWindow(&main_window, CELLORA_ICON_FILE);
    EXPECT_TRUE(about->grab().toImage().save(out.filePath(QStringLiteral("about_window.png"))));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(about->close_btn(), &enter);
    EXPECT_TRUE(
        about->grab().toImage().save(out.filePath(QStringLiteral("about_window_hover.png"))));
    about->close();
}

} // namespace
} // namespace cellora
