#include "widgets/lanczos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace cellora {
namespace {

TEST(Lanczos, KernelValues) {
    EXPECT_DOUBLE_EQ(lanczos3(0.0), 1.0);
    EXPECT_NEAR(lanczos3(1.0), 0.0, 1e-15);
    EXPECT_NEAR(lanczos3(-2.0), 0.0, 1e-15);
    EXPECT_EQ(lanczos3(3.0), 0.0);
    EXPECT_EQ(lanczos3(-3.5), 0.0);
    // sinc(1/2) * sinc(1/6)
    const double half = (2.0 / std::numbers::pi) * (0.5 / (std::numbers::pi / 6.0));
    EXPECT_NEAR(lanczos3(0.5), half, 1e-12);
    EXPECT_NEAR(lanczos3(-0.5), half, 1e-12);
}

TEST(Lanczos, TapsStayInsideTheSourceAndAddUpToOne) {
    struct Case {
        int in, out;
    };
    for (const Case c : {Case{256, 64}, Case{300, 97}, Case{10, 3}, Case{7, 7}, Case{3, 8}}) {
        SCOPED_TRACE(::testing::Message() << c.in << " -> " << c.out);
        const auto taps = lanczos_taps(c.in, c.out);
        ASSERT_EQ(taps.size(), static_cast<std::size_t>(c.out));
        for (const LanczosTaps& t : taps) {
            EXPECT_GE(t.first, 0);
            EXPECT_LE(t.first + static_cast<int>(t.weights.size()), c.in);
            double sum = 0.0;
            for (double w : t.weights) sum += w;
            EXPECT_NEAR(sum, 1.0, 1e-12);
        }
    }
    EXPECT_TRUE(lanczos_taps(0, 4).empty());
}

TEST(Lanczos, ShrinkingByFourReadsTwentyFourPixelsCentredOnTheOutputPixel) {
    // Output pixel 10 of 64 covers source pixels 40..43, centre 42.0; the
    // kernel is three lobes of four source pixels on each side.
    const auto taps = lanczos_taps(256, 64);
    const LanczosTaps& t = taps[10];
    EXPECT_EQ(t.first, 30);
    ASSERT_EQ(t.weights.size(), 24u);
    for (std::size_t k = 0; k < 12; ++k) EXPECT_NEAR(t.weights[k], t.weights[23 - k], 1e-12);
    // At the border the kernel is cut and renormalised, not mirrored.
    EXPECT_EQ(taps[0].first, 0);
    EXPECT_EQ(taps[0].weights.size(), 14u);
}

QImage filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

TEST(Lanczos, FlatImagesStayFlatInEveryDirection) {
    struct Case {
        QSize from, to;
    };
    const Case cases[] = {
        {{256, 256}, {64, 64}}, {{300, 200}, {97, 61}}, {{5, 4}, {13, 9}}, {{64, 10}, {64, 3}}};
    for (const Case& c : cases) {
        for (const QColor colour : {QColor(40, 120, 200), QColor(0, 0, 0, 0)}) {
            SCOPED_TRACE(::testing::Message() << c.from.width() << "x" << c.from.height() << " -> "
                                              << c.to.width() << "x" << c.to.height());
            const QImage out = lanczos_resized(filled(c.from, colour), c.to);
            ASSERT_EQ(out.size(), c.to);
            EXPECT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < out.height(); ++y) {
                for (int x = 0; x < out.width(); ++x) {
                    ASSERT_EQ(out.pixel(x, y), colour.rgba()) << x << "," << y;
                }
            }
        }
    }
}

TEST(Lanczos, SameSizeIsUnchanged) {
    QImage image(9, 7, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 9; ++x) image.setPixel(x, y, qRgba(x * 20, y * 30, 100, 255));
    }
    EXPECT_EQ(lanczos_resized(image, image.size()), image);
}

TEST(Lanczos, RingingAtAnAlphaEdgeStaysAValidPremultipliedPixel) {
    // Opaque black beside half-transparent white: near the edge alpha dips
    // below its plateau while colour overshoots above it. Unclamped, such a
    // pixel would wrap to a wrong colour when un-premultiplied.
    QImage image(64, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 64; ++x) {
            image.setPixel(x, y, x < 30 ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, 128));
        }
    }
    const QImage out = lanczos_resized(image, QSize(16, 4));
    for (int x = 0; x < 16; ++x) {
        const QRgb p = out.pixel(x, 1);
        EXPECT_LE(qRed(p), qAlpha(p)) << x;
        EXPECT_LE(qGreen(p), qAlpha(p)) << x;
        EXPECT_LE(qBlue(p), qAlpha(p)) << x;
    }
    // Pixel 8 is such a pixel (colour 138 over alpha 118 before the clamp):
    // un-premultiplied it is full white, not a wrapped dark grey.
    const QRgb straight = out.convertToFormat(QImage::Format_ARGB32).pixel(8, 1);
    EXPECT_EQ(qRed(straight), 255);
    EXPECT_EQ(qAlpha(straight), 118);
}

TEST(Lanczos, NoImageOrNoSizeGivesNoImage) {
    EXPECT_TRUE(lanczos_resized(QImage(), QSize(4, 4)).isNull());
    EXPECT_TRUE(lanczos_resized(filled({8, 8}, Qt::red), QSize(0, 4)).isNull());
    EXPECT_TRUE(lanczos_resized(filled({8, 8}, Qt::red), QSize(4, -1)).isNull());
}

} // namespace
} // namespace cellora
