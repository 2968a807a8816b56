// The About window: where it opens, its rows with and without the logo, and
// the look of its close button.
#include "ui/about_window.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

#include "support/temp_dir.h"

namespace cellora {
namespace {

TEST(AboutGeometry, CentredOnTheParentOrElseTheScreenAtEachScale) {
    const PixelRect client{100, 50, 620, 600};
    const PixelRect screen{0, 0, 1920, 1080};
    EXPECT_EQ(about_window_rect(client, screen, 1.0), (PixelRect{255, 230, 310, 240}));
    EXPECT_EQ(about_window_rect(client, screen, 1.5), (PixelRect{177, 170, 465, 360}));
    EXPECT_EQ(about_window_rect(std::nullopt, screen, 1.0), (PixelRect{805, 420, 310, 240}));

    EXPECT_EQ(about_close_cross(1.0), (CloseCross{36, 18.0, 18.0, 5, 1}));
    EXPECT_EQ(about_close_cross(1.5), (CloseCross{54, 27.0, 27.0, 7, 2}));
    EXPECT_EQ(about_close_cross(2.0), (CloseCross{72, 36.0, 36.0, 10, 3}));
}

class AboutWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent.setGeometry(100, 50, 620, 600);
        parent.show();
    }
    QWidget parent;
};

TEST_F(AboutWindowTest, OpensCentredOnTheMainWindowBorderlessAndOnTop) {
    auto* about = new AboutWindow(&parent, CELLORA_ICON_FILE);
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(about->isWindow());
    EXPECT_EQ(about->geometry(), QRect(255, 230, 310, 240));
    EXPECT_TRUE(about->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(about->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(about->header()->height(), 36);
    // One grey pixel of border around the header.
    EXPECT_EQ(about->header()->mapTo(about, QPoint(0, 0)), QPoint(1, 1));
    const QImage image = about->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 120), QColor("#d9d9d9"));
    EXPECT_EQ(image.pixelColor(1, 20), QColor("#f7f8fa"));
    EXPECT_EQ(image.pixelColor(1, 120), QColor(Qt::white));
    about->close();
}

TEST_F(AboutWindowTest, LogoLeadsTheContentAndWithoutItTheNameMovesUp) {
    testing::TempDir dir;
    testing::write_bytes(dir / "icon.png", "not a picture");
    struct Case {
        const char* name;
        std::filesystem::path icon;
        bool logo;
    };
    const Case cases[] = {
        {"icon", CELLORA_ICON_FILE, true},
        {"missing", dir / "absent.png", false},
        {"unreadable", dir / "icon.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* about = new AboutWindow(&parent, c.icon);
        QLabel* name = about->name_label();
        // The version is the project's one, given to CMake's project().
        EXPECT_EQ(about->version_label()->text(), QStringLiteral("v" CELLORA_PROJECT_VERSION));
        ASSERT_EQ(about->logo() != nullptr, c.logo);
        if (c.logo) {
            EXPECT_EQ(about->logo()->pixmap().size(), QSize(52, 52));
            EXPECT_EQ(about->logo()->geometry().top(), 10 + 10);
            EXPECT_EQ(name->geometry().top(), about->logo()->geometry().bottom() + 1 + 10);
        } else {
            EXPECT_EQ(name->geometry().top(), 10);
        }
        about->close();
    }
}

TEST_F(AboutWindowTest, CloseButtonTurnsRedUnderThePointer) {
    auto* about = new AboutWindow(&parent, {});
    AboutCloseButton* button = about->close_btn();
    ASSERT_EQ(button->size(), QSize(36, 36));
    // The cross runs from (13, 13) to (23, 23) and back across, clear of
    // (18, 12) between its upper arms; its smooth one-pixel strokes cover
    // the pixels on their middle nearly, not wholly.
    auto look = [button](const QColor& cross) {
        const QImage image = button->grab().toImage();
        const QColor on_stroke = image.pixelColor(15, 15);
        const bool near_cross = std::abs(on_stroke.red() - cross.red()) <= 24 &&
                                std::abs(on_stroke.green() - cross.green()) <= 24 &&
                                std::abs(on_stroke.blue() - cross.blue()) <= 24;
        return std::tuple{image.pixelColor(2, 2), near_cross, image.pixelColor(18, 12)};
    };
    const QColor header("#f7f8fa");
    const QColor grey("#666666");
    EXPECT_EQ(look(grey), std::tuple(header, true, header));

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(button, &enter);
    const QColor red("#ff4d4f");
    EXPECT_EQ(look(Qt::white), std::tuple(red, true, red));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_EQ(look(grey), std::tuple(header, true, header));

    QPointer<AboutWindow> alive(about);
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// Two smooth strokes: shades between the stroke and the header colour along
// their edges (a jagged cross has only the two), and the same on both sides
// of the vertical through its centre.
TEST_F(AboutWindowTest, TheCloseCrossIsTwoSmoothSymmetricStrokes) {
    auto* about = new AboutWindow(&parent, {});
    const QImage image = about->close_btn()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int side = image.width();
    int shades = 0;
    int asymmetric = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int grey = qGray(image.pixel(x, y));
            if (grey > 0x66 + 8 && grey < 0xf7 - 8) ++shades;
            if (std::abs(grey - qGray(image.pixel(side - 1 - x, y))) > 1) ++asymmetric;
        }
    EXPECT_GT(shades, 20);
    EXPECT_EQ(asymmetric, 0);
    about->close();
}

} // namespace
} // namespace cellora
