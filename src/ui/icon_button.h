#pragma once
// The square image buttons of the history toolbar: a chart glyph and a list
// glyph, blue when their view is shown, grey otherwise.
#include <QImage>

#include "core/palette.h"
#include <QLabel>

#include <functional>

namespace cellora {

enum class IconType { Chart, List };

inline constexpr const char* ICON_ACTIVE_BACKGROUND = palette::ACCENT;
inline constexpr const char* ICON_ACTIVE_GLYPH = "#ffffff";
inline constexpr const char* ICON_INACTIVE_BACKGROUND = "#e2e6ea";
inline constexpr const char* ICON_INACTIVE_GLYPH = "#6c757d";
inline constexpr const char* ICON_PAGE_BACKGROUND = palette::PAGE;

// Design size of the button's square.
inline constexpr int ICON_BUTTON_SIZE = 32;

// The glyph at four times the button's size on a transparent canvas.
QImage draw_glyph_large(IconType type, bool is_active);

// The button's picture, s(32) square on the page background: the rounded
// square in the background colour drawn at that size, and over it the large
// glyph scaled down with Lanczos resampling.
QImage render_icon(IconType type, bool is_active);

// A borderless picture with a hand cursor; a left press calls the command.
class IconButton : public QLabel {
public:
    IconButton(QWidget* parent, IconType type, bool is_active, std::function<void()> command);

    IconType icon_type() const { return type_; }
    bool is_active() const { return active_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    IconType type_;
    bool active_;
    std::function<void()> command_;
};

IconButton* create_icon_btn(QWidget* parent, IconType icon_type, bool is_active,
                            std::function<void()> command);

} // namespace cellora
