#include "ui/info_page.h"

#include <QGridLayout>
#include <QPainter>

#include "analysis/live_status.h"
#include "widgets/rounded_shape.h"
#include "widgets/ui_scale.h"

namespace cellora {

namespace {

QString shown_text(const std::string& value) {
    const std::string_view shown = card_display_text(value);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

// Text anchored at its left-middle point, like the canvas items it replaces.
void draw_left_middle(QPainter& painter, int x, int y, const QString& text) {
    const QFontMetrics metrics(painter.font());
    const QRect box(x, y - metrics.height() / 2, metrics.horizontalAdvance(text) + 1,
                    metrics.height());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
}

} // namespace

InfoCard::InfoCard(const QString& title, const Observable<std::string>& value, QWidget* parent)
    : QWidget(parent), title_(title), shown_(shown_text(value.get())) {
    setFocusPolicy(Qt::NoFocus);
    // The cell gives the card its width; its height is the card's own.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(s(INFO_CARD_HEIGHT));
    subscription_ = value.subscribe([this](const std::string& text) {
        shown_ = shown_text(text);
        update();
    });
}

QSize InfoCard::sizeHint() const {
    return QSize(s(INFO_CARD_WIDTH), s(INFO_CARD_HEIGHT));
}

void InfoCard::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The face keeps the size the card was designed at, whatever its cell.
    draw_rounded_rect(painter, s(2), s(2), s(INFO_CARD_WIDTH) - s(2), s(INFO_CARD_HEIGHT) - s(2),
                      s(INFO_CARD_RADIUS), QColor(QString::fromLatin1(INFO_CARD_FACE)));
    painter.setFont(FontConfig::font(FontConfig::SIZE_S, FontWeight::Bold));
    painter.setPen(QColor(QString::fromLatin1(INFO_CARD_TITLE_COLOR)));
    draw_left_middle(painter, s(20), s(26), title_);
    painter.setFont(FontConfig::font(FontConfig::SIZE_M));
    painter.setPen(QColor(QString::fromLatin1(INFO_CARD_VALUE_COLOR)));
    draw_left_middle(painter, s(20), s(56), shown_);
}

InfoPage::InfoPage(const InfoCardValues& values, QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // Each card keeps s(12) on every side, so neighbours are s(24) apart.
    grid->setSpacing(0);
    const int pad = s(INFO_CARD_PADDING);
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        const int row = static_cast<int>(i / 2);
        const int column = static_cast<int>(i % 2);
        auto* cell = new QWidget(this);
        auto* cell_layout = new QGridLayout(cell);
        cell_layout->setContentsMargins(pad, pad, pad, pad);
        cards_[i] = new InfoCard(QString::fromUtf8(INFO_CARD_TITLES[i]), values[i], cell);
        cell_layout->addWidget(cards_[i], 0, 0);
        grid->addWidget(cell, row, column);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The rows keep their cards' height; what is left stays below them.
    grid->setRowStretch(3, 1);
}

} // namespace cellora
