#pragma once
// The hand-drawn controls of the settings page: a titled card that holds
// rows, a toggle bound to a boolean variable, an action button, and a
// dropdown field with a borderless list. They react to the left mouse button
// and the pointer only and never take the keyboard focus; toggle and field
// show their variable and redraw on every write of it, whoever writes.
#include "widgets/observable.h"

#include "core/palette.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string_view>

namespace cellora {

inline constexpr std::string_view PAGE_BACKGROUND = palette::PAGE;
inline constexpr std::string_view CONTROL_BACKGROUND = "#f7f9ff";
inline constexpr std::string_view CARD_TITLE_COLOR = "#6b6f80";
inline constexpr std::string_view TOGGLE_ON_COLOR = "#28a745";
inline constexpr std::string_view TOGGLE_OFF_COLOR = "#6c757d";
inline constexpr std::string_view ACTION_DEFAULT_COLOR = "#dc3545";
inline constexpr std::string_view FIELD_FILL = "#ffffff";
inline constexpr std::string_view FIELD_BORDER = "#d0d7de";
inline constexpr std::string_view FIELD_BORDER_HOVER = palette::ACCENT;
inline constexpr std::string_view FIELD_TEXT = "#333333";
inline constexpr std::string_view FIELD_ARROW = "#666666";
inline constexpr std::string_view LIST_ROW_HOVER = "#eef2fd";

// Design sizes (before s()).
inline constexpr int TOGGLE_WIDTH = 64;
inline constexpr int CONTROL_HEIGHT = 26;
inline constexpr int ACTION_WIDTH = 80;
inline constexpr int LIST_ROW_HEIGHT = 28;
inline constexpr int DROPDOWN_DEFAULT_WIDTH = 140;

struct PixelPoint {
    int x = 0;
    int y = 0;
    bool operator==(const PixelPoint&) const = default;
};

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The band of a card of w x h pixels that holds its rows: from s(50) below
// the top to s(10) above the bottom, s(20) in from each side. None when the
// card is too low for any band; the rows then stay where they were.
std::optional<PixelRect> card_content_rect(int width, int height, double factor);

// The height of a card designed `design_height` high (design pixels) whose
// rows need `rows_height` screen pixels: the designed height, or less when
// the rows fit into less, so no empty band stays under them. Rows that need
// more are cut at the band's bottom as before; the card never grows.
int settings_card_height(int design_height, int rows_height, double factor);

struct ToggleLook {
    std::string_view color;
    QString text;
};
ToggleLook toggle_look(bool on, const QString& on_text, const QString& off_text);

std::string_view dropdown_border_color(bool hovered);

// The field's arrow: a triangle pointing down, s(15) in from the right edge.
std::array<PixelPoint, 3> dropdown_arrow(int width, int height, double factor);

// The list window, in screen pixels: below the field with s(2) between, as
// wide as the field, one s(28) row an option plus s(2) for the border. It
// opens below the field whatever room the screen leaves.
PixelRect dropdown_list_rect(PixelPoint field_screen, int field_width, int field_height,
                             int options, double factor);

// A row inside the list's 1-pixel border.
PixelRect dropdown_row_rect(int index, int list_width, double factor);

enum class TextAnchor { Centre, West };

// The baseline start for a text of `text_width` and a line of ascent +
// descent anchored at `at`: the line box is centred on `at` vertically, and
// horizontally centred or starting at `at`. Halves are dropped, as integer
// canvas coordinates do.
PixelPoint text_baseline(PixelPoint at, TextAnchor anchor, int text_width, int ascent, int descent);

class SettingsCardCanvas : public QWidget {
    Q_OBJECT

public:
    SettingsCardCanvas(QWidget* parent, QString title, int design_height);
    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Follows the rows: one shown or hidden changes what they need.
    void fit_to_rows();

    QString title_;
    int design_height_;
    QWidget* content_;
};

class ToggleButton : public QWidget {
    Q_OBJECT

public:
    ToggleButton(QWidget* parent, Observable<bool> var, QString on_text, QString off_text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Observable<bool> var_;
    QString on_text_;
    QString off_text_;
    Subscription redraw_;
};

class ActionButton : public QWidget {
    Q_OBJECT

public:
    ActionButton(QWidget* parent, QString text, std::function<void()> command, QColor color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString text_;
    std::function<void()> command_;
    QColor color_;
};

class DropdownList;

class DropdownField : public QWidget {
    Q_OBJECT

public:
    DropdownField(QWidget* parent, Observable<QString> text_var, QStringList options,
                  int design_width);
    bool hovered() const { return hovered_; }
    // The list window while it is open.
    DropdownList* list() const { return list_; }
    // A row of the list was pressed.
    void pick(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void set_hovered(bool hovered);

    Observable<QString> var_;
    QStringList options_;
    bool hovered_ = false;
    QPointer<DropdownList> list_;
    Subscription redraw_;
};

// Closes as soon as it stops being the active window, so a press anywhere
// else, in the program or outside it, closes it (and still reaches its
// target).
class DropdownList : public QWidget {
    Q_OBJECT

public:
    DropdownList(DropdownField* field, const QStringList& options);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool was_active_ = false;
};

// Stacks a card at the top of `parent` and returns its content frame, which
// has a vertical layout for the caller's rows. `height` is the card's design
// height; the card does not grow with its rows, and shrinks to them when
// they need less.
QWidget* create_settings_card(QWidget* parent, const QString& title, int height);

ToggleButton* create_toggle_btn(QWidget* parent, Observable<bool> var,
                                const QString& on_text = QStringLiteral("已开启"),
                                const QString& off_text = QStringLiteral("已关闭"));

ActionButton* create_action_btn(QWidget* parent, const QString& text, std::function<void()> command,
                                const QColor& color = QColor(ACTION_DEFAULT_COLOR.data()));

// Returns the frame that holds the field; the field itself is its only child
// DropdownField.
QWidget* create_custom_dropdown(QWidget* parent, Observable<QString> text_var,
                                const QStringList& options, int width_s = DROPDOWN_DEFAULT_WIDTH);

} // namespace cellora
