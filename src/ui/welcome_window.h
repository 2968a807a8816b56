// The greeting of the very first start: the main window dimmed, and a sheet
// sliding up from its bottom edge with one button that leads to the settings
// tab. Two borderless windows of their own, kept over the main window's
// client area while it moves and resizes.
#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

namespace cellora {

inline constexpr const char* WELCOME_HEADING = "欢迎使用 Cellora";
inline constexpr const char* WELCOME_LINE_1 = "这是您第一次运行本软件。";
inline constexpr const char* WELCOME_LINE_2 = "为了获得最佳体验，请前往设置界面配置您的偏好。";
inline constexpr const char* WELCOME_BUTTON = "前往设置";

inline constexpr double WELCOME_START_REL_Y = 1.0;
inline constexpr double WELCOME_TARGET_REL_Y = 0.5;
inline constexpr double WELCOME_STEP = 0.02;
inline constexpr int WELCOME_START_DELAY_MS = 100;
inline constexpr int WELCOME_FRAME_MS = 16;
inline constexpr double WELCOME_DIM_OPACITY = 0.3;
inline constexpr int WELCOME_RADIUS = 20; // design pixels, scaled by s()

// Where the two windows go over a client area (screen coordinates) while the
// sheet's top edge stands at `rel_y` of its height: the shade covers it all;
// the sheet is half as high (truncated) and its top is h × rel_y (truncated)
// below the client area's top.
struct WelcomeGeometry {
    QRect dimmer;
    QRect sheet;

    bool operator==(const WelcomeGeometry&) const = default;
};
WelcomeGeometry welcome_geometry(const QRect& client, double rel_y);

// One frame of the slide from `rel_y` toward `target`: 0.02 further, but
// never past the target.
double next_rel_y(double rel_y, double target);

// How the shade darkens what it covers.
enum class DimmerPainting {
    Auto,         // black at 30 % opacity, or the copy where opacity has no effect
    DarkenedCopy, // an opaque window showing the main window 30 % darker
};

class WelcomeDimmer;

class WelcomeWindow : public QObject {
public:
    // Runs `run` once after `delay_ms` on the UI thread; tests pass their own.
    using Scheduler = std::function<void(int delay_ms, std::function<void()> run)>;

    // Builds both windows over `root`, which owns them and this object, and
    // starts the slide 100 ms later. `on_go_settings` runs once the button
    // has closed the overlay.
    WelcomeWindow(QWidget* root, std::function<void()> on_go_settings,
                  Scheduler scheduler = nullptr, DimmerPainting painting = DimmerPainting::Auto);
    ~WelcomeWindow() override;

    // Puts both windows over the root's client area at the current fraction.
    void update_geometry();
    // Dims at once, then slides.
    void start_animate();
    // One frame of the slide; the last one ends the chain.
    void animate();
    // The button's action: both windows go, then the callback runs.
    void go_settings();

    QWidget* root() const { return root_; }
    // Null once the overlay has closed.
    QWidget* dimmer() const;
    QWidget* top() const { return top_; }
    QLabel* btn() const { return btn_; }
    bool dimmer_paints_copy() const { return paints_copy_; }
    double current_rel_y() const { return current_rel_y_; }
    double target_rel_y() const { return target_rel_y_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_windows();
    void hide_windows();
    void on_resize(int width, int height);
    void schedule(int delay_ms, void (WelcomeWindow::*step)());
    // Takes a new copy of the main window for the shade once the events
    // queued now have run; several requests meanwhile make one copy.
    void request_copy();

    QPointer<QWidget> root_;
    std::function<void()> on_go_settings_;
    Scheduler scheduler_;
    QPointer<WelcomeDimmer> dimmer_;
    bool paints_copy_ = false;
    bool copy_requested_ = false;
    QPointer<QWidget> top_;
    QWidget* canvas_ = nullptr;
    QWidget* content_frame_ = nullptr;
    QPointer<QLabel> btn_;
    double current_rel_y_ = WELCOME_START_REL_Y;
    double target_rel_y_ = WELCOME_TARGET_REL_Y;
    bool closed_ = false;
};

} // namespace cellora
