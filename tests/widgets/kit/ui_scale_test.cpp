/*
 * Tests the UI scaling helpers and the font configuration. It covers the factor derived from a
 * measured dpi, truncated scaled sizes, the global factor taken from a window's screen, font
 * descriptions, the substitution plan for missing families, and glyph coverage once fonts are set
 * up. The pure functions are checked against fixed case tables. MeasuresTheWindowsScreen and
 * ChineseTextFindsItsGlyphs change application-wide state through update_ui_scale and setup_fonts,
 * and the first of them expects the factor to still be 1.0 when it starts.
 */
#include "widgets/ui_scale.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QWidget>

#include <gtest/gtest.h>

#include <set>

namespace cellora {
namespace {

// Each size is multiplied by the factor and truncated. For example, 14 at 1.25 gives 17.5, kept as
// 17, and 1.5 at 1.5 gives 2.25, kept as 2.
TEST(UiScale, ScaledSizesTruncateTowardZero) {
    struct Case {
        double size;
        int at_100, at_125, at_150;
    };
    // The three densities a desktop is usually set to: 96, 120 and 144 dpi.
    const double f100 = scale_factor_for_dpi(96.0);
    const double f125 = scale_factor_for_dpi(120.0);
    const double f150 = scale_factor_for_dpi(144.0);
    for (const Case& c : {Case{1.5, 1, 1, 2}, Case{2.2, 2, 2, 3}, Case{4, 4, 5, 6},
                          Case{14, 14, 17, 21}, Case{30, 30, 37, 45}, Case{620, 620, 775, 930}}) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(scale_size(c.size, f100), c.at_100);
        EXPECT_EQ(scale_size(c.size, f125), c.at_125);
        EXPECT_EQ(scale_size(c.size, f150), c.at_150);
    }
}

// An absent, zero, negative or NaN reading each falls back to 1.0, so 620 passes through unchanged
// and 2.2 still truncates to 2.
TEST(UiScale, FailedMeasurementGivesFactorOne) {
    for (std::optional<double> dpi :
         {std::optional<double>{}, std::optional<double>{0.0}, std::optional<double>{-96.0},
          std::optional<double>{std::nan("")}}) {
        const double factor = scale_factor_for_dpi(dpi);
        EXPECT_EQ(factor, 1.0);
        EXPECT_EQ(scale_size(2.2, factor), 2);
        EXPECT_EQ(scale_size(620, factor), 620);
    }
}

TEST(UiScale, MeasuresTheWindowsScreen) {
    // Before anything measures it the factor is 1.0.
    EXPECT_EQ(s(1.5), 1);
    EXPECT_EQ(s(620), 620);

    QWidget window;
    const std::optional<double> dpi = measure_dpi(&window);
    ASSERT_TRUE(dpi.has_value());
    // update_ui_scale stores dpi divided by 96 as the global factor that s() reads, so s(620)
    // equals 620 times that ratio cut to an int.
    update_ui_scale(&window);
    EXPECT_DOUBLE_EQ(ui_scale_factor(), *dpi / 96.0);
    EXPECT_EQ(s(620), static_cast<int>(620 * *dpi / 96.0));
}

TEST(FontConfig, DescribesFamilySizeAndWeight) {
    EXPECT_EQ(FontConfig::get(FontConfig::SIZE_M),
              (FontDescription{"Microsoft YaHei UI", 11, FontWeight::Normal}));
    EXPECT_EQ(FontConfig::get(FontConfig::SIZE_M, FontWeight::Bold).weight, FontWeight::Bold);

    const QFont bold = FontConfig::font(FontConfig::SIZE_TITLE, FontWeight::Bold);
    EXPECT_EQ(bold.pointSize(), 24);
    EXPECT_EQ(bold.weight(), QFont::Bold);
    EXPECT_EQ(bold.family(), "Microsoft YaHei UI");
}

TEST(FontConfig, MissingFamiliesGetTheCjkFallbacks) {
    const std::vector<std::string> fallbacks{"WenQuanYi Micro Hei", "Noto Sans CJK SC"};
    struct Case {
        std::set<std::string_view> installed;
        std::vector<FontSubstitution> expected;
    };
    const Case cases[] = {
        {{"Microsoft YaHei UI", "SimHei"}, {}},
        {{"SimHei"}, {{"Microsoft YaHei UI", fallbacks}}},
        {{}, {{"Microsoft YaHei UI", fallbacks}, {"SimHei", fallbacks}}},
    };
    for (const Case& c : cases) {
        // The lambda stands in for the installed-font lookup. Each missing family gets both
        // fallbacks in the listed order, and an empty plan means nothing is substituted.
        const auto plan =
            plan_font_substitutions([&](std::string_view f) { return c.installed.contains(f); });
        EXPECT_EQ(plan, c.expected);
    }
}

TEST(FontConfig, ChineseTextFindsItsGlyphs) {
    setup_fonts();
    // Whatever family the machine resolves our font to, it must hold the
    // characters of the tab labels and the status texts.
    const std::set<QString> cjk{"Microsoft YaHei UI", "WenQuanYi Micro Hei", "Noto Sans CJK SC"};
    for (int size : {FontConfig::SIZE_XS, FontConfig::SIZE_M, FontConfig::SIZE_TITLE}) {
        const QFont font = FontConfig::font(size);
        EXPECT_TRUE(cjk.contains(QFontInfo(font).family()))
            << QFontInfo(font).family().toStdString();
        const QFontMetrics metrics(font);
        // Every character is checked against the resolved font, and a failure reports the family
        // and the code point in hex.
        for (QChar c : QString::fromUtf8("电池信息记录耗尽预估设置推荐"))
            EXPECT_TRUE(metrics.inFontUcs4(c.unicode()))
                << QFontInfo(font).family().toStdString() << " lacks U+" << std::hex
                << int(c.unicode());
    }
    // The chart family is built into a QFont directly, so it must resolve to one of the same CJK
    // families.
    const QFont chart(QString::fromUtf8(CHART_FAMILY.data()), 10);
    EXPECT_TRUE(cjk.contains(QFontInfo(chart).family())) << QFontInfo(chart).family().toStdString();
}

} // namespace
} // namespace cellora
