/*
 * Draws the tray picture on a 256-pixel canvas: a battery outline, then the clamped and rounded
 * charge as a glyph run, then a Lanczos shrink to 64 pixels. The face is chosen on each call from
 * the Segoe UI files, a bold system sans, or the application font. Preferred faces are placed by a
 * fixed formula from their measured size. Other faces are first rescaled so their ink fits a box,
 * then centred on that ink. Layout measures ink from glyph outlines relative to the layout origin,
 * and drawing turns that origin into a baseline by adding the rounded ascent.
 */
#include "tray/tray_image.h"

#include "core/rounding.h"
#include "widgets/lanczos.h"

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace cellora {

namespace {

// With the body running from 48 to 208 this is 128, the canvas middle.
constexpr double TEXT_CENTRE_Y = (TRAY_BODY.y1 + TRAY_BODY.y2) / 2;
constexpr double TEXT_RAISE = 7 * TRAY_DRAW_SCALE;
constexpr double TEXT_HEIGHT_SHARE = 0.7;
// Used only when a face yields neither ink nor advance: 40 canvas pixels per character and 80
// high.
constexpr int FALLBACK_CHAR_WIDTH = 10 * TRAY_DRAW_SCALE;
constexpr int FALLBACK_TEXT_HEIGHT = 20 * TRAY_DRAW_SCALE;

QColor to_qcolor(Rgba c) {
    return QColor(c.r, c.g, c.b, c.a);
}

// Rounds toward negative infinity where built-in division truncates toward zero, so floor_div(-3,
// 2) is -2, not -1; text wider than the body moves its origin left by the odd pixel.
int floor_div(int numerator, int denominator) {
    const int quotient = numerator / denominator;
    return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1
                                                                                  : quotient;
}

// A face counts only if it maps all ten digits; a valid face lacking one falls through to the next
// candidate.
bool draws_digits(const QRawFont& font) {
    if (!font.isValid()) return false;
    for (char digit = '0'; digit <= '9'; ++digit) {
        if (!font.supportsCharacter(QChar(digit))) return false;
    }
    return true;
}

// The digits laid out from the layout origin: glyphs on a baseline one
// (rounded) ascent below it.
struct LaidOutText {
    QGlyphRun run;
    int ascent = 0;
    std::optional<TextSize> ink;
    std::optional<TextSize> advance;
    // Where the ink's top-left corner lies from the layout origin.
    TrayPoint ink_offset;
};

// Glyphs sit side by side at the font's advances on a baseline at y 0. The ink box adds each
// outline's bounds shifted by the pen and the ascent, so it is measured from the top of the line.
// Blank glyphs add no ink but still move the pen, and an invalid font leaves run, ink and advance
// empty.
LaidOutText lay_out(const QRawFont& font, const QString& text) {
    LaidOutText result;
    if (!font.isValid()) return result;
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    result.ascent = static_cast<int>(std::lround(font.ascent()));

    QList<QPointF> positions;
    QRectF ink;
    double pen = 0.0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        positions.append(QPointF(pen, 0.0));
        const QRectF box = font.pathForGlyph(glyphs[i]).boundingRect();
        if (!box.isEmpty()) ink = ink.united(box.translated(pen, result.ascent));
        pen += advances.value(i).x();
    }
    result.run.setRawFont(font);
    result.run.setGlyphIndexes(glyphs);
    result.run.setPositions(positions);

    // The ink is rounded outward to whole pixels: ink from 10.3 to 50.6 gives left 10 and width
    // 41.
    if (!ink.isEmpty()) {
        const double left = std::floor(ink.left());
        const double top = std::floor(ink.top());
        result.ink = TextSize{static_cast<int>(std::ceil(ink.right()) - left),
                              static_cast<int>(std::ceil(ink.bottom()) - top)};
        result.ink_offset = {static_cast<int>(left), static_cast<int>(top)};
    }
    const double line = font.ascent() + font.descent();
    // Empty text, or a font with no line height, gives no advance, so the size falls through to
    // the per-character fallback.
    if (pen > 0.0 && line > 0.0) {
        result.advance =
            TextSize{static_cast<int>(std::ceil(pen)), static_cast<int>(std::ceil(line))};
    }
    return result;
}

void draw_body(QPainter& painter, QColor shell) {
    // Pixel boxes are inclusive, so the painted rectangle spans one more
    // pixel than the corner difference.
    const QRectF outer(TRAY_BODY.x1, TRAY_BODY.y1, TRAY_BODY.x2 - TRAY_BODY.x1 + 1,
                       TRAY_BODY.y2 - TRAY_BODY.y1 + 1);
    const QRectF inner = outer.adjusted(TRAY_OUTLINE_WIDTH, TRAY_OUTLINE_WIDTH, -TRAY_OUTLINE_WIDTH,
                                        -TRAY_OUTLINE_WIDTH);
    const double inner_radius = TRAY_BODY_RADIUS - TRAY_OUTLINE_WIDTH;
    // The odd-even rule makes the inner rectangle a hole, leaving an outline 12 pixels thick whose
    // inner corners bend at 32 - 12 = 20, concentric with the outer ones.
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addRoundedRect(outer, TRAY_BODY_RADIUS, TRAY_BODY_RADIUS);
    ring.addRoundedRect(inner, inner_radius, inner_radius);
    painter.fillPath(ring, shell);
    // The head is a solid bar on the body's right; a QRect built from two corner points is
    // inclusive, like TrayBox.
    painter.fillRect(QRect(QPoint(TRAY_HEAD.x1, TRAY_HEAD.y1), QPoint(TRAY_HEAD.x2, TRAY_HEAD.y2)),
                     shell);
}

} // namespace

TrayPalette tray_palette(std::string_view style) {
    if (style == "white") {
        return {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 0, 0, 255}};
    }
    return {{0, 0, 0, 255}, {0, 0, 0, 255}, {220, 0, 0, 255}};
}

double clamp_tray_percent(double percent) {
    if (std::isnan(percent)) return 0.0;
    return std::clamp(percent, 0.0, 100.0);
}

// NaN and out-of-range charges are clamped first, so the text runs from 0 to 100; passing through
// an integer keeps any decimal point out.
std::string tray_digits(double percent) {
    return std::to_string(static_cast<long long>(round_half_even(clamp_tray_percent(percent))));
}

Rgba tray_digit_color(double percent, std::string_view style) {
    const TrayPalette palette = tray_palette(style);
    return clamp_tray_percent(percent) < TRAY_LOW_PERCENT ? palette.digits_low : palette.digits;
}

TextSize tray_text_size(std::optional<TextSize> ink, std::optional<TextSize> advance,
                        std::size_t characters) {
    if (ink) return *ink;
    if (advance) return *advance;
    return {static_cast<int>(characters) * FALLBACK_CHAR_WIDTH, FALLBACK_TEXT_HEIGHT};
}

// Example: ink 200 x 80 gives x = floor_div(256 - 200, 2) = 28 and y = trunc(128 - 56) - 28 = 44;
// each extra pixel of height raises the origin by 0.7.
TrayPoint tray_text_origin(TextSize text) {
    const int x = floor_div(TRAY_BODY.x1 + TRAY_BODY.x2 - text.width, 2);
    const int y = static_cast<int>(std::trunc(TEXT_CENTRE_Y - text.height * TEXT_HEIGHT_SHARE)) -
                  static_cast<int>(TEXT_RAISE);
    return {x, y};
}

QStringList tray_font_files() {
    return {QStringLiteral("C:\\Windows\\Fonts\\seguisb.ttf"),
            QStringLiteral("C:\\Windows\\Fonts\\segoeuib.ttf"),
            QStringLiteral("C:\\Windows\\Fonts\\segoeui.ttf")};
}

// Example: ink 200 x 100 at 120 pixels gives scale min(100/100, 184/200) = 0.92, so 110 pixels.
// The product is truncated and never below 1, and empty ink keeps the size.
int substitute_font_pixels(TextSize ink, int pixels) {
    if (ink.width <= 0 || ink.height <= 0) return pixels;
    const double scale = std::min(static_cast<double>(TRAY_SUBSTITUTE_INK_HEIGHT) / ink.height,
                                  static_cast<double>(TRAY_SUBSTITUTE_TEXT_WIDTH) / ink.width);
    return std::max(1, static_cast<int>(pixels * scale));
}

// Both centres are 128 here. Subtracting the offset places the ink's own corner, not the origin,
// half the ink size from the centre: ink 150 x 100 at offset (5, 20) gives (48, 58).
TrayPoint centred_text_origin(TextSize ink, TrayPoint ink_offset) {
    const int centre_x = (TRAY_BODY.x1 + TRAY_BODY.x2 + 1) / 2;
    const int centre_y = (TRAY_BODY.y1 + TRAY_BODY.y2 + 1) / 2;
    return {centre_x - ink.width / 2 - ink_offset.x, centre_y - ink.height / 2 - ink_offset.y};
}

TrayFace load_tray_font(const QStringList& files) {
    for (const QString& file : files) {
        QRawFont font(file, TRAY_FONT_PIXELS);
        if (draws_digits(font)) return {font, true};
    }
    // Without the Windows faces (Linux, or a trimmed Windows) a bold sans of
    // the system's own choice keeps the digits heavy enough to read at 16 px.
    QFont sans(QStringLiteral("sans-serif"));
    sans.setStyleHint(QFont::SansSerif, QFont::PreferOutline);
    sans.setWeight(QFont::Bold);
    sans.setPixelSize(TRAY_FONT_PIXELS);
    QRawFont fallback = QRawFont::fromFont(sans);
    if (draws_digits(fallback)) return {fallback, false};

    // This last resort is returned without the digit check; drawing tests only that it is valid.
    QFont standard = QGuiApplication::font();
    standard.setPixelSize(TRAY_FONT_PIXELS);
    return {QRawFont::fromFont(standard), false};
}

QImage draw_tray_canvas(double percent, std::string_view style, const TrayFace& face) {
    QImage canvas(TRAY_CANVAS_SIZE, TRAY_CANVAS_SIZE, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const TrayPalette palette = tray_palette(style);
    const QString text = QString::fromStdString(tray_digits(percent));

    QPainter painter(&canvas);
    // Shapes stay hard-edged here: the smoothing comes from the shrinking.
    painter.setRenderHint(QPainter::Antialiasing, false);
    draw_body(painter, to_qcolor(palette.shell));

    // A copy, because the substitute path changes its pixel size and the face is passed as const.
    QRawFont font = face.font;
    LaidOutText laid_out = lay_out(font, text);
    TrayPoint origin;
    // A substitute face is measured at the preferred size, rescaled by its ink and laid out again.
    // The second layout's ink decides the centring, and if that ink is empty the formula is used
    // instead.
    if (!face.preferred && laid_out.ink) {
        font.setPixelSize(
            substitute_font_pixels(*laid_out.ink, static_cast<int>(font.pixelSize())));
        laid_out = lay_out(font, text);
    }
    if (!face.preferred && laid_out.ink) {
        origin = centred_text_origin(*laid_out.ink, laid_out.ink_offset);
    } else {
        // The measured size excludes the ink's offset from the origin; the
        // glyphs are drawn from the origin as the placement rule says.
        origin = tray_text_origin(
            tray_text_size(laid_out.ink, laid_out.advance, static_cast<std::size_t>(text.size())));
    }
    if (font.isValid()) {
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(to_qcolor(tray_digit_color(percent, style)));
        // Glyph positions lie on a baseline at y 0, so adding the ascent turns the layout origin
        // into the baseline point.
        painter.drawGlyphRun(QPointF(origin.x, origin.y + laid_out.ascent), laid_out.run);
    }
    painter.end();
    return canvas;
}

QImage create_tray_image(double percent, bool charging, std::string_view style) {
    static_cast<void>(charging);
    // The face is loaded anew on every call; the shrink divides by the draw scale of 4.
    const QImage canvas = draw_tray_canvas(percent, style, load_tray_font(tray_font_files()));
    return lanczos_resized(canvas, QSize(TRAY_IMAGE_SIZE, TRAY_IMAGE_SIZE))
        .convertToFormat(QImage::Format_RGBA8888);
}

} // namespace cellora
