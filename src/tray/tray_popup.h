#pragma once
// The small panel that a right click on the tray icon opens next to the
// pointer: the charge, the state, the charging power, the forecast and an
// exit strip. It is a snapshot of the moment of the click and closes as soon
// as it loses the focus.
#include "analysis/tray_popup_texts.h"

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <string_view>

namespace cellora {

// Design sizes, scaled by s().
inline constexpr int POPUP_WIDTH = 140;
inline constexpr int POPUP_HEIGHT = 210;
inline constexpr int POPUP_EXIT_STRIP_HEIGHT = 32;
inline constexpr int POPUP_WRAP_WIDTH = 130;
// The room around the panel that its shadow takes, where it has one.
inline constexpr int POPUP_SHADOW_MARGIN = 12;

// Where the panel goes: the pointer and the screen it is kept inside.
struct PopupPlacement {
    ScreenPoint pointer;
    ScreenRect screen;
};

// The pointer now, and the screen under it (the primary one when no screen
// claims the point). On a second monitor the panel must stay on that monitor.
PopupPlacement placement_at_pointer();

// How the panel stands out from what lies behind it.
enum class PopupBackdrop {
    // Windows composing its desktop: white is see-through over a blurred,
    // white-tinted backdrop, with the system's round corners.
    Glass,
    // Elsewhere white over the wallpaper would leave the texts floating
    // unreadably: an opaque rounded white panel with a thin border and a
    // soft shadow, whose alpha the desktop mixes in.
    Shadowed,
    // The same where nothing mixes alpha (X11 without a compositing
    // manager): the shadow is painted over a copy of the screen taken as
    // the panel opens.
    ShadowedOnScreenCopy,
};

// The backdrop this desktop allows.
PopupBackdrop popup_backdrop_of_this_desktop(QWidget* near);

class CustomTrayPopup : public QWidget {
    Q_OBJECT

public:
    using ExitCallback = std::function<void()>;

    // Builds the panel owned by `root` (may be null), places it and shows it
    // with the focus.
    CustomTrayPopup(QWidget* root, const PopupTexts& texts, const PopupPlacement& placement,
                    ExitCallback on_exit, PopupBackdrop backdrop);

    // The exit strip's action: closes the panel and runs the exit callback,
    // once however often it is clicked.
    void exit_app();

    // The panel on the screen: where the placement rule puts it, s(140) by
    // s(210). The window is larger by the shadow's margin where it has one.
    QRect panel_geometry() const;
    QWidget* panel() const { return panel_; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ExitCallback on_exit_;
    QWidget* panel_ = nullptr;
    QPixmap screen_copy_;
    bool exiting_ = false;
};

// Keeps at most one panel open. The main window owns one and gives its
// on_tray_right_click to the tray icon as the right-click callback.
class TrayPopupHost {
public:
    TrayPopupHost(QWidget* root, CustomTrayPopup::ExitCallback on_exit);
    ~TrayPopupHost();
    TrayPopupHost(const TrayPopupHost&) = delete;
    TrayPopupHost& operator=(const TrayPopupHost&) = delete;

    // Closes the open panel, if any, and opens one at the pointer with the
    // texts of this moment.
    CustomTrayPopup* on_tray_right_click(const LatestStatus& latest, std::string_view forecast_line,
                                         std::string_view status_line, CalendarDate today);
    // The same at a given place, with the backdrop of this desktop.
    CustomTrayPopup* open(const PopupTexts& texts, const PopupPlacement& placement);
    CustomTrayPopup* open(const PopupTexts& texts, const PopupPlacement& placement,
                          PopupBackdrop backdrop);

    // The open panel; null once it has closed itself.
    CustomTrayPopup* current_popup() const { return current_popup_; }

private:
    void close_current();

    QPointer<QWidget> root_;
    CustomTrayPopup::ExitCallback on_exit_;
    QPointer<CustomTrayPopup> current_popup_;
};

} // namespace cellora
