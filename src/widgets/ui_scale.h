// Design pixels, the process-wide scale factor and the font table. Layouts are
// written in the sizes they have at 96 dots per inch; s() turns them into
// device pixels (Qt's own high-DPI scaling is off, so device pixels are what
// a widget gets).
#pragma once

#include <QFont>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace cellora {

// The density at which one design pixel is one device pixel.
inline constexpr double BASE_DPI = 96.0;

// The scale factor that a measured density gives: dpi / 96, or 1.0 when the
// measurement failed or is not a usable number.
double scale_factor_for_dpi(std::optional<double> dpi);

// Device pixels for a design size at a given factor: the integer part of
// size × factor, truncated toward zero (never rounded to nearest).
int scale_size(double size, double factor);

// The pixels per inch of the screen that shows `root` (the primary screen
// while it has none yet); nothing when no screen answers.
std::optional<double> measure_dpi(const QWidget* root);

// Measures the density of the main window's screen once and stores
// UI_SCALE_FACTOR. A failed measurement leaves 1.0.
void update_ui_scale(const QWidget* root);

// UI_SCALE_FACTOR: 1.0 until update_ui_scale has measured it.
double ui_scale_factor();

// Device pixels for a design size at UI_SCALE_FACTOR.
int s(double size);

enum class FontWeight { Normal, Bold };

// What a text asks for: family, size in points (never passed through s():
// Qt converts points at the screen's density itself) and weight.
struct FontDescription {
    std::string family;
    int points = 0;
    FontWeight weight = FontWeight::Normal;

    bool operator==(const FontDescription&) const = default;
};

struct FontConfig {
    static constexpr std::string_view FAMILY = "Microsoft YaHei UI";
    static constexpr int SIZE_XS = 8;
    static constexpr int SIZE_S = 9;
    static constexpr int SIZE_N = 10;
    static constexpr int SIZE_M = 11;
    static constexpr int SIZE_L = 12;
    static constexpr int SIZE_XL = 14;
    static constexpr int SIZE_XXL = 16;
    static constexpr int SIZE_TITLE = 24;

    static FontDescription get(int size, FontWeight weight = FontWeight::Normal);
    // The same description as a QFont, ready for a widget or a painter.
    static QFont font(int size, FontWeight weight = FontWeight::Normal);
};

QFont to_qfont(const FontDescription& description);

// The chart texts ask for this family; it needs the same fallback as FAMILY.
inline constexpr std::string_view CHART_FAMILY = "SimHei";

// CJK families that fontconfig provides on machines without the Windows
// fonts, best first. Both give Simplified forms for the program's texts.
inline const std::vector<std::string>& cjk_fallback_families() {
    static const std::vector<std::string> families{"WenQuanYi Micro Hei", "Noto Sans CJK SC"};
    return families;
}

struct FontSubstitution {
    std::string family;
    std::vector<std::string> substitutes;

    bool operator==(const FontSubstitution&) const = default;
};

// Which of the families that our texts name need substitutes: every one that
// is not installed gets the CJK fallback list.
std::vector<FontSubstitution>
plan_font_substitutions(const std::function<bool(std::string_view family)>& is_installed);

// Registers the substitutions that the installed fonts call for, so that
// Chinese text shows its glyphs, never boxes. Call once after QApplication
// exists and before the first window is built.
void setup_fonts();

} // namespace cellora
