#include "ui/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWindow>

#include <exception>
#include <iostream>
#include <utility>

#include "analysis/battery_report_file.h"
#include "analysis/session_card.h"
#include "core/program_paths.h"
#include "platform/native_window.h"
#include "platform/system.h"
#include "platform/window_effects.h"
#include "tray/desktop_notifier.h"
#include "tray/tray_icon.h"
#include "tray/tray_image.h"
#include "tray/tray_popup.h"
#include "ui/chart_pages.h"
#include "ui/health_page.h"
#include "ui/history_page.h"
#include "ui/settings_page.h"
#include "ui/welcome_window.h"
#include "widgets/animated_notebook.h"
#include "widgets/fill_background.h"
#include "widgets/screen_fit.h"
#include "widgets/ui_scale.h"

namespace cellora {

namespace {

// Arms a timer when the run that owns it ends, however it ends: a failure
// late in a run must not stop the refresh for the rest of the process.
class RearmOnExit {
public:
    RearmOnExit(QTimer& timer, int interval_ms) : timer_(timer), interval_ms_(interval_ms) {}
    ~RearmOnExit() { timer_.start(interval_ms_); }
    RearmOnExit(const RearmOnExit&) = delete;
    RearmOnExit& operator=(const RearmOnExit&) = delete;

private:
    QTimer& timer_;
    int interval_ms_;
};

} // namespace

MainWindow::MainWindow(std::unique_ptr<BatteryReader> reader, Clock& clock,
                       MainWindowOptions options, QWidget* parent)
    : QWidget(parent), reader_(std::move(reader)), clock_(clock), options_(std::move(options)),
      settings_(options_.config_path, std::cout), history_(options_.csv_path) {
    update_ui_scale(this);
    resize(fit_to_screen(*this, QSize(s(WINDOW_WIDTH), s(WINDOW_HEIGHT))));
    setWindowTitle(QString());
    fill_background(this, WINDOW_BACKGROUND);
    // Making the native window applies the glass effect (see event()).
    winId();

    icon_ = load_window_icon(options_.icon_path);
    if (!icon_.isNull()) setWindowIcon(QIcon(QPixmap::fromImage(icon_)));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new WindowHeader(header_texts_, header_logo_from_icon(icon_), this);
    column->addWidget(header_);

    auto* notebook_holder = new QWidget(this);
    auto* notebook_layout = new QVBoxLayout(notebook_holder);
    notebook_layout->setContentsMargins(15, 0, 15, 10);
    notebook_ = new AnimatedNotebook(notebook_holder);
    notebook_layout->addWidget(notebook_);
    column->addWidget(notebook_holder, 1);
    build_pages();

    on_settings_changed(settings_.get(), SettingKeys::all());
    settings_subscription_ =
        settings_.subscribe([this](const Settings& settings, const SettingKeys& changed) {
            on_settings_changed(settings, changed);
        });
    history_page_->set_range_command([this](ChartRange range) {
        settings_.update([range](Settings& settings) { settings.set_chart_range(range); });
    });

    QTimer::singleShot(PRELOAD_DELAY_MS, this, &MainWindow::preload_charts);

    history_.open();

    // The tray icon comes after the log, as the window's build order has it.
    popup_host_ = std::make_unique<TrayPopupHost>(this, [this] { exit_program(0); });
    if (options_.tray_icon) {
        tray_ = std::make_unique<TrayIcon>(
            QStringLiteral("电池监控"), [this] { on_tray_left_click(); },
            [this] { on_tray_right_click(); });
        tray_->start();
    }
    // Notices go where the desktop keeps them; the tray's balloon stands in
    // where no notification service answers.
    notifier_ = std::make_unique<DesktopNotifier>(
        [this](const QString& title, const QString& message, const QImage& image) {
            if (tray_) tray_->show_notification(title, message, image);
        },
        DesktopNotifierOptions{QString::fromStdString(path_to_utf8(options_.icon_path))});

    if (settings_.get().first_run()) {
        welcome_ = new WelcomeWindow(this, [this] { go_to_settings_tab(); });
        // Saved at once, so that a program ended during the welcome does
        // not greet again.
        settings_.update([](Settings& settings) { settings.set_first_run(false); });
    }

    power_timer_.setSingleShot(true);
    sample_timer_.setSingleShot(true);
    connect(&power_timer_, &QTimer::timeout, this, &MainWindow::update_power);
    connect(&sample_timer_, &QTimer::timeout, this, &MainWindow::update_samples);
}

void MainWindow::apply_glass_effect() {
    try {
        const auto window = static_cast<std::uintptr_t>(internalWinId());
        if (options_.window_effects) {
            if (window) options_.window_effects(window);
            return;
        }
        if (const auto frame = platform::frame_window_handle(window))
            platform::apply_glass_effect(*frame);
    } catch (const std::exception&) {
        // The window works without the effect.
    }
}

bool MainWindow::event(QEvent* event) {
    // The effects belong to the native window: one made anew (a change of
    // window flags, a screen that went away) gets them again.
    if (event->type() == QEvent::WinIdChange && internalWinId() != 0) apply_glass_effect();
    return QWidget::event(event);
}

void MainWindow::build_pages() {
    info_page_ = new InfoPage(card_values_, notebook_);
    history_page_ = new HistoryPage(
        HistoryListSource{[this] { return get_history_sessions(history_.series()); },
                          [this] { return live_.latest_full_capacity_mwh(); },
                          [this] { return date_of(clock_.now()); },
                          [this] { return clock_.now(); }},
        notebook_);
    forecast_page_ = new ChartPage(notebook_);
    health_page_ = new HealthPage(
        HealthPageSource{[this] { return std::span<const HealthRow>(history_.health().rows()); },
                         [this] { return live_capacities(live_.latest_status().status); },
                         [this] { return get_history_sessions(history_.series()); },
                         [this] { return clock_.now(); }},
        HealthPageActions{[this](const std::filesystem::path& path) {
                              const std::vector<HistorySession> sessions =
                                  get_history_sessions(history_.series());
                              const auto& status = live_.latest_status().status;
                              write_battery_report(path, {history_.series(), sessions,
                                                          history_.health().rows(), status,
                                                          clock_.now(), battery_name_of(status)});
                          },
                          [this](const std::string& title, const std::string& message) {
                              notify(title, message, live_.latest_status().status);
                          }},
        notebook_);
    // A new day's row (or the emptied log) shows at once; it comes once a day.
    health_subscription_ = history_.health().subscribe([this] { health_page_->refresh_rows(); });
    if (!options_.autostart) options_.autostart = platform::create_autostart_store();
    settings_page_ = new SettingsPage(
        SettingsPageContext{settings_, *options_.autostart, platform::executable_path(),
                            [this] { reset_history_and_csv(); }, this, options_.icon_path},
        notebook_);
    notebook_->add(info_page_, QString::fromUtf8(TAB_INFO_TEXT));
    notebook_->add(history_page_, QString::fromUtf8(TAB_HISTORY_TEXT));
    notebook_->add(forecast_page_, QString::fromUtf8(TAB_FORECAST_TEXT));
    notebook_->add(health_page_, QString::fromUtf8(TAB_HEALTH_TEXT));
    notebook_->add(settings_page_, QString::fromUtf8(TAB_SETTINGS_TEXT));
}

MainWindow::~MainWindow() = default;

void MainWindow::on_settings_changed(const Settings& settings, const SettingKeys& changed) {
    // The status refresh and the sampling run take these on their next run;
    // the tray picture follows its style from the next refresh.
    if (changed.has(SettingKey::power_state_notify))
        live_settings_.power_state_notify = settings.power_state_notify();
    if (changed.has(SettingKey::tray_icon_style))
        live_settings_.tray_icon_style = setting_text(settings.tray_icon_style());
    if (changed.has(SettingKey::high_drain_notify))
        high_drain_notify_ = settings.high_drain_notify();
    if (changed.has(SettingKey::low_battery_percent))
        live_settings_.reminders.low_battery_percent =
            level_percent(settings.low_battery_percent());
    if (changed.has(SettingKey::charge_limit_percent))
        live_settings_.reminders.charge_limit_percent =
            level_percent(settings.charge_limit_percent());
    if (changed.has(SettingKey::chart_range)) {
        history_page_->show_chart_range(settings.chart_range());
        redraw_charts();
    }
}

void MainWindow::redraw_charts() {
    if (!last_chart_run_) return;
    redraw_plots(*history_chart(), *forecast_chart(), history_.series(),
                 settings_.get().chart_range(), *last_chart_run_, clock_, chart_strides_);
    // Percents that could not be read back are drawn as gaps; what the log
    // holds now is loaded and drawn before the charts are ever painted.
    if (history_.reload_if_changed())
        redraw_plots(*history_chart(), *forecast_chart(), history_.series(),
                     settings_.get().chart_range(), *last_chart_run_, clock_, chart_strides_);
}

void MainWindow::start() {
    update_power();
    update_samples();
}

ChartWidget* MainWindow::history_chart() const {
    return history_page_->chart();
}
HistView MainWindow::hist_view_mode() const {
    return history_page_->hist_view_mode();
}
ChartWidget* MainWindow::forecast_chart() const {
    return forecast_page_->chart();
}

void MainWindow::update_power() {
    const RearmOnExit rearm(power_timer_, POWER_REFRESH_MS);
    ReadingOutcome outcome = ReadingFailure{};
    try {
        outcome = reader_->get_battery_status();
    } catch (const std::exception& e) {
        outcome = ReadingFailure{e.what()};
    }
    const LiveUpdate update = live_.step(outcome, clock_.now(), live_settings_);
    header_texts_.percent_line.set(update.percent_line);
    header_texts_.status_line.set(update.status_line);
    if (update.cards) {
        const InfoCards& cards = *update.cards;
        card_values_[0].set(cards.remaining_capacity);
        card_values_[1].set(cards.full_capacity);
        card_values_[2].set(cards.designed_capacity);
        card_values_[3].set(cards.health);
        card_values_[4].set(cards.voltage);
        card_values_[5].set(cards.base_power);
    }
    if (tray_) {
        if (update.tooltip) tray_->set_tooltip(QString::fromStdString(*update.tooltip));
        if (update.tray_picture) {
            const TrayPicture& picture = *update.tray_picture;
            tray_->set_icon(create_tray_image(picture.percent, picture.charging, picture.style));
        }
    }
    if (const auto* reading = std::get_if<PowerStatus>(&outcome)) {
        if (update.balloon) notify(update.balloon->title, update.balloon->message, *reading);
        if (update.reminder) notify(update.reminder->title, update.reminder->message, *reading);
    }
}

void MainWindow::update_samples() {
    const RearmOnExit rearm(sample_timer_, options_.interval_seconds * 1000);
    history_.reload_if_changed();
    PowerStatus reading;
    try {
        reading = reader_->get_battery_status();
    } catch (const std::exception&) {
        return; // no sample, no row; everything shown stays as it is
    }
    const LocalTime now = clock_.now();
    SampleRun run = history_.sample(reading, now, high_drain_notify_);
    if (run.notice) notify(run.notice->title, run.notice->message, reading);
    header_texts_.forecast_line.set(run.forecast.line);
    live_.set_predicted_times(run.forecast.predicted_end_time, run.forecast.predicted_full_time);
    // The session list first, while it shows: the redraw's first step.
    history_page_->refresh_list_if_due(run.plot_view.points());
    last_chart_run_ =
        ChartRun{run.now, std::move(run.forecast.pred_times), std::move(run.forecast.pred_percents),
                 run.forecast.predicted_end_time};
    redraw_charts();
}

void MainWindow::notify(const std::string& title, const std::string& message,
                        const std::optional<PowerStatus>& reading) {
    const QString qtitle = QString::fromStdString(title);
    const QString qmessage = QString::fromStdString(message);
    // A picture of the program's logo would show a full battery beside
    // "电量低": the notice shows the charge it is about, as the tray does.
    // Without a reading it carries the logo.
    const QImage picture = reading ? create_tray_image(reading->percent, reading->power_plugged,
                                                       live_settings_.tray_icon_style)
                                   : QImage();
    if (options_.notify)
        options_.notify(qtitle, qmessage, picture);
    else
        notifier_->notify(qtitle, qmessage, picture);
}

void MainWindow::reset_history_and_csv() {
    history_.reset();
    clear_plots(*history_chart(), *forecast_chart());
    health_page_->refresh();
}

void MainWindow::adjust_size() {
    resize(fit_to_screen(*this, QSize(s(WINDOW_WIDTH) - 2, s(WINDOW_HEIGHT) - 2)));
}

void MainWindow::preload_charts() {
    // A page the user has already opened is left where it is.
    notebook_->preload_page(TAB_HISTORY);
    notebook_->preload_page(TAB_FORECAST);
    QTimer::singleShot(ADJUST_SIZE_DELAY_MS, this, &MainWindow::adjust_size);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // An accepted close destroys the native window: one hidden to the tray
    // keeps it, so it comes back where it was and with its effects.
    event->setAccepted(!on_close());
}

bool MainWindow::on_close() {
    // Hidden only while there is an icon to bring it back with: without a
    // tray, a hidden window could never be seen again.
    if (settings_.get().close_to_tray() && tray_ && tray_->is_visible()) {
        // A position the program asked for is one a window manager keeps;
        // one it chose itself it chooses anew when the window is mapped
        // again, and the window would come back elsewhere. Asking for the
        // place it has now is enough, even though nothing moves.
        if (QWindow* window = windowHandle()) window->setFramePosition(window->framePosition());
        hide();
        return true;
    }
    hide();
    if (tray_) tray_->stop();
    exit_program(0);
    return false;
}

void MainWindow::exit_program(int status) {
    if (options_.exit_program)
        options_.exit_program(status);
    else
        QCoreApplication::exit(status);
}

void MainWindow::on_tray_left_click() {
    showNormal();
    raise();
    activateWindow();
}

WelcomeWindow* MainWindow::welcome() const {
    return welcome_.data();
}

void MainWindow::go_to_settings_tab() {
    notebook_->select(TAB_SETTINGS);
    showNormal();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void MainWindow::on_tray_right_click() {
    popup_host_->on_tray_right_click(latest_status(), header_texts_.forecast_line.get(),
                                     header_texts_.status_line.get(), date_of(clock_.now()));
}

} // namespace cellora
