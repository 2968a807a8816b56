#pragma once
// The "设置" page: a scrolled column of three cards (general settings,
// notifications and reminders, data management) and the "关于" button. Every
// switch and dropdown takes effect at once: the settings go to the settings
// store on each write (which saves them and tells the window), and the
// autostart switch writes the autostart entry.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/settings.h"
#include "core/settings_store.h"
#include "platform/autostart_store.h"
#include "widgets/observable.h"

namespace cellora {

class ActionButton;
class ScrollableCanvas;

inline constexpr const char* STYLE_DEFAULT_TEXT = "默认 (黑色文字)";
inline constexpr const char* STYLE_WHITE_TEXT = "白色 (白色文字)";

struct StyleEntry {
    const char* display;
    TrayIconStyle stored;
};
// Display text to stored tray style, in the order of the dropdown.
inline constexpr std::array<StyleEntry, 2> style_map{{
    {STYLE_DEFAULT_TEXT, TrayIconStyle::Default},
    {STYLE_WHITE_TEXT, TrayIconStyle::White},
}};

// The dropdown text for a style.
QString display_for_style(TrayIconStyle stored);
std::optional<TrayIconStyle> style_for_display(const QString& display);

// A reminder level as its dropdown shows it: "关闭" for off, else the percent.
inline constexpr const char* LEVEL_OFF_TEXT = "关闭";
QString display_for_level(int percent);

template <PercentLevel E> QString display_for_level(E level) {
    return display_for_level(level_percent(level));
}
template <PercentLevel E> std::optional<E> level_for_display(const QString& display) {
    for (const E level : accepted_levels(E{}))
        if (display == display_for_level(level)) return level;
    return std::nullopt;
}
// The dropdown's entries, in the order of the level list.
template <PercentLevel E> QStringList level_entries() {
    QStringList entries;
    for (const E level : accepted_levels(E{})) entries << display_for_level(level);
    return entries;
}

// What the page needs from the main window, which owns all of it.
struct SettingsPageContext {
    SettingsStore& settings;
    platform::AutostartStore& autostart;
    // The program that the autostart entry starts.
    std::filesystem::path executable;
    // Empties the log and the series and clears the charts; may throw.
    std::function<void()> reset_history_and_csv;
    // Parent of the message boxes and the About windows.
    QWidget* main_window = nullptr;
    // The logo of the About window.
    std::filesystem::path icon_path;
};

// The page's switch variables. Handles: copies share the value and the
// handlers, so the main window may keep its own.
struct SettingsSwitches {
    Observable<bool> startup_var;
    Observable<bool> startup_minimized_var;
    Observable<bool> close_to_tray_var;
    Observable<bool> high_drain_notify_var;
    Observable<bool> power_state_notify_var;
    Observable<TrayIconStyle> tray_style_var;
    Observable<QString> display_var;
    // The reminder dropdowns' texts; a pick saves its level.
    Observable<QString> low_battery_display_var;
    Observable<QString> charge_limit_display_var;
};

enum class SettingsRow {
    Startup,
    StartupMinimized,
    CloseToTray,
    TrayStyle,
    HighDrainNotify,
    PowerStateNotify,
    LowBattery,
    ChargeLimit,
};

class SettingsPage : public QWidget {
public:
    // Reads the switches from the settings and the autostart entry, attaches
    // the write handlers and builds the page. Saves nothing.
    SettingsPage(SettingsPageContext context, QWidget* parent = nullptr);

    const SettingsSwitches& switches() const { return switches_; }
    QWidget* row(SettingsRow which) const;
    ActionButton* reset_button() const { return reset_button_; }
    ActionButton* about_button() const { return about_button_; }
    ScrollableCanvas* scroller() const { return scroller_; }

    void on_settings_change();
    void on_startup_change();
    void on_startup_minimized_change();
    void on_display_change();
    void on_tray_style_change();
    void on_low_battery_change();
    void on_charge_limit_change();
    void on_reset();
    void on_about();

private:
    void build();
    QWidget* add_row(QWidget* card, const QString& label);
    QWidget* add_toggle_row(QWidget* card, const QString& label, const Observable<bool>& var);
    QWidget* add_dropdown_row(QWidget* card, const QString& label, const Observable<QString>& var,
                              const QStringList& entries);

    SettingsPageContext context_;
    SettingsSwitches switches_;
    ScrollableCanvas* scroller_ = nullptr;
    std::array<QWidget*, 8> rows_{};
    ActionButton* reset_button_ = nullptr;
    ActionButton* about_button_ = nullptr;
};

} // namespace cellora
