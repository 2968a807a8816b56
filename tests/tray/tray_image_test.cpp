#include "tray/tray_image.h"

#include <QPainterPath>
#include <QRect>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cellora {
namespace {

constexpr Rgba BLACK{0, 0, 0, 255};
constexpr Rgba WHITE{255, 255, 255, 255};
constexpr Rgba DARK_RED{220, 0, 0, 255};
constexpr Rgba RED{255, 0, 0, 255};

TEST(TrayRules, DigitsAndColourFromTheClampedCharge) {
    struct Case {
        double percent;
        const char* digits;
        bool low;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {14.9, "15", true},  {15.0, "15", false},  {-3.0, "0", true}, {104.0, "100", false},
        {98.5, "98", false}, {99.5, "100", false}, {0.4, "0", true},  {12.5, "12", true},
        {13.5, "14", true},  {57.0, "57", false},  {0.5, "0", true},  {1.5, "2", true},
        {inf, "100", false}, {-inf, "0", true},    {nan, "0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(tray_digits(c.percent), c.digits);
        EXPECT_EQ(tray_digit_color(c.percent, "default"), c.low ? DARK_RED : BLACK);
        EXPECT_EQ(tray_digit_color(c.percent, "white"), c.low ? RED : WHITE);
    }
}

TEST(TrayRules, OnlyWhiteIsTheLightStyle) {
    EXPECT_EQ(tray_palette("white"), (TrayPalette{WHITE, WHITE, RED}));
    for (const char* style : {"default", "", "White", "black"}) {
        EXPECT_EQ(tray_palette(style), (TrayPalette{BLACK, BLACK, DARK_RED})) << style;
    }
}

TEST(TrayRules, TextSizeFallsBackFromInkToAdvanceToFixedCells) {
    EXPECT_EQ(tray_text_size(TextSize{100, 86}, TextSize{110, 140}, 2), (TextSize{100, 86}));
    EXPECT_EQ(tray_text_size(std::nullopt, TextSize{110, 140}, 2), (TextSize{110, 140}));
    EXPECT_EQ(tray_text_size(std::nullopt, std::nullopt, 3), (TextSize{120, 80}));
}

TEST(TrayRules, PlacementFormula) {
    struct Case {
        TextSize text;
        TrayPoint origin;
    };
    const Case cases[] = {
        {{100, 80}, {78, 44}},   // (256 - 100) / 2; trunc(128 - 56) - 28
        {{101, 87}, {77, 39}},   // halves round down; trunc(67.1) - 28
        {{120, 80}, {68, 44}},   // the fixed-cell fallback for three digits
        {{261, 200}, {-3, -40}}, // wider than the canvas: floor, not toward zero
        {{0, 190}, {128, -33}},  // trunc(-5) - 28
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text.width << "x" << c.text.height);
        EXPECT_EQ(tray_text_origin(c.text), c.origin);
    }
}

TEST(TrayFont, ASubstituteIsSizedByItsInkToFillTheBoxOneWay) {
    struct Case {
        TextSize ink;
        int pixels;
        int sized;
    };
    const Case cases[] = {
        {{60, 50}, 120, 240},   // short and narrow: grown until its ink is 100 high
        {{130, 88}, 120, 136},  // two digits: the height decides
        {{250, 88}, 120, 88},   // "100" in a wide face: the width decides
        {{184, 100}, 120, 120}, // exactly the box
        {{0, 0}, 120, 120},     // no ink: as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ink.width << "x" << c.ink.height);
        EXPECT_EQ(substitute_font_pixels(c.ink, c.pixels), c.sized);
    }
}

TEST(TrayFont, SubstituteInkIsCentredInTheBody) {
    // The body spans 16..240 and 48..208: its middle pixel is (128, 128).
    EXPECT_EQ(centred_text_origin({100, 80}, {0, 0}), (TrayPoint{78, 88}));
    EXPECT_EQ(centred_text_origin({101, 81}, {6, 22}), (TrayPoint{72, 66}));
}

TEST(TrayFont, FirstLoadableFileWinsAtFullSizeThenTheSystemBoldSans) {
    // A listed file is taken as it is, at 120 pixels, for the exact rule.
    const TrayFace chosen =
        load_tray_font({QStringLiteral("/nonexistent/seguisb.ttf"), CELLORA_BOLD_SANS_FILE});
    ASSERT_TRUE(chosen.font.isValid());
    EXPECT_TRUE(chosen.preferred);
    EXPECT_EQ(chosen.font.familyName(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(chosen.font.pixelSize(), 120.0);

    // None of the files here: the system's bold sans draws the digits.
    const TrayFace fallback = load_tray_font({QStringLiteral("/nonexistent/segoeui.ttf")});
    ASSERT_TRUE(fallback.font.isValid());
    EXPECT_FALSE(fallback.preferred);
    EXPECT_GE(fallback.font.weight(), static_cast<int>(QFont::DemiBold));
    EXPECT_TRUE(fallback.font.supportsCharacter(QChar('8')));
}

bool is(QRgb pixel, Rgba c) {
    return qRed(pixel) == c.r && qGreen(pixel) == c.g && qBlue(pixel) == c.b &&
           qAlpha(pixel) == c.a;
}

// Pixels carrying some red and no green: the low-charge digits, never the
// black or white shell.
QRect red_ink(const QImage& canvas) {
    QRect box;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const QRgb p = canvas.pixel(x, y);
            if (qAlpha(p) > 0 && qRed(p) > 0 && qGreen(p) == 0) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

TEST(TrayCanvas, ShellGeometryWithOutlineGrowingInward) {
    const TrayFace font = load_tray_font({CELLORA_BOLD_SANS_FILE});
    for (const char* style : {"default", "white"}) {
        SCOPED_TRACE(style);
        const QImage canvas = draw_tray_canvas(5.0, style, font);
        ASSERT_EQ(canvas.size(), QSize(256, 256));
        const Rgba shell = tray_palette(style).shell;
        struct Probe {
            int x, y;
            bool shell;
        };
        const Probe probes[] = {
            {16, 128, true},   {27, 128, true},   {28, 128, false},  {15, 128, false},
            {240, 128, true},  {229, 128, true},  {228, 128, false}, // right side of the body
            {255, 96, true},   {255, 160, true},  {250, 95, false},  {250, 161, false}, // cap
            {128, 48, true},   {128, 59, true},   {128, 208, true},  {128, 197, true},
            {128, 196, false}, {128, 209, false}, {128, 47, false},  {16, 48, false},
            {240, 208, false}, // rounded corners are cut
            {40, 190, false},  // inside, away from the digits
        };
        for (const Probe& p : probes) {
            const QRgb pixel = canvas.pixel(p.x, p.y);
            if (p.shell) {
                EXPECT_TRUE(is(pixel, shell)) << p.x << "," << p.y;
            } else {
                EXPECT_EQ(qAlpha(pixel), 0) << p.x << "," << p.y;
            }
        }
    }
}

TEST(TrayCanvas, DigitsSitWhereThePlacementFormulaPutsThem) {
    const TrayFace face = load_tray_font({CELLORA_BOLD_SANS_FILE});
    const QRawFont& font = face.font;
    for (const double percent : {5.0, 12.0}) {
        const QImage canvas = draw_tray_canvas(percent, "default", face);
        // The ink's own box from the face's outlines, placed by the formula.
        const QString text = QString::fromStdString(tray_digits(percent));
        const auto glyphs = font.glyphIndexesForString(text);
        const auto advances = font.advancesForGlyphIndexes(glyphs);
        QRectF ink;
        double pen = 0.0;
        const double ascent = std::lround(font.ascent());
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            ink |= font.pathForGlyph(glyphs[i]).boundingRect().translated(pen, ascent);
            pen += advances[i].x();
        }
        const TextSize size{static_cast<int>(std::ceil(ink.right()) - std::floor(ink.left())),
                            static_cast<int>(std::ceil(ink.bottom()) - std::floor(ink.top()))};
        const TrayPoint origin = tray_text_origin(size);
        const QRect expected = QRectF(ink.translated(origin.x, origin.y)).toAlignedRect();

        const QRect drawn = red_ink(canvas);
        SCOPED_TRACE(percent);
        EXPECT_NEAR(drawn.left(), expected.left(), 1);
        EXPECT_NEAR(drawn.right(), expected.right(), 1);
        EXPECT_NEAR(drawn.top(), expected.top(), 1);
        EXPECT_NEAR(drawn.bottom(), expected.bottom(), 1);
    }
}

// Without the Windows faces the digits' ink fills the box of the substitute
// rule one way and sits in the middle of the body; the bottom third is not
// left empty.
TEST(TrayCanvas, SubstituteDigitsAreCentredAndFillTheirBox) {
    const TrayFace face = load_tray_font({QStringLiteral("/nonexistent.ttf")});
    ASSERT_FALSE(face.preferred);
    for (const double percent : {5.0, 14.0, 57.0, 100.0}) {
        SCOPED_TRACE(percent);
        // The digits: what differs from the same picture drawn without a face.
        const QImage with = draw_tray_canvas(percent, "default", face);
        const QImage without = draw_tray_canvas(percent, "default", TrayFace{});
        QRect ink;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y)) ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(ink.center().x(), 128, 2);
        EXPECT_NEAR(ink.center().y(), 128, 2);
        EXPECT_LE(ink.height(), TRAY_SUBSTITUTE_INK_HEIGHT + 2);
        EXPECT_LE(ink.width(), TRAY_SUBSTITUTE_TEXT_WIDTH + 2);
        const bool fills = ink.height() >= TRAY_SUBSTITUTE_INK_HEIGHT - 3 ||
                           ink.width() >= TRAY_SUBSTITUTE_TEXT_WIDTH - 3;
        EXPECT_TRUE(fills) << ink.width() << "x" << ink.height();
    }
}

TEST(TrayCanvas, FullChargeDigitsStayInsideTheOutlineWithTheSubstituteFace) {
    const QImage canvas =
        draw_tray_canvas(100.0, "default", load_tray_font({QStringLiteral("/nonexistent.ttf")}));
    // The two columns just inside each side of the outline (which ends at
    // x 27 and starts again at x 229) stay clear of ink along the straight
    // stretch of the sides: the digits touch neither side.
    for (int y = 80; y <= 176; ++y) {
        for (const int x : {28, 29, 227, 228}) {
            EXPECT_EQ(qAlpha(canvas.pixel(x, y)), 0) << x << "," << y;
        }
    }
}

TEST(TrayImage, SmallRgbaPictureThatIgnoresCharging) {
    for (const double percent : {5.0, 57.0, 100.0}) {
        const QImage plain = create_tray_image(percent, false, "default");
        ASSERT_EQ(plain.size(), QSize(64, 64));
        EXPECT_EQ(plain.format(), QImage::Format_RGBA8888);
        EXPECT_EQ(create_tray_image(percent, true, "default"), plain);
        EXPECT_EQ(create_tray_image(percent, false, ""), plain);
        EXPECT_NE(create_tray_image(percent, false, "white"), plain);
    }
    // Corners outside the body stay transparent; the left outline is solid.
    const QImage image = create_tray_image(57.0, false, "white");
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(2, 63)), 0);
    EXPECT_TRUE(is(image.pixel(5, 32), WHITE));
}

TEST(TrayImage, LowChargeDigitsAreDrawnWithoutTheWindowsFonts) {
    // This machine has none of the Windows faces: the fallback face draws.
    const QImage image = create_tray_image(5.0, false, "default");
    int red = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) > 200 && qRed(p) > 150 && qGreen(p) < 30) ++red;
        }
    }
    EXPECT_GT(red, 20);
}

} // namespace
} // namespace cellora
