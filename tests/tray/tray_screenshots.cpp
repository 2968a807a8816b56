// Renders the tray picture for a low, a middle and a full charge in both
// styles, charging and not, to PNG files for a person to look at; a contact
// sheet shows them enlarged over a light and a dark taskbar colour.
#include "tray/tray_image.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>

namespace cellora {
namespace {

TEST(TrayScreenshots, EveryChargeStyleAndChargingState) {
    const QDir dir(QStringLiteral(CELLORA_SCREENSHOT_DIR));
    ASSERT_TRUE(dir.mkpath(QStringLiteral(".")));

    const double percents[] = {5.0, 57.0, 100.0};
    const char* styles[] = {"default", "white"};
    constexpr int CELL = 64 * 3;
    QImage sheet(CELL * 6, CELL * 2, QImage::Format_ARGB32_Premultiplied);
    QPainter sheet_painter(&sheet);
    sheet_painter.fillRect(QRect(0, 0, sheet.width(), CELL), QColor(0xe8, 0xe8, 0xe8));
    sheet_painter.fillRect(QRect(0, CELL, sheet.width(), CELL), QColor(0x20, 0x20, 0x28));

    int column = 0;
    for (const char* style : styles) {
        for (const double percent : percents) {
            for (const bool charging : {false, true}) {
                const QImage image = create_tray_image(percent, charging, style);
                ASSERT_EQ(image.size(), QSize(64, 64));
                const QString name = QStringLiteral("tray_%1_%2%3.png")
                                         .arg(QString::fromLatin1(style))
                                         .arg(static_cast<int>(percent))
                                         .arg(charging ? QStringLiteral("_charging") : QString());
                EXPECT_TRUE(image.save(dir.filePath(name))) << name.toStdString();
                if (!charging) {
                    const QImage big = image.scaled(CELL, CELL); // nearest: shows real pixels
                    sheet_painter.drawImage(column * CELL, 0, big);
                    sheet_painter.drawImage(column * CELL, CELL, big);
                    ++column;
                }
            }
            const QImage canvas =
                draw_tray_canvas(percent, style, load_tray_font(tray_font_files()));
            EXPECT_TRUE(canvas.save(dir.filePath(QStringLiteral("tray_canvas_%1_%2.png")
                                                     .arg(QString::fromLatin1(style))
                                                     .arg(static_cast<int>(percent)))));
        }
    }
    sheet_painter.end();
    EXPECT_TRUE(sheet.save(dir.filePath(QStringLiteral("tray_sheet.png"))));
}

} // namespace
} // namespace cellora
