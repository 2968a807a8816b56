/*
 * Builds the "关于" card as a frameless, always-on-top window that deletes itself when closed: a
 * grey border one pixel wide around a header strip with a title and a painted close button, over a
 * white column with an optional logo, the name, the version, a separator and the credit. The
 * placement rule lives in about_window_rect, a pure function; place() only feeds it the parent's
 * global client rectangle and the primary screen. about_close_cross gives the cross geometry, and
 * both the button's size and its painting read it, so they agree at any scale factor. The
 * constructor sizes the window before building its layouts, then shows it.
 */
#include "ui/about_window.h"

#include "widgets/fill_background.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

#include <exception>
#include <system_error>

#include "core/version.h"
#include "platform/native_window.h"
#include "platform/window_effects.h"
#include "widgets/lanczos.h"
#include "widgets/ui_scale.h"

namespace cellora {

namespace {

// Makes a centred label with its own font and WindowText colour. The minimum width comes from the
// glyphs' bounding rectangle plus two pixels, not from the advance.
QLabel* text_label(QWidget* parent, const QString& text, int points, FontWeight weight,
                   const QColor& colour) {
    auto* label = new QLabel(text, parent);
    label->setFont(FontConfig::font(points, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    // A label is laid out as wide as its text's advance; a bold face's last
    // glyph reaches a pixel beyond it and was cut ("关于" at 96 and 120 dpi).
    label->setMinimumWidth(label->fontMetrics().boundingRect(text).width() + 2);
    return label;
}

// Returns a null image when the path is empty, is not a regular file or does not decode. The
// error_code overload keeps is_regular_file from throwing. A loaded icon is resampled with Lanczos
// to an s(ABOUT_LOGO_SIZE) square.
QImage load_logo(const std::filesystem::path& icon_path) {
    std::error_code ec;
    if (icon_path.empty() || !std::filesystem::is_regular_file(icon_path, ec)) return {};
    const QImage icon(QString::fromStdString(path_to_utf8(icon_path)));
    if (icon.isNull()) return {};
    return lanczos_resized(icon, QSize(s(ABOUT_LOGO_SIZE), s(ABOUT_LOGO_SIZE)));
}

} // namespace

QString about_version_text() {
    return QStringLiteral("v") + QString::fromLatin1(CELLORA_VERSION);
}

// Halves the spare room on each axis. For example, a parent client at (100, 50) sized 800 by 600
// and a 310 by 240 window give x = 100 + 490 / 2 = 345 and y = 50 + 360 / 2 = 230. Without a
// parent, only the screen's width and height are read: a 1920 by 1080 screen gives 960 - 155 = 805
// and 540 - 120 = 420.
PixelRect about_window_rect(const std::optional<PixelRect>& parent_client, const PixelRect& screen,
                            double factor) {
    const int w = scale_size(ABOUT_WIDTH, factor);
    const int h = scale_size(ABOUT_HEIGHT, factor);
    if (parent_client) {
        return {parent_client->x + (parent_client->width - w) / 2,
                parent_client->y + (parent_client->height - h) / 2, w, h};
    }
    return {screen.width / 2 - w / 2, screen.height / 2 - h / 2, w, h};
}

// The button is a square as tall as the header. The cross's centre is its middle, which falls on a
// half pixel when the side is odd. The arm and stroke width are the design values 5 and 1.5,
// scaled.
CloseCross about_close_cross(double factor) {
    const int side = scale_size(ABOUT_HEADER_HEIGHT, factor);
    return {side, side / 2.0, side / 2.0, scale_size(5, factor), scale_size(1.5, factor)};
}

// Fixed at the cross's side, so the button fills the header's height. NoFocus keeps a click from
// taking the focus away from other widgets.
AboutCloseButton::AboutCloseButton(QWidget* parent) : QWidget(parent) {
    const int side = about_close_cross(ui_scale_factor()).side;
    setFixedSize(side, side);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

// The header colour is painted first, so at rest the button blends into the strip. The red hover
// fill goes over it, and the cross turns white on it.
void AboutCloseButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(ABOUT_HEADER_BACKGROUND));
    if (hovered_) painter.fillRect(rect(), QColor(ABOUT_CLOSE_HOVER));
    const CloseCross cross = about_close_cross(ui_scale_factor());
    // Two smooth strokes of the given width, filled by how much of each
    // pixel they cover. A pen one pixel wide is drawn as a hairline instead,
    // which turns the diagonals into staircases of whole pixels.
    const double r = cross.arm;
    QPainterPath lines;
    lines.moveTo(cross.cx - r, cross.cy - r);
    lines.lineTo(cross.cx + r, cross.cy + r);
    lines.moveTo(cross.cx + r, cross.cy - r);
    lines.lineTo(cross.cx - r, cross.cy + r);
    QPainterPathStroker stroker;
    stroker.setWidth(cross.line_width);
    // Flat caps end each stroke exactly at the arm's ends, so the cross spans 2 × arm along each
    // diagonal.
    stroker.setCapStyle(Qt::FlatCap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(stroker.createStroke(lines),
                     hovered_ ? QColor(Qt::white) : QColor(ABOUT_CLOSE_CROSS));
}

// Repaints on every change, so hover feedback follows enter and leave at once.
void AboutCloseButton::set_hovered(bool hovered) {
    hovered_ = hovered;
    update();
}

void AboutCloseButton::enterEvent(QEnterEvent*) {
    set_hovered(true);
}

void AboutCloseButton::leaveEvent(QEvent*) {
    set_hovered(false);
}

void AboutCloseButton::mousePressEvent(QMouseEvent* event) {
    // Only a left click closes. Because WA_DeleteOnClose is set, closing also deletes the window
    // and this button with it.
    if (event->button() == Qt::LeftButton) window()->close();
}

AboutWindow::AboutWindow(QWidget* parent, const std::filesystem::path& icon_path)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // Each card deletes itself once closed, so the caller need not keep or free it.
    setAttribute(Qt::WA_DeleteOnClose);
    fill_background(this, Qt::white);
    // Needs winId(), which creates the native window, so it runs before anything is shown.
    request_rounded_corners();
    // Fixes position and size before the layouts exist, so they fill a box that cannot grow.
    place();

    auto* window_layout = new QVBoxLayout(this);
    window_layout->setContentsMargins(0, 0, 0, 0);
    // The border is this widget's own background, showing through the margin of the layout below.
    outer_border_ = new QWidget(this);
    fill_background(outer_border_, QColor(ABOUT_BORDER));
    window_layout->addWidget(outer_border_);

    // One unscaled pixel of the border shows around the container.
    auto* border_layout = new QVBoxLayout(outer_border_);
    border_layout->setContentsMargins(1, 1, 1, 1);
    container_ = new QWidget(outer_border_);
    fill_background(container_, Qt::white);
    border_layout->addWidget(container_);

    auto* column = new QVBoxLayout(container_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new QWidget(container_);
    // The same design height the close button's side is scaled from, so the button fills the
    // strip.
    header_->setFixedHeight(s(ABOUT_HEADER_HEIGHT));
    fill_background(header_, QColor(ABOUT_HEADER_BACKGROUND));
    auto* header_row = new QHBoxLayout(header_);
    header_row->setContentsMargins(0, 0, 0, 0);
    header_row->setSpacing(0);
    header_row->addSpacing(s(12));
    header_row->addWidget(text_label(header_, QStringLiteral("关于"), FontConfig::SIZE_S,
                                     FontWeight::Bold, QColor("#555555")));
    header_row->addSpacing(s(12));
    // Pushes the close button to the right edge, whatever width the title takes.
    header_row->addStretch(1);
    close_btn_ = new AboutCloseButton(header_);
    header_row->addWidget(close_btn_);
    column->addWidget(header_);

    content_ = new QWidget(container_);
    fill_background(content_, Qt::white);
    auto* stack = new QVBoxLayout(content_);
    stack->setContentsMargins(s(20), s(10), s(20), s(10));
    stack->setSpacing(0);
    // Stretch 1 gives the content all the height left under the fixed header.
    column->addWidget(content_, 1);

    // The image is kept as a member. The logo and its two s(10) spacings are added only when
    // loading succeeded.
    logo_img_ = load_logo(icon_path);
    if (!logo_img_.isNull()) {
        logo_ = new QLabel(content_);
        logo_->setPixmap(QPixmap::fromImage(logo_img_));
        logo_->setAlignment(Qt::AlignCenter);
        stack->addSpacing(s(10));
        stack->addWidget(logo_);
        stack->addSpacing(s(10));
    }
    name_ = text_label(content_, QStringLiteral("Cellora"), FontConfig::SIZE_XL, FontWeight::Bold,
                       QColor("#333333"));
    stack->addWidget(name_);
    version_ = text_label(content_, about_version_text(), FontConfig::SIZE_N, FontWeight::Normal,
                          QColor("#888888"));
    stack->addWidget(version_);
    stack->addSpacing(s(10));

    // Indented s(30) inside the content margins. Its height is one unscaled pixel at any scale
    // factor.
    auto* separator_row = new QHBoxLayout;
    separator_row->setContentsMargins(s(30), 0, s(30), 0);
    auto* separator = new QWidget(content_);
    separator->setFixedHeight(1);
    fill_background(separator, QColor("#f0f0f0"));
    separator_row->addWidget(separator);
    stack->addLayout(separator_row);
    stack->addSpacing(s(10));

    // The credit keeps to the bottom, whatever room the rows above leave.
    stack->addStretch(1);
    stack->addWidget(text_label(content_, QString::fromLatin1(ABOUT_CREDIT), FontConfig::SIZE_S,
                                FontWeight::Normal, QColor("#aaaaaa")));
    stack->addSpacing(s(5));

    show();
}

void AboutWindow::request_rounded_corners() {
    try {
        // The frame handle may be absent, and then the corners stay square. Any std::exception
        // from the platform calls is swallowed here.
        const auto frame = platform::frame_window_handle(static_cast<std::uintptr_t>(winId()));
        if (frame) platform::apply_rounded_corners(*frame);
    } catch (const std::exception&) {
        // Square corners then.
    }
}

// The parent's origin is mapped to global coordinates, because the window is top-level and its
// geometry is in screen pixels.
void AboutWindow::place() {
    std::optional<PixelRect> client;
    if (const QWidget* owner = parentWidget()) {
        const QPoint at = owner->mapToGlobal(QPoint(0, 0));
        client = PixelRect{at.x(), at.y(), owner->width(), owner->height()};
    }
    PixelRect screen;
    // With no primary screen, `screen` keeps PixelRect's default value.
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        const QRect area = primary->geometry();
        screen = {area.x(), area.y(), area.width(), area.height()};
    }
    const PixelRect box = about_window_rect(client, screen, ui_scale_factor());
    setGeometry(box.x, box.y, box.width, box.height);
    // The fixed size stops the user or the layouts from resizing the card.
    setFixedSize(box.width, box.height);
}

} // namespace cellora
