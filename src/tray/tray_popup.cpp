#include "tray/tray_popup.h"

#include "platform/window_effects.h"
#include "widgets/colour_key.h"
#include "widgets/ui_scale.h"

#include <QCursor>
#include <QEnterEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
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

// The strip and its label are one widget, so moving between them can never
// drop the highlight.
class ExitStrip : public QWidget {
public:
    ExitStrip(QWidget* parent, std::function<void()> on_click)
        : QWidget(parent), on_click_(std::move(on_click)) {
        setObjectName(QStringLiteral("exit"));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(s(POPUP_EXIT_STRIP_HEIGHT));
        setAttribute(Qt::WA_Hover);
    }

    bool highlighted() const { return hovered_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), hovered_ ? EXIT_HOVER : EXIT_FACE);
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

    std::function<void()> on_click_;
    bool hovered_ = false;
};

} // namespace

PopupPlacement placement_at_pointer() {
    const QPoint pointer = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect();
    return {{pointer.x(), pointer.y()}, {area.x(), area.y(), area.width(), area.height()}};
}

CustomTrayPopup::CustomTrayPopup(QWidget* root, const PopupTexts& texts,
                                 const PopupPlacement& placement, ExitCallback on_exit)
    : QWidget(root, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      on_exit_(std::move(on_exit)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("tray_popup"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, BACKGROUND);
    setPalette(palette);
    setAutoFillBackground(true);

    const int width = s(POPUP_WIDTH);
    const int height = s(POPUP_HEIGHT);
    const ScreenPoint corner = popup_position(placement.pointer, width, height, placement.screen);
    setFixedSize(width, height);
    move(corner.x, corner.y);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(s(10));
    column->addWidget(make_label(this, QStringLiteral("title"), POPUP_TITLE, FontConfig::SIZE_S,
                                 FontWeight::Bold, TITLE_TEXT));
    column->addSpacing(s(20));
    column->addWidget(make_label(this, QStringLiteral("percent"), texts.percent,
                                 FontConfig::SIZE_TITLE, FontWeight::Bold, PERCENT_TEXT));
    column->addSpacing(s(5));

    auto* block = new QVBoxLayout();
    block->setContentsMargins(s(10), s(5), s(10), s(5));
    block->setSpacing(0);
    block->addWidget(make_label(this, QStringLiteral("state"), texts.state_word, FontConfig::SIZE_S,
                                FontWeight::Normal, DETAIL_TEXT));
    block->addSpacing(s(2));
    if (!texts.power.empty()) {
        block->addWidget(make_label(this, QStringLiteral("power"), texts.power, FontConfig::SIZE_S,
                                    FontWeight::Normal, DETAIL_TEXT));
        block->addSpacing(s(5));
    }
    QLabel* forecast = make_label(this, QStringLiteral("forecast"), texts.forecast,
                                  FontConfig::SIZE_S, FontWeight::Normal, DETAIL_TEXT);
    forecast->setWordWrap(true);
    // The block's margins leave less than the wrap width; the text wraps at
    // whichever is narrower rather than being cut at the panel's edges.
    forecast->setMaximumWidth(s(POPUP_WRAP_WIDTH));
    block->addWidget(forecast);
    column->addLayout(block);
    column->addStretch(1);
    column->addWidget(new ExitStrip(this, [this] { exit_app(); }));

    // The native window must exist before the effects can reach it.
    platform::apply_glass_effect(static_cast<std::uintptr_t>(winId()));
    // Everything left white is see-through: only the texts and the hovered
    // exit strip show over the blurred backdrop.
    apply_colour_key(this, BACKGROUND);
    show();
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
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
    close_current();
    current_popup_ = new CustomTrayPopup(root_, texts, placement, on_exit_);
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
