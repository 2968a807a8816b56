// The window mode: the application, the fonts and the main window.
#include <QApplication>
#include <QImage>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "core/battery_status.h"
#include "core/local_time.h"
#include "core/program_paths.h"
#include "core/single_instance.h"
#include "gui_entry.h"
#include "platform/app_id.h"
#include "platform/system.h"
#include "tray/tray_icon.h"
#include "ui/instance_guard.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/window_header.h"
#include "widgets/ui_scale.h"

namespace cellora {

namespace {

// A hidden start whose tray icon is not up by then (no tray host, as in
// GNOME's default session, or no picture to show) shows the window, or the
// program would log on out of the user's reach.
constexpr int MINIMIZED_TRAY_WAIT_MS = 5000;

const QString TITLE = QStringLiteral("Cellora");

// CELLORA_SCREENSHOT=path.png: the window grabs itself to that file after
// CELLORA_SCREENSHOT_AFTER_MS (default 3000), so the end-to-end test and
// the README can see what a person sees without a screen-capture tool.
void schedule_screenshot(MainWindow& window) {
    const QString path = qEnvironmentVariable("CELLORA_SCREENSHOT");
    if (path.isEmpty()) return;
    bool ok = false;
    int delay_ms = qEnvironmentVariableIntValue("CELLORA_SCREENSHOT_AFTER_MS", &ok);
    if (!ok || delay_ms < 0) delay_ms = 3000;
    QTimer::singleShot(delay_ms, &window, [&window, path] { window.grab().save(path); });
}

// SIGTERM, SIGINT and SIGHUP (a log-out, kill, Ctrl+C in the terminal) end
// the event loop like the exit strip does: the window, its log and its tray
// icon are then closed in order, and the status is 0. The handlers only flag
// the request; this thread carries it to the UI thread.
class StopRequestWatcher {
public:
    explicit StopRequestWatcher(QCoreApplication& app)
        : thread_([&app] {
              while (!platform::stop_request::wait_for(std::chrono::hours(1))) {
              }
              QMetaObject::invokeMethod(
                  &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
          }) {}
    ~StopRequestWatcher() {
        // Wakes the thread when the loop ended for another reason; its exit
        // request then reaches a loop that no longer runs.
        platform::stop_request::request();
        thread_.join();
    }
    StopRequestWatcher(const StopRequestWatcher&) = delete;
    StopRequestWatcher& operator=(const StopRequestWatcher&) = delete;

private:
    std::thread thread_;
};

// The application's arguments: QApplication keeps referring to them.
struct AppArguments {
    AppArguments() {
        // Design pixels are device pixels: s() does the scaling itself.
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    }
    int argc = 1;
    char name[8] = "cellora";
    char* argv[2] = {name, nullptr};
};

AppArguments& app_arguments() {
    static AppArguments arguments;
    return arguments;
}

} // namespace

void show_start_failure(const std::string& text) {
    // A stop ends the wait for the user's click as it ends the window.
    if (platform::stop_request::requested()) return;
    QApplication app(app_arguments().argc, app_arguments().argv);
    const StopRequestWatcher stop_watcher(app);
    show_error(nullptr, TITLE, QString::fromStdString(text));
}

int start_gui(int interval_seconds, bool start_minimized) {
    // The handlers are in place since the program's first step; a stop that
    // came since ends the start before the slow part.
    if (platform::stop_request::requested()) return 0;
    QApplication app(app_arguments().argc, app_arguments().argv);
    const StopRequestWatcher stop_watcher(app);
    // The desktop matches the window to its menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(platform::APP_ID));

    InstanceGuard guard;
    switch (guard.claim()) {
    case InstanceGuard::Claim::Run:
        break;
    case InstanceGuard::Claim::HandedOver:
        return 0;
    case InstanceGuard::Claim::ConsoleHolds:
        show_error(
            nullptr, TITLE,
            QString::fromStdString(window_beside_console_text(std::filesystem::current_path())));
        return 1;
    case InstanceGuard::Claim::Refused:
        show_error(nullptr, TITLE, QString::fromStdString(guard.refusal()));
        return 1;
    case InstanceGuard::Claim::SilentHolder:
        show_error(nullptr, TITLE,
                   QString::fromStdString(
                       window_beside_silent_holder_text(std::filesystem::current_path())));
        return 1;
    }

    // The window hides to the tray; the program ends by its own decision.
    QApplication::setQuitOnLastWindowClosed(false);
    // The main window's title is empty; where the desktop shows a name in
    // its stead (title bar, task bar), it is the product's, not "cellora".
    QApplication::setApplicationDisplayName(QString::fromUtf8(WINDOW_TITLE_TEXT));
    setup_fonts();

    SystemClock clock;
    MainWindowOptions options;
    options.interval_seconds = interval_seconds;
    options.icon_path = resource_path("icon.png");
    MainWindow window(create_battery_reader(), clock, std::move(options));
    guard.set_show_handler([&window] { window.on_tray_left_click(); });
    if (!start_minimized) {
        window.show();
    } else {
        QTimer::singleShot(MINIMIZED_TRAY_WAIT_MS, &window, [&window] {
            if (!window.tray() || !window.tray()->is_visible()) window.on_tray_left_click();
        });
    }
    schedule_screenshot(window);
    window.start();
    return app.exec();
}

} // namespace cellora
