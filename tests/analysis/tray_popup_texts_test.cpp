/*
 * Checks the tray popup's texts and where it opens. The power text comes from parts of the status
 * line, the percent and state word from the latest reading, and the forecast from a target time or
 * a shortened line. tray_popup_texts joins all four, and popup_position places the box by the
 * pointer.
 */
#include "analysis/tray_popup_texts.h"

#include <string>

#include <gtest/gtest.h>

#include "analysis_fixtures.h"

namespace cellora {
namespace {

using testing::at;
using testing::on_battery;
using testing::on_mains;

const CalendarDate TODAY{2025, 5, 1};

// The run-out time comes first, the full time second; a missing reading stands for before any
// sample.
LatestStatus latest(std::optional<PowerStatus> status, std::optional<LocalTime> end = {},
                    std::optional<LocalTime> full = {}) {
    return {std::move(status), end, full};
}

TEST(TrayPopup, PowerComesFromTheLastPartNamingAPower) {
    const std::pair<const char*, const char*> cases[] = {
        {"状态: 正在充电 | 充电功率: 15.3 W", "充电功率: 15.3 W"},
        {"状态: 正在充电 | 底层养护模式", "底层养护模式"},
        {"状态: 正在充电", ""},
        {"状态: 使用电池 | 已使用: 1小时2分", ""},
        {"错误: 无法获取电池信息，可能是台式机或系统不支持。", ""},
        {"", ""},
        {"功率 A|底层养护模式 |x", "底层养护模式"},
    };
    // Parts split on '|' are trimmed, and the last one naming a power or the care mode wins, as
    // the final case shows; state and used-time parts never count.
    for (const auto& [line, power] : cases) EXPECT_EQ(popup_power(line), power) << line;

    // popup_power_line keeps only the first word of the label and drops the colon; other texts
    // pass unchanged.
    const std::pair<const char*, const char*> lines[] = {
        {"充电功率: 15.3 W", "充电 15.3 W"},
        {"底层养护模式", "底层养护模式"},
        {"", ""},
    };
    for (const auto& [power, line] : lines) EXPECT_EQ(popup_power_line(power), line) << power;
}

TEST(TrayPopup, PercentIsCutAndStateWordFollowsEitherFlag) {
    DetailedStatus charging;
    charging.charging = true;
    // The reading is on battery by its mains flag, but the detail says charging, which alone gives
    // the charging word.
    PowerStatus flagged = on_battery(40);
    flagged.detail = charging;
    struct Case {
        std::string name;
        LatestStatus status;
        std::string percent;
        std::string word;
    };
    // The percent is cut, not rounded: 99.7 shows 99%. With no reading it is 0% with the battery
    // word.
    const Case cases[] = {
        {"99.7 on mains", latest(on_mains(99.7)), "99%", "充电中"},
        {"on battery", latest(on_battery(57.2)), "57%", "使用电池"},
        {"charging flag alone", latest(flagged), "40%", "充电中"},
        {"before any reading", latest(std::nullopt), "0%", "使用电池"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(popup_percent_text(c.status), c.percent) << c.name;
        EXPECT_EQ(popup_state_word(c.status), c.word) << c.name;
    }
}

TEST(TrayPopup, ForecastShowsTheTargetThatFitsTheMainsState) {
    const LocalTime end = at(18, 30);
    const LocalTime full = at(16, 5);
    const LocalTime next_month_5th = from_civil({2025, 6, 5, 7, 9});
    struct Case {
        std::string name;
        LatestStatus status;
        std::string text;
    };
    // On mains the full time wins when known, else the run-out time is shown. On battery, or with
    // no reading, only the run-out time shows, and with none the given line, here x, is passed
    // through. A target on another day gets its day of month, whatever the month.
    const Case cases[] = {
        {"mains, both times", latest(on_mains(80), end, full), "预计 16:05 充满"},
        {"mains, end time only", latest(on_mains(80), end), "预计 18:30 耗尽"},
        {"battery never shows full", latest(on_battery(80), end, full), "预计 18:30 耗尽"},
        {"battery with full only", latest(on_battery(80), std::nullopt, full), "x"},
        {"no reading yet counts as battery", latest(std::nullopt, end, full), "预计 18:30 耗尽"},
        {"another day", latest(on_battery(80), next_month_5th), "预计 05日 07:09 耗尽"},
        {"yesterday", latest(on_battery(80), from_civil({2025, 4, 30, 23, 59})),
         "预计 30日 23:59 耗尽"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(popup_forecast_text(c.status, "x", TODAY), c.text) << c.name;
}

TEST(TrayPopup, ForecastWithoutTargetShortensTheFirstPartOfTheLine) {
    // The first '|' part is kept, a zero hour count is dropped, and a nonzero one is written with
    // the shorter 时. The last case also loses its leading blanks and second line.
    const std::pair<const char*, const char*> cases[] = {
        {"电池已充满 | 满电续航约: 5小时0分", "电池已充满"},
        {"预计充满: 0小时45分 | 满电续航约: 10小时5分", "预计充满: 45分"},
        {"预计充满: 10小时5分", "预计充满: 10时5分"},
        {"满电续航约: 0小时30分", "满电续航约: 30分"},
        {"预计耗尽时间: 05-01 18:30 | 剩余: 3小时0分 | 平均耗电速度: 20.0%/小时",
         "预计耗尽时间: 05-01 18:30"},
        {"数据不足，移除电源后将自动计算", "数据不足，移除电源后将自动计算"},
        {"", ""},
        // The later replacements, on texts the forecast line itself never has.
        {"  剩余 2小时 10分钟后充满\n第二行", "剩 2时 10分后满"},
    };
    for (const auto& [line, text] : cases)
        EXPECT_EQ(popup_forecast_text(latest(on_mains(80)), popup_prediction(line), TODAY), text)
            << line;
}

TEST(TrayPopup, TextsTogether) {
    const PopupTexts t =
        tray_popup_texts(latest(on_mains(57.9, 15320), std::nullopt, at(16, 0)),
                         "预计充满: 1小时0分", "状态: 正在充电 | 充电功率: 15.3 W", TODAY);
    // 57.9 is cut to 57%, and on mains with a full time the forecast names 16:00.
    EXPECT_EQ(t, (PopupTexts{"57%", "充电中", "充电 15.3 W", "预计 16:00 充满"}));
}

TEST(TrayPopup, PositionAbovePointerInsideTheScreenSideways) {
    const ScreenRect screen{0, 0, 1920, 1080};
    struct Case {
        ScreenPoint pointer;
        ScreenPoint corner;
    };
    // The 140-wide, 210-high box is centred over the pointer, 10 px above it: (5, 900) gives x =
    // -65, held at 0, and y = 900 - 220 = 680. If y would fall above the screen top, the box opens
    // 10 px below the pointer: 219 gives -1, so 229, while 220 gives exactly 0. x is held at most
    // 1920 - 140 = 1780.
    const Case cases[] = {
        {{5, 900}, {0, 680}},       {{1915, 1075}, {1780, 855}}, {{800, 100}, {730, 110}},
        {{960, 220}, {890, 0}},     {{960, 219}, {890, 229}},    {{70, 500}, {0, 280}},
        {{1850, 500}, {1780, 280}}, {{1849, 500}, {1779, 280}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(popup_position(c.pointer, 140, 210, screen), c.corner)
            << c.pointer.x << "," << c.pointer.y;

    // Scaled size (s(140) at 1.5 is 210) and a screen that does not start at 0.
    EXPECT_EQ(popup_position({2000, 1000}, 210, 315, {1920, 0, 1280, 1024}),
              (ScreenPoint{1920, 675}));
    EXPECT_EQ(popup_position({3190, 20}, 210, 315, {1920, 0, 1280, 1024}), (ScreenPoint{2990, 30}));
}

} // namespace
} // namespace cellora
