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

TEST(TrayFont, SubstituteSizeShrinksOnlyFacesTooWideForTheBody) {
    EXPECT_EQ(substitute_font_pixels(0), 120);
    EXPECT_EQ(substitute_font_pixels(184), 120);
    EXPECT_EQ(substitute_font_pixels(185), 119);
    EXPECT_EQ(substitute_font_pixels(250), 88);
    EXPECT_EQ(substitute_font_pixels(368), 60);
}

TEST(TrayFont, FirstLoadableFileWinsAtFullSizeThenAFittedSystemBoldSans) {
    // A listed file is taken as it is, at 120 pixels.
    const QRawFont chosen =
        load_tray_font({QStringLiteral("/nonexistent/seguisb.ttf"), CELLORA_BOLD_SANS_FILE});
    ASSERT_TRUE(chosen.isValid());
    EXPECT_EQ(chosen.familyName(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(chosen.pixelSize(), 120.0);

    // None of the files here: the system's bold sans draws the digits, sized
    // so that "100" keeps inside the outline.
    const QRawFont fallback = load_tray_font({QStringLiteral("/nonexistent/segoeui.ttf")});
    ASSERT_TRUE(fallback.isValid());
    EXPECT_GE(fallback.weight(), static_cast<int>(QFont::DemiBold));
    EXPECT_TRUE(fallback.supportsCharacter(QChar('8')));
    EXPECT_LE(fallback.pixelSize(), 120.0);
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
    const QRawFont font = load_tray_font({CELLORA_BOLD_SANS_FILE});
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
    const QRawFont font = load_tray_font({CELLORA_BOLD_SANS_FILE});
    for (const double percent : {5.0, 12.0}) {
        const QImage canvas = draw_tray_canvas(percent, "default", font);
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
