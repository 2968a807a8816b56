#include "tray/tray_popup.h"

#include "platform/window_effects.h"
#include "widgets/colour_key.h"
#include "widgets/desktop_composition.h"
#include "widgets/fill_background.h"
#include "widgets/rounded_shape.h"
#include "widgets/ui_scale.h"

#include <QCursor>
#include <QEnterEvent>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdint>
#include <utility>

namespace cellora {

namespace {

const QColor BACKGROUND(0xff, 0xff, 0xff);
const QColor EXIT_HOVER(0xff, 0xf1, 0xf0);
// One step off the see-through white: the strip must take the pointer and
// the click on every pixel, not only on the strokes of its label.
const QColor EXIT_FACE(0xff, 0xff, 0xfe);
const QColor EXIT_TEXT(0xff, 0x4d, 0x4f);
const QColor TITLE_TEXT(0x99, 0x99, 0x99);
const QColor PERCENT_TEXT(0x33, 0x33, 0x33);
const QColor DETAIL_TEXT(0x66, 0x66, 0x66);
// The exit label's centre sits this far down its strip.
constexpr double EXIT_LABEL_CENTRE = 0.45;

// The shadowed panel: the border of the About window, corners that bend as
// far as the desktop's own round windows, and a shadow that falls softly a
// little below it. Design pixels.
const QColor PANEL_BORDER(0xd9, 0xd9, 0xd9);
const QColor SHADOW(0, 0, 0, 70);
constexpr int PANEL_RADIUS = 16;
constexpr int SHADOW_BLUR = 10;
constexpr int SHADOW_DROP = 2;

QLabel* make_label(QWidget* parent, const QString& name, const std::string& text, int size,
                   FontWeight weight, const QColor& colour) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    label->setObjectName(name);
    label->setFont(FontConfig::font(size, weight));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The panel's face. With the glass backdrop it is plain white, which the
// colour key makes see-through; otherwise a rounded white card with a
// 1-pixel border on its outermost pixels.
class PopupPanel : public QWidget {
public:
    PopupPanel(QWidget* parent, bool glass) : QWidget(parent), glass_(glass) {
        setObjectName(QStringLiteral("panel"));
        if (glass_) fill_background(this, BACKGROUND);
    }

    bool glass() const { return glass_; }
    int border() const { return glass_ ? 0 : 1; }

    // Inside the border, in the panel's coordinates: where a coloured band
    // may go without covering the border or the corners.
    QPainterPath inner_shape() const {
        if (glass_) {
            QPainterPath whole;
            whole.addRect(rect());
            return whole;
        }
        return rounded_rect_path(1, 1, width() - 1, height() - 1, s(PANEL_RADIUS) - 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (glass_) return;
        QPainter painter(this);
        draw_rounded_rect(painter, 0, 0, width() - 1, height() - 1, s(PANEL_RADIUS), BACKGROUND,
                          PANEL_BORDER);
    }

private:
    bool glass_;
};

// The strip and its label are one widget, so moving between them can never
// drop the highlight.
class ExitStrip : public QWidget {
public:
    ExitStrip(PopupPanel* panel, std::function<void()> on_click)
        : QWidget(panel), panel_(panel), on_click_(std::move(on_click)) {
        setObjectName(QStringLiteral("exit"));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(s(POPUP_EXIT_STRIP_HEIGHT));
        setAttribute(Qt::WA_Hover);
    }

    bool highlighted() const { return hovered_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (panel_->glass()) {
            painter.fillRect(rect(), hovered_ ? EXIT_HOVER : EXIT_FACE);
        } else if (hovered_) {
            // The highlight follows the panel's rounded lower corners.
            QPainterPath band;
            band.addRect(rect());
            const QPainterPath face = panel_->inner_shape().translated(-pos());
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(band.intersected(face), EXIT_HOVER);
        }
        painter.setFont(FontConfig::font(FontConfig::SIZE_S));
        painter.setPen(EXIT_TEXT);
        const QString text = QString::fromUtf8(POPUP_EXIT_TEXT);
        const QFontMetrics metrics(painter.font());
        const int centre_y = static_cast<int>(height() * EXIT_LABEL_CENTRE);
        const QRect box(0, centre_y - metrics.height() / 2, width(), metrics.height());
        painter.drawText(box, Qt::AlignCenter, text);
    }
    void enterEvent(QEnterEvent*) override { set_hovered(true); }
    void leaveEvent(QEvent*) override { set_hovered(false); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && on_click_) on_click_();
    }

private:
    void set_hovered(bool hovered) {
        if (hovered_ == hovered) return;
        hovered_ = hovered;
        update();
    }

    PopupPanel* panel_;
    std::function<void()> on_click_;
    bool hovered_ = false;
};

QScreen* screen_holding(const QRect& area) {
    QScreen* screen = QGuiApplication::screenAt(area.center());
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

PopupPlacement placement_at_pointer() {
    const QPoint pointer = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect();
    return {{pointer.x(), pointer.y()}, {area.x(), area.y(), area.width(), area.height()}};
}

PopupBackdrop popup_backdrop_of_this_desktop(QWidget* near) {
    if (platform::glass_backdrop_available()) return PopupBackdrop::Glass;
    return desktop_composes_windows(near) ? PopupBackdrop::Shadowed
                                          : PopupBackdrop::ShadowedOnScreenCopy;
}

CustomTrayPopup::CustomTrayPopup(QWidget* root, const PopupTexts& texts,
                                 const PopupPlacement& placement, ExitCallback on_exit,
                                 PopupBackdrop backdrop)
    : QWidget(root, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      on_exit_(std::move(on_exit)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("tray_popup"));
    const bool glass = backdrop == PopupBackdrop::Glass;
    // Chosen before the native window exists: it decides the window's visual.
    if (backdrop == PopupBackdrop::Shadowed) setAttribute(Qt::WA_TranslucentBackground);

    const int width = s(POPUP_WIDTH);
    const int height = s(POPUP_HEIGHT);
    const ScreenPoint corner = popup_position(placement.pointer, width, height, placement.screen);
    const int margin = glass ? 0 : s(POPUP_SHADOW_MARGIN);
    const QRect window_rect =
        QRect(corner.x, corner.y, width, height).adjusted(-margin, -margin, margin, margin);
    setFixedSize(window_rect.size());
    move(window_rect.topLeft());
    if (backdrop == PopupBackdrop::ShadowedOnScreenCopy) {
        // Taken before the panel shows, so the copy holds only what lies
        // behind it; the panel is a snapshot that closes with the focus, so
        // the copy stays true while it is open.
        if (QScreen* screen = screen_holding(window_rect)) {
            const QPoint at = window_rect.topLeft() - screen->geometry().topLeft();
            screen_copy_ =
                screen->grabWindow(0, at.x(), at.y(), window_rect.width(), window_rect.height());
        }
    }

    auto* panel = new PopupPanel(this, glass);
    panel_ = panel;
    panel->setGeometry(margin, margin, width, height);
    if (!glass) {
        auto* shadow = new QGraphicsDropShadowEffect(panel);
        shadow->setBlurRadius(s(SHADOW_BLUR));
        shadow->setOffset(0, s(SHADOW_DROP));
        shadow->setColor(SHADOW);
        panel->setGraphicsEffect(shadow);
    }

    auto* column = new QVBoxLayout(panel);
    const int border = panel->border();
    column->setContentsMargins(border, 0, border, border);
    column->setSpacing(0);
    column->addSpacing(s(10));
    column->addWidget(make_label(panel, QStringLiteral("title"), POPUP_TITLE, FontConfig::SIZE_S,
                                 FontWeight::Bold, TITLE_TEXT));
    column->addSpacing(s(20));
    column->addWidget(make_label(panel, QStringLiteral("percent"), texts.percent,
                                 FontConfig::SIZE_TITLE, FontWeight::Bold, PERCENT_TEXT));
    column->addSpacing(s(5));

    auto* block = new QVBoxLayout();
    block->setContentsMargins(s(10), s(5), s(10), s(5));
    block->setSpacing(0);
    block->addWidget(make_label(panel, QStringLiteral("state"), texts.state_word,
                                FontConfig::SIZE_S, FontWeight::Normal, DETAIL_TEXT));
    block->addSpacing(s(2));
    if (!texts.power.empty()) {
        block->addWidget(make_label(panel, QStringLiteral("power"), texts.power, FontConfig::SIZE_S,
                                    FontWeight::Normal, DETAIL_TEXT));
        block->addSpacing(s(5));
    }
    QLabel* forecast = make_label(panel, QStringLiteral("forecast"), texts.forecast,
                                  FontConfig::SIZE_S, FontWeight::Normal, DETAIL_TEXT);
    forecast->setWordWrap(true);
    // The block's margins leave less than the wrap width; the text wraps at
    // whichever is narrower rather than being cut at the panel's edges.
    forecast->setMaximumWidth(s(POPUP_WRAP_WIDTH));
    block->addWidget(forecast);
    column->addLayout(block);
    column->addStretch(1);
    column->addWidget(new ExitStrip(panel, [this] { exit_app(); }));

    if (glass) {
        fill_background(this, BACKGROUND);
        // The native window must exist before the effects can reach it.
        platform::apply_glass_effect(static_cast<std::uintptr_t>(winId()));
        // Everything left white is see-through: only the texts and the
        // hovered exit strip show over the blurred backdrop.
        apply_colour_key(this, BACKGROUND);
    }
    show();
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

QRect CustomTrayPopup::panel_geometry() const {
    return {mapToGlobal(panel_->pos()), panel_->size()};
}

void CustomTrayPopup::paintEvent(QPaintEvent*) {
    if (screen_copy_.isNull()) return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, screen_copy_);
}

void CustomTrayPopup::exit_app() {
    if (exiting_) return;
    exiting_ = true;
    const ExitCallback on_exit = on_exit_;
    close();
    if (on_exit) on_exit();
}

void CustomTrayPopup::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) close();
}

TrayPopupHost::TrayPopupHost(QWidget* root, CustomTrayPopup::ExitCallback on_exit)
    : root_(root), on_exit_(std::move(on_exit)) {}

TrayPopupHost::~TrayPopupHost() {
    close_current();
}

CustomTrayPopup* TrayPopupHost::on_tray_right_click(const LatestStatus& latest,
                                                    std::string_view forecast_line,
                                                    std::string_view status_line,
                                                    CalendarDate today) {
    return open(tray_popup_texts(latest, forecast_line, status_line, today),
                placement_at_pointer());
}

CustomTrayPopup* TrayPopupHost::open(const PopupTexts& texts, const PopupPlacement& placement) {
    return open(texts, placement, popup_backdrop_of_this_desktop(root_));
}

CustomTrayPopup* TrayPopupHost::open(const PopupTexts& texts, const PopupPlacement& placement,
                                     PopupBackdrop backdrop) {
    close_current();
    current_popup_ = new CustomTrayPopup(root_, texts, placement, on_exit_, backdrop);
    return current_popup_;
}

void TrayPopupHost::close_current() {
    // Usually the click on the icon has taken the focus already and the panel
    // has closed itself; the pointer is then null.
    if (!current_popup_) return;
    CustomTrayPopup* popup = current_popup_;
    current_popup_ = nullptr;
    popup->close();
}

} // namespace cellora
