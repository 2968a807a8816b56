#pragma once
// The texts and the place of the small panel that a right click on the tray
// icon opens. It is a snapshot: everything is read once, at the click.
#include <string>
#include <string_view>

#include "analysis/live_status.h"
#include "analysis/session_card.h"

namespace cellora {

inline constexpr const char* POPUP_TITLE = "Cellora";
inline constexpr const char* POPUP_EXIT_TEXT = "退出";
// Between the pointer and the panel's edge; a screen distance, not scaled.
inline constexpr int POPUP_POINTER_GAP = 10;

// The forecast line up to its first bar, trimmed.
std::string popup_prediction(std::string_view forecast_line);
// The last part of the status line that names a power or the care mode,
// trimmed; empty on battery and after a failed reading.
std::string popup_power(std::string_view status_line);

// "57%": cut toward zero, so 99.7 shows 99; 0 before the first reading.
std::string popup_percent_text(const LatestStatus& latest);
std::string popup_state_word(const LatestStatus& latest);
// The power part without its label: "充电 15.3 W" or the care mode; empty
// when the panel leaves the line out.
std::string popup_power_line(std::string_view power);
// The predicted time that fits the mains state, with the day of the month
// when it is not `today`; without one, a shortened `prediction`.
std::string popup_forecast_text(const LatestStatus& latest, std::string_view prediction,
                                CalendarDate today);

struct PopupTexts {
    std::string percent;
    std::string state_word;
    std::string power; // empty: no power line
    std::string forecast;
    bool operator==(const PopupTexts&) const = default;
};

PopupTexts tray_popup_texts(const LatestStatus& latest, std::string_view forecast_line,
                            std::string_view status_line, CalendarDate today);

struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The panel's top-left corner: centred above the pointer, kept inside the
// screen sideways, and turned below the pointer when it would leave the top.
// The bottom edge is not clamped.
ScreenPoint popup_position(ScreenPoint pointer, int width, int height, const ScreenRect& screen);

} // namespace cellora
