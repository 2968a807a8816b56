#include "ui/icon_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <utility>

#include "widgets/lanczos.h"
#include "widgets/rounded_shape.h"
#include "widgets/ui_scale.h"

namespace cellora {

namespace {

// The glyph is drawn large and scaled down, so that its 2-pixel strokes keep
// soft, even edges at the button's real size.
constexpr int SUPERSAMPLE = 4;

QColor color(const char* name) {
    return QColor(QString::fromLatin1(name));
}

} // namespace

QImage draw_glyph_large(IconType type, bool is_active) {
    const int size = s(ICON_BUTTON_SIZE);
    const int big = SUPERSAMPLE * size;
    QImage image(big, big, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = SUPERSAMPLE * s(10);
    const double box = big - 2 * inset;
    const double stroke = std::max(1, SUPERSAMPLE * s(2.2));
    const QColor glyph = color(is_active ? ICON_ACTIVE_GLYPH : ICON_INACTIVE_GLYPH);
    const auto at = [&](double fx, double fy) {
        return QPointF(inset + fx * box, inset + fy * box);
    };
    const auto dot = [&](QPointF centre) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(glyph);
        painter.drawEllipse(centre, stroke / 2, stroke / 2);
    };
    painter.setPen(QPen(glyph, stroke, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);

    if (type == IconType::Chart) {
        const std::array<QPointF, 4> points{at(0, 1), at(0.3, 0.4), at(0.6, 0.8), at(1, 0)};
        painter.drawPolyline(points.data(), static_cast<int>(points.size()));
        dot(points.front());
        dot(points.back());
    } else {
        for (const double fy : {0.2, 0.5, 0.8}) {
            painter.setPen(QPen(glyph, stroke, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(at(0, fy), at(1, fy));
            dot(at(0, fy));
            dot(at(1, fy));
        }
    }
    return image;
}

QImage render_icon(IconType type, bool is_active) {
    const int size = s(ICON_BUTTON_SIZE);
    QImage shown(size, size, QImage::Format_RGB32);
    shown.fill(color(ICON_PAGE_BACKGROUND));
    QPainter painter(&shown);
    // The square is smoothed by its coverage at its real size: scaled down
    // with Lanczos, its hard edges ring, and the pixels just inside each
    // corner come out lighter than the square, the page showing through.
    draw_rounded_rect(painter, 0, 0, size, size, s(6),
                      color(is_active ? ICON_ACTIVE_BACKGROUND : ICON_INACTIVE_BACKGROUND));
    painter.drawImage(0, 0, lanczos_resized(draw_glyph_large(type, is_active), QSize(size, size)));
    return shown;
}

IconButton::IconButton(QWidget* parent, IconType type, bool is_active,
                       std::function<void()> command)
    : QLabel(parent), type_(type), active_(is_active), command_(std::move(command)) {
    setPixmap(QPixmap::fromImage(render_icon(type, is_active)));
    setFixedSize(s(ICON_BUTTON_SIZE), s(ICON_BUTTON_SIZE));
    setFrameShape(QFrame::NoFrame);
    setContentsMargins(0, 0, 0, 0);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void IconButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    event->accept();
    // A copy: the command may replace this button.
    const auto command = command_;
    if (command) command();
}

IconButton* create_icon_btn(QWidget* parent, IconType icon_type, bool is_active,
                            std::function<void()> command) {
    return new IconButton(parent, icon_type, is_active, std::move(command));
}

} // namespace cellora
