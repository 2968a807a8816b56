// The view buttons' picture: a square of one colour up to its smoothed
// corners, with no lighter ring just inside its edges.
#include "ui/icon_button.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace cellora {
namespace {

TEST(IconButton, TheSquareIsOneColourInsideItsCornersAndEdges) {
    const QColor page(ICON_PAGE_BACKGROUND);
    for (const bool active : {true, false}) {
        const QColor square(active ? ICON_ACTIVE_BACKGROUND : ICON_INACTIVE_BACKGROUND);
        for (const IconType type : {IconType::Chart, IconType::List}) {
            SCOPED_TRACE(::testing::Message() << active << " " << static_cast<int>(type));
            const QImage image = render_icon(type, active);
            ASSERT_EQ(image.size(), QSize(32, 32));
            // Everything off the glyph and the reach of its resampling (three
            // pixels around its box) and off the outermost ring of pixels,
            // the pixels just inside the corners included, is the square's
            // own colour.
            for (int y = 1; y < 31; ++y)
                for (int x = 1; x < 31; ++x) {
                    const bool glyph_box = x >= 6 && x < 26 && y >= 6 && y < 26;
                    if (!glyph_box) {
                        ASSERT_EQ(image.pixelColor(x, y), square) << x << "," << y;
                    }
                }
            // The straight edges are whole; the corners blend into the page.
            EXPECT_EQ(image.pixelColor(16, 0), square);
            EXPECT_EQ(image.pixelColor(0, 16), square);
            for (const QPoint corner :
                 {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)}) {
                const QColor c = image.pixelColor(corner);
                EXPECT_NE(c, square);
                EXPECT_NE(c, page);
            }
        }
    }
}

} // namespace
} // namespace cellora
