#pragma once
// The one main window of the window mode. It owns every piece of state of
// the running program: the settings, the sample series and its sampler, the
// open log, the live status, the text variables of the header and the cards,
// and the two refresh timers.
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "analysis/kept_history.h"
#include "analysis/live_status.h"
#include "analysis/sample_series.h"
#include "core/battery_log.h"
#include "core/battery_status.h"
#include "core/health_history.h"
#include "core/local_time.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/subscription.h"
#include "platform/autostart_store.h"
#include "ui/chart_pages.h"
#include "ui/info_page.h"
#include "ui/window_header.h"

namespace cellora {

class AnimatedNotebook;
class DesktopNotifier;
class TrayIcon;
class TrayPopupHost;
class ChartWidget;
class HealthPage;
class HistoryPage;
class SettingsPage;
class WelcomeWindow;
enum class HistView;

inline constexpr int WINDOW_WIDTH = 620;
inline constexpr int WINDOW_HEIGHT = 600;
inline constexpr int POWER_REFRESH_MS = 1000;
inline constexpr int PRELOAD_DELAY_MS = 500;
inline constexpr int ADJUST_SIZE_DELAY_MS = 200;

inline constexpr const char* TAB_INFO_TEXT = "电池信息";
inline constexpr const char* TAB_HISTORY_TEXT = "电池记录";
inline constexpr const char* TAB_FORECAST_TEXT = "耗尽预估";
inline constexpr const char* TAB_HEALTH_TEXT = "电池健康";
inline constexpr const char* TAB_SETTINGS_TEXT = "设置";

enum TabIndex { TAB_INFO = 0, TAB_HISTORY = 1, TAB_FORECAST = 2, TAB_HEALTH = 3, TAB_SETTINGS = 4 };

struct MainWindowOptions {
    int interval_seconds = 1;
    // An empty path turns the log off: nothing is loaded or written.
    std::filesystem::path csv_path{LOG_FILE_NAME};
    std::filesystem::path config_path{CONFIG_FILE};
    // No icon and no header logo when the file is missing or unreadable.
    std::filesystem::path icon_path;
    // Ends the program with a status; QCoreApplication::exit when unset.
    std::function<void(int status)> exit_program;
    // Whether to put up the notification-area icon (tests run without).
    bool tray_icon = true;
    // Where notices go in place of the desktop's notification service (and
    // the tray's balloon, where no service answers), with the tray picture
    // of the charge each speaks of.
    std::function<void(const QString& title, const QString& message, const QImage& image)> notify;
    // Where the autostart entry lives; the platform's own when unset.
    std::shared_ptr<platform::AutostartStore> autostart;
    // Gives each native window of the main window its look, in place of the
    // platform's glass effect on the window's frame; it is handed the
    // toolkit's handle (the tests' platform makes no frames).
    std::function<void(std::uintptr_t window)> window_effects;
};

class MainWindow : public QWidget {
public:
    MainWindow(std::unique_ptr<BatteryReader> reader, Clock& clock, MainWindowOptions options,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // The first refresh and the first sample, run directly; each arms its
    // own timer from then on.
    void start();

    // The once-a-second refresh of the header lines and the cards.
    void update_power();
    // One sampling run: sample, log row, forecast line and both charts.
    void update_samples();
    // Empties the log (down to its header) and the series, and clears the
    // charts. The sampler's memories and the live status stay.
    void reset_history_and_csv();

    // (s(620) − 2) × (s(600) − 2), whatever size the user gave the window,
    // or less where the screen has no room for it.
    void adjust_size();
    // Lays the chart pages out once off-screen, then adjusts the size.
    void preload_charts();

    const Settings& settings() const { return settings_.get(); }
    const SampleSeries& series() const { return history_.series(); }
    const LatestStatus& latest_status() const { return live_.latest_status(); }
    const HeaderTexts& header_texts() const { return header_texts_; }
    const InfoCardValues& card_values() const { return card_values_; }
    bool logging() const { return history_.logging(); }
    // battery_health.csv beside the log: its rows read at start and those
    // written since, and subscribe() for each change of them.
    const HealthHistory& health_history() const { return history_.health(); }
    const std::vector<HealthRow>& health_rows() const { return history_.health().rows(); }
    bool power_timer_armed() const { return power_timer_.isActive(); }
    bool sample_timer_armed() const { return sample_timer_.isActive(); }

    TrayIcon* tray() const { return tray_.get(); }
    // Left click on the tray icon: the window shown, raised and active.
    void on_tray_left_click();
    // Right click: the popup with the state of this moment.
    void on_tray_right_click();
    // The settings tab, in a window shown, raised and given the focus.
    void go_to_settings_tab();

    WindowHeader* header() const { return header_; }
    AnimatedNotebook* notebook() const { return notebook_; }
    InfoPage* info_page() const { return info_page_; }
    ChartWidget* history_chart() const;
    HistoryPage* history_page() const { return history_page_; }
    HistView hist_view_mode() const;
    ChartWidget* forecast_chart() const;
    HealthPage* health_page() const { return health_page_; }
    SettingsPage* settings_page() const { return settings_page_; }
    // The first-run greeting while it is open.
    WelcomeWindow* welcome() const;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void apply_glass_effect();
    void build_pages();
    // True when the window stays, hidden to the tray; false when the
    // program ends.
    bool on_close();
    void exit_program(int status);
    void on_settings_changed(const Settings& settings, const SettingKeys& changed);
    // Where the desktop keeps notices, or the tray's balloon; each shows the
    // tray picture of `reading`'s charge, the charge it speaks of.
    void notify(const std::string& title, const std::string& message,
                const std::optional<PowerStatus>& reading);
    // Both charts from the series and the last sampling run, over the chosen
    // range.
    void redraw_charts();

    std::unique_ptr<BatteryReader> reader_;
    Clock& clock_;
    MainWindowOptions options_;

    SettingsStore settings_;
    // What the timers read of the settings, kept current by the store's
    // change notices.
    LiveSettings live_settings_;
    bool high_drain_notify_ = true;
    Subscription settings_subscription_;
    // Its health log read before the pages are built, so that they find its
    // rows.
    KeptHistory history_;
    Subscription health_subscription_;
    LiveStatus live_;
    // The last run's time and forecast, so that a new range is drawn at once.
    std::optional<ChartRun> last_chart_run_;
    ChartStrides chart_strides_;

    HeaderTexts header_texts_;
    InfoCardValues card_values_;
    QImage icon_;

    WindowHeader* header_ = nullptr;
    AnimatedNotebook* notebook_ = nullptr;
    InfoPage* info_page_ = nullptr;
    HistoryPage* history_page_ = nullptr;
    ChartPage* forecast_page_ = nullptr;
    HealthPage* health_page_ = nullptr;
    SettingsPage* settings_page_ = nullptr;
    QPointer<WelcomeWindow> welcome_;

    QTimer power_timer_;
    QTimer sample_timer_;

    std::unique_ptr<TrayIcon> tray_;
    std::unique_ptr<DesktopNotifier> notifier_;
    std::unique_ptr<TrayPopupHost> popup_host_;
};

} // namespace cellora
