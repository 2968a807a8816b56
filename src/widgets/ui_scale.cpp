#include "widgets/ui_scale.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <cmath>

namespace cellora {

namespace {

// Written only by update_ui_scale, on the UI thread, before any scaled size
// is used; read by s() afterwards.
double UI_SCALE_FACTOR = 1.0;

} // namespace

double scale_factor_for_dpi(std::optional<double> dpi) {
    if (!dpi || !std::isfinite(*dpi) || *dpi <= 0.0) return 1.0;
    return *dpi / BASE_DPI;
}

int scale_size(double size, double factor) {
    return static_cast<int>(std::trunc(size * factor));
}

std::optional<double> measure_dpi(const QWidget* root) {
    const QScreen* screen = root != nullptr ? root->screen() : nullptr;
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return std::nullopt;
    // With automatic high-DPI scaling off this is the density the desktop is
    // set to (96 at 100 %, 120 at 125 %, 144 at 150 %; Xft.dpi under X11),
    // not the panel's physical size, which monitors often misreport.
    return screen->logicalDotsPerInch();
}

void update_ui_scale(const QWidget* root) {
    UI_SCALE_FACTOR = scale_factor_for_dpi(measure_dpi(root));
}

double ui_scale_factor() {
    return UI_SCALE_FACTOR;
}

int s(double size) {
    return scale_size(size, UI_SCALE_FACTOR);
}

FontDescription FontConfig::get(int size, FontWeight weight) {
    return FontDescription{std::string(FAMILY), size, weight};
}

QFont FontConfig::font(int size, FontWeight weight) {
    return to_qfont(get(size, weight));
}

QFont to_qfont(const FontDescription& description) {
    QFont font(QString::fromStdString(description.family));
    font.setPointSize(description.points);
    font.setWeight(description.weight == FontWeight::Bold ? QFont::Bold : QFont::Normal);
    return font;
}

std::vector<FontSubstitution>
plan_font_substitutions(const std::function<bool(std::string_view family)>& is_installed) {
    std::vector<FontSubstitution> plan;
    for (std::string_view family : {FontConfig::FAMILY, CHART_FAMILY}) {
        if (is_installed(family)) continue;
        plan.push_back({std::string(family), cjk_fallback_families()});
    }
    return plan;
}

void setup_fonts() {
    const auto installed = [](std::string_view family) {
        return QFontDatabase::hasFamily(QString::fromUtf8(family.data(), qsizetype(family.size())));
    };
    for (const FontSubstitution& substitution : plan_font_substitutions(installed)) {
        QStringList substitutes;
        for (const std::string& name : substitution.substitutes)
            substitutes << QString::fromStdString(name);
        QFont::insertSubstitutions(QString::fromStdString(substitution.family), substitutes);
    }
}

} // namespace cellora
