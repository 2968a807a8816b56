#pragma once
// The notification-area picture: the charge as digits inside a battery
// outline, 64 x 64 pixels with transparency. It is drawn at four times that
// size and shrunk with Lanczos-3, which gives smoother edges than drawing
// antialiased at 64 pixels directly.
#include <QImage>
#include <QRawFont>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cellora {

inline constexpr int TRAY_IMAGE_SIZE = 64;
inline constexpr int TRAY_DRAW_SCALE = 4;
inline constexpr int TRAY_CANVAS_SIZE = TRAY_IMAGE_SIZE * TRAY_DRAW_SCALE;
inline constexpr int TRAY_FONT_PIXELS = 30 * TRAY_DRAW_SCALE;
inline constexpr double TRAY_LOW_PERCENT = 15.0;

// A box on the drawing canvas; both corners are pixels inside the shape.
struct TrayBox {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};
inline constexpr TrayBox TRAY_BODY{4 * TRAY_DRAW_SCALE, 12 * TRAY_DRAW_SCALE, 60 * TRAY_DRAW_SCALE,
                                   52 * TRAY_DRAW_SCALE};
inline constexpr TrayBox TRAY_HEAD{60 * TRAY_DRAW_SCALE, 24 * TRAY_DRAW_SCALE, 64 * TRAY_DRAW_SCALE,
                                   40 * TRAY_DRAW_SCALE};
inline constexpr int TRAY_BODY_RADIUS = 8 * TRAY_DRAW_SCALE;
// The outline grows inward from the body's bounds.
inline constexpr int TRAY_OUTLINE_WIDTH = 3 * TRAY_DRAW_SCALE;

struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
    bool operator==(const Rgba&) const = default;
};

struct TrayPalette {
    Rgba shell;
    Rgba digits;
    Rgba digits_low;
    bool operator==(const TrayPalette&) const = default;
};

// "white" is the light style; every other text, "" included, the dark one.
TrayPalette tray_palette(std::string_view style);

// The charge limited to 0..100. An unknown charge (NaN) counts as 0.
double clamp_tray_percent(double percent);

// The digits shown for a charge, without a percent sign.
std::string tray_digits(double percent);

// Low-charge colour below 15 %, judged on the clamped charge before rounding,
// so 14.9 shows "15" in the alarm colour.
Rgba tray_digit_color(double percent, std::string_view style);

struct TextSize {
    int width = 0;
    int height = 0;
    bool operator==(const TextSize&) const = default;
};

// The size the placement uses: the ink box of the digits; failing that the
// font's advance width and line height; failing that 40 x 80 a character.
TextSize tray_text_size(std::optional<TextSize> ink, std::optional<TextSize> advance,
                        std::size_t characters);

// Where the text's layout origin (left edge, ascender line) goes. The digits
// sit a little above the body's centre line by design: the rule is this
// formula, not a centring of the ink box.
struct TrayPoint {
    int x = 0;
    int y = 0;
    bool operator==(const TrayPoint&) const = default;
};
TrayPoint tray_text_origin(TextSize text);

// The preferred faces, in order: the semibold, bold and regular Segoe UI
// files of a Windows installation.
QStringList tray_font_files();

// Where the Windows faces are absent, a substitute face is sized by its ink,
// not its em box: the digits shown are made as large as fits a box in the
// body, TRAY_SUBSTITUTE_INK_HEIGHT high and TRAY_SUBSTITUTE_TEXT_WIDTH wide
// (the body's inner width less a small margin), and their ink is centred
// in the body. Faces differ widely in how much of their em their digits
// fill, so the preferred faces' size of 120 pixels says little about them.
inline constexpr int TRAY_SUBSTITUTE_INK_HEIGHT = 25 * TRAY_DRAW_SCALE;
inline constexpr int TRAY_SUBSTITUTE_TEXT_WIDTH = 46 * TRAY_DRAW_SCALE;

// The pixel size at which ink that measures `ink` at `pixels` fills that box
// in one direction and stays within it in the other.
int substitute_font_pixels(TextSize ink, int pixels);

// The layout origin that centres an ink box in the body; `ink_offset` is
// where the ink's top-left corner lies from the layout origin.
TrayPoint centred_text_origin(TextSize ink, TrayPoint ink_offset);

// A face for the digits, and whether it is one of the preferred files, which
// are drawn by the placement formula exactly as on Windows.
struct TrayFace {
    QRawFont font;
    bool preferred = false;
};

// The first of `files` that loads at the tray's pixel size; then a bold sans
// face that the system's font configuration names; then the application's
// default font. The face can still be invalid on a system without fonts.
TrayFace load_tray_font(const QStringList& files);

// The 256 x 256 drawing before shrinking, with the given face.
QImage draw_tray_canvas(double percent, std::string_view style, const TrayFace& face);

// The 64 x 64 picture (Format_RGBA8888, straight alpha). The charging flag is
// accepted for the callers' key and does not change the picture.
QImage create_tray_image(double percent, bool charging, std::string_view style = "default");

} // namespace cellora
