#include "widgets/colour_key.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/palette.h"

namespace cellora {
namespace {

const QColor KEY(0x00, 0x00, 0x01);
const QColor FACE(cellora::palette::PAGE);

// A window like the welcome sheet: the key everywhere, an anti-aliased round
// face in the middle, and a patch one step away from the key that must stay.
class KeyedWindow : public QWidget {
public:
    KeyedWindow() : QWidget(nullptr, Qt::FramelessWindowHint) { resize(120, 80); }

    QColor child_colour = KEY;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), KEY);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(FACE);
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 20, 20);
        painter.fillRect(QRect(width() - 12, height() / 2, 6, 6), QColor(0x00, 0x00, 0x02));
    }
};

// Every pixel of the window is in the mask exactly when its colour is not the key.
void expect_mask_matches_pixels(QWidget& window) {
    const QImage pixels = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRegion mask = window.mask();
    int cut = 0, blended = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb pixel = pixels.pixel(x, y);
            const bool is_key = pixel == KEY.rgb();
            cut += is_key;
            blended += !is_key && pixel != FACE.rgb();
            ASSERT_EQ(mask.contains(QPoint(x, y)), !is_key) << "pixel " << x << "," << y;
        }
    }
    // The window has both a cut-out border and anti-aliased corner pixels.
    EXPECT_GT(cut, 0);
    EXPECT_GT(blended, 0);
}

TEST(ColourKey, CutsOutExactlyTheKeyPixelsAndFollowsResizes) {
    KeyedWindow window;
    apply_colour_key(&window, KEY);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.mask().isEmpty(); }));
    expect_mask_matches_pixels(window);
    EXPECT_FALSE(window.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(window.mask().contains(QPoint(60, 40)));
    EXPECT_TRUE(window.mask().contains(QPoint(110, 42))); // "#000002" is not the key

    window.resize(200, 150);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.mask().contains(QPoint(150, 120)); }));
    expect_mask_matches_pixels(window);
    EXPECT_FALSE(window.mask().contains(QPoint(199, 149)));
}

TEST(ColourKey, ARepaintOfAChildReshapesTheWindow) {
    KeyedWindow window;
    auto* patch = new QWidget(&window);
    patch->setGeometry(0, 0, 10, 10);
    patch->setAutoFillBackground(true);
    QPalette palette = patch->palette();
    palette.setColor(QPalette::Window, KEY);
    patch->setPalette(palette);
    apply_colour_key(&window, KEY);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.mask().isEmpty(); }));
    EXPECT_FALSE(window.mask().contains(QPoint(3, 3)));

    palette.setColor(QPalette::Window, Qt::red);
    patch->setPalette(palette); // repaints only the child
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.mask().contains(QPoint(3, 3)); }));
    expect_mask_matches_pixels(window);
}

TEST(ColourKey, AWindowAllInTheKeyColourShowsNothing) {
    QImage all_key(30, 20, QImage::Format_RGB32);
    all_key.fill(KEY);
    const QRegion region = pixels_unlike(all_key, KEY);
    // Not empty (Qt would drop the mask), yet outside every pixel.
    EXPECT_FALSE(region.isEmpty());
    EXPECT_FALSE(region.intersects(all_key.rect()));
}

} // namespace
} // namespace cellora
