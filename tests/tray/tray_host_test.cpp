// The icon in a real tray: on an X server with a tray host it is embedded
// once it has a picture, real pointer clicks on it reach the callbacks, and a
// balloon shows. Runs through with_tray_host.sh.
#include "tray/tray_icon.h"

#include "support/temp_dir.h"
#include "tray/ico_file.h"
#include "tray/tray_image.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace cellora {
namespace {

void xdotool(const QStringList& args) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0);
}

bool balloon_shows(const QString& message) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (label->text().contains(message)) return true;
    }
    return false;
}

TEST(TrayHost, IconEmbedsAndAnswersRealClicks) {
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    const testing::TempDir dir;
    int left = 0;
    int right = 0;
    TrayIconOptions options;
    options.icon_path = QString::fromStdString((dir / TRAY_ICON_FILE_NAME).string());
    TrayIcon icon(
        QStringLiteral("电池监控"), [&] { ++left; }, [&] { ++right; }, options);
    icon.start();
    ASSERT_TRUE(icon.has_tray());
    EXPECT_FALSE(icon.is_visible());

    icon.show_notification(QStringLiteral("电源状态变化"), QStringLiteral("not yet"));
    icon.set_icon(create_tray_image(57.0, false));
    ASSERT_TRUE(icon.is_visible());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QRect at = icon.geometry();
        return at.isValid() && at.bottom() > 700; // in the panel at the screen's bottom
    })) << "icon at "
        << icon.geometry().x() << "," << icon.geometry().y();
    const QPoint centre = icon.geometry().center();
    // The panel as the X server shows it, for a person to look at.
    QTest::qWait(100);
    const QRect around = icon.geometry().adjusted(-40, -8, 8, 8);
    const QDir shots(QStringLiteral(CELLORA_SCREENSHOT_DIR));
    ASSERT_TRUE(shots.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(QGuiApplication::primaryScreen()
                    ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
                    .scaled(around.size() * 4)
                    .save(shots.filePath(QStringLiteral("tray_host_panel.png"))));

    // --sync waits for the pointer to move, so it is asked once: a move to
    // where the pointer already is would wait for nothing.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(centre.x()),
             QString::number(centre.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return left == 1; }));
    xdotool({QStringLiteral("click"), QStringLiteral("3")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return right == 1; }));
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
             QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return left == 3; }));
    QTest::qWait(200); // room for a stray extra click, which must not come
    EXPECT_EQ(left, 3);
    EXPECT_EQ(right, 1);

    EXPECT_FALSE(balloon_shows(QStringLiteral("not yet")));
    icon.show_notification(QStringLiteral("电源状态变化"), QStringLiteral("已切换到电池供电"));
    EXPECT_TRUE(QTest::qWaitFor([] { return balloon_shows(QStringLiteral("已切换到电池供电")); }));

    icon.stop();
    EXPECT_FALSE(icon.is_visible());
}

} // namespace
} // namespace cellora
