/*
 * Turns the latest battery reading, the forecast line and the status line into the four texts of
 * the tray popup, and places the popup on screen. tray_popup_texts builds each text once from the
 * same inputs: the power text goes through popup_power then popup_power_line, and the forecast
 * through popup_prediction then popup_forecast_text.
 */
#include "analysis/tray_popup_texts.h"

#include <optional>

#include <fmt/format.h>

namespace cellora {

namespace {

constexpr std::string_view WHITESPACE = " \t\n\r\f\v";

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(WHITESPACE);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(WHITESPACE);
    return text.substr(first, last - first + 1);
}

// Searching resumes after the inserted text, so a replacement that contains `from` is not matched
// again.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool names_power(std::string_view part) {
    return part.find(POWER_WORD) != std::string_view::npos ||
           part.find(CARE_MODE_TEXT) != std::string_view::npos;
}

struct Target {
    LocalTime time;
    const char* action;
};

// On mains the full time wins; the empty time still shows when the forecast
// found a drain although mains is connected.
std::optional<Target> forecast_target(const LatestStatus& latest) {
    const bool plugged = latest.status && latest.status->power_plugged;
    if (plugged && latest.predicted_full_time) return Target{*latest.predicted_full_time, "充满"};
    if (latest.predicted_end_time) return Target{*latest.predicted_end_time, "耗尽"};
    return std::nullopt;
}

} // namespace

std::string popup_prediction(std::string_view forecast_line) {
    return std::string(trim(forecast_line.substr(0, forecast_line.find('|'))));
}

std::string popup_power(std::string_view status_line) {
    std::string_view found;
    // A later matching part overwrites an earlier one; the test runs before the break, so the part
    // after the last bar is checked too.
    while (true) {
        const auto bar = status_line.find('|');
        const std::string_view part = status_line.substr(0, bar);
        if (names_power(part)) found = part;
        if (bar == std::string_view::npos) break;
        status_line.remove_prefix(bar + 1);
    }
    return std::string(trim(found));
}

std::string popup_percent_text(const LatestStatus& latest) {
    return fmt::format("{}%", latest.status ? truncated_percent(latest.status->percent) : 0);
}

std::string popup_state_word(const LatestStatus& latest) {
    // No reading reads as on battery; mains alone counts as charging, even when the reading does
    // not report charging.
    const bool charging = latest.status && (latest.status->power_plugged ||
                                            latest.status->charging().value_or(false));
    return charging ? "充电中" : "使用电池";
}

std::string popup_power_line(std::string_view power) {
    std::string text(power);
    replace_all(text, POWER_WORD, "");
    replace_all(text, ":", "");
    return std::string(trim(text));
}

std::string popup_forecast_text(const LatestStatus& latest, std::string_view prediction,
                                CalendarDate today) {
    if (const auto target = forecast_target(latest)) {
        const CivilTime c = to_civil(target->time);
        // Only the date is compared: any day other than today shows just its day of the month,
        // never a month.
        if (CalendarDate{c.year, c.month, c.day} == today)
            return fmt::format("预计 {:02}:{:02} {}", c.hour, c.minute, target->action);
        return fmt::format("预计 {:02}日 {:02}:{:02} {}", c.day, c.hour, c.minute, target->action);
    }
    std::string_view line = trim(prediction);
    line = line.substr(0, line.find_first_of("\r\n"));
    std::string text(line);
    // The order matters: ': 0小时' must be replaced before '小时' becomes '时', and it matches only
    // zero hours. For example, '剩余: 0小时25分钟' becomes '剩: 25分'.
    replace_all(text, "剩余", "剩");
    replace_all(text, "后充满", "后满");
    replace_all(text, ": 0小时", ": ");
    replace_all(text, "小时", "时");
    replace_all(text, "分钟", "分");
    return text;
}

PopupTexts tray_popup_texts(const LatestStatus& latest, std::string_view forecast_line,
                            std::string_view status_line, CalendarDate today) {
    return {
        popup_percent_text(latest),
        popup_state_word(latest),
        popup_power_line(popup_power(status_line)),
        popup_forecast_text(latest, popup_prediction(forecast_line), today),
    };
}

ScreenPoint popup_position(ScreenPoint pointer, int width, int height, const ScreenRect& screen) {
    int left = pointer.x - width / 2;
    int top = pointer.y - height - POPUP_POINTER_GAP;
    // Left is clamped to the screen's left edge first, then to its right edge, so a panel wider
    // than the screen keeps its right edge on screen. Example: pointer (1900, 300), width 200,
    // height 100, screen 0,0,1920,1080: left 1800 becomes 1720, and top is 190.
    if (left < screen.x) left = screen.x;
    if (left + width > screen.x + screen.width) left = screen.x + screen.width - width;
    if (top < screen.y) top = pointer.y + POPUP_POINTER_GAP;
    return {left, top};
}

} // namespace cellora
