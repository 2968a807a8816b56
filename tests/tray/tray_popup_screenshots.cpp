// The tray popup while charging and on battery, for a person to compare with
// the design: a plain PNG of each (the panel and its shadow), and a sheet
// with them on a desktop grey.
#include "tray/tray_popup.h"

#include "widgets/ui_scale.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

namespace cellora {
namespace {

TEST(TrayPopupScreenshots, ChargingAndOnBattery) {
    setup_fonts();
    const QDir dir(QStringLiteral(CELLORA_SCREENSHOT_DIR));
    ASSERT_TRUE(dir.mkpath(QStringLiteral(".")));
    struct Shot {
        const char* file;
        PopupTexts texts;
    };
    const Shot shots[] = {
        {"tray_popup_charging.png", {"57%", "充电中", "充电 15.3 W", "预计 16:05 充满"}},
        {"tray_popup_battery.png", {"99%", "使用电池", "", "预计 05日 02:07 耗尽"}},
        {"tray_popup_no_target.png", {"42%", "使用电池", "", "预计剩: 3时12分 (当前速率, 平均)"}},
    };
    QImage sheet(3 * 180, 280, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x6c, 0x75, 0x7d));
    QPainter painter(&sheet);
    int column = 0;
    TrayPopupHost host(nullptr, nullptr);
    for (const Shot& shot : shots) {
        CustomTrayPopup* popup = host.open(shot.texts, {{400, 400}, {0, 0, 800, 600}});
        // The panel with its shadow around it, as it stands on the desktop.
        QImage image(popup->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent); // a translucent window's grab() leaves its margin undefined
        popup->render(&image);
        ASSERT_EQ(popup->panel()->size(), QSize(s(POPUP_WIDTH), s(POPUP_HEIGHT)));
        EXPECT_TRUE(image.save(dir.filePath(QString::fromLatin1(shot.file)))) << shot.file;
        painter.drawImage(20 + column * 180, 20, image);
        ++column;
    }
    painter.end();
    EXPECT_TRUE(sheet.save(dir.filePath(QStringLiteral("tray_popup_sheet.png"))));
}

} // namespace
} // namespace cellora
