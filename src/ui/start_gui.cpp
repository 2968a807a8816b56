// The window mode: the application, the fonts and the main window.
#include <QApplication>
#include <QImage>
#include <QTimer>

#include <cstdlib>
#include <memory>

#include "core/battery_status.h"
#include "core/local_time.h"
#include "core/program_paths.h"
#include "gui_entry.h"
#include "platform/app_id.h"
#include "ui/main_window.h"
#include "ui/window_header.h"
#include "widgets/ui_scale.h"

namespace cellora {

namespace {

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

} // namespace

int start_gui(int interval_seconds, bool start_minimized) {
    // Design pixels are device pixels: s() does the scaling itself.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    int argc = 1;
    char name[] = "cellora";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // The desktop matches the window to its menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(platform::APP_ID));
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
    if (!start_minimized) window.show();
    schedule_screenshot(window);
    window.start();
    return app.exec();
}

} // namespace cellora
