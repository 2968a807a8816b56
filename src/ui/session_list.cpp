/*
 * Shows a scrolling column of session cards drawn on a child canvas, with a custom scrollbar
 * beside it. SessionList keeps the data, the scroll offset in pixels and the content height. The
 * canvas passes its paint, resize and wheel events back to the list, and the scrollbar calls
 * yview_moveto. Every card takes card_pitch pixels, so the offset alone decides which cards are
 * painted. Each card's texts are built on first paint and cached until the next rebuild, and an
 * empty list paints one centred line of text instead.
 */
#include "ui/session_list.h"

#include "core/palette.h"

#include "widgets/fill_background.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "widgets/modern_scrollbar.h"
#include "widgets/rounded_shape.h"
#include "widgets/scrollable_canvas.h"
#include "widgets/ui_scale.h"

namespace cellora {

namespace {

const QColor PAGE_BACKGROUND(palette::PAGE);
const QColor CARD_FILL(Qt::white);
const QColor CARD_OUTLINE(0xe6, 0xe9, 0xf0);
const QColor FAINT_TEXT(0x99, 0x99, 0x99);
const QColor TIME_TEXT(0x66, 0x66, 0x66);

// Passing the byte count keeps any embedded zero bytes in the converted text.
QString qstring(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Two lines of text stacked as one column of a card.
struct Column {
    QString top;
    QFont top_font;
    QColor top_color;
    QString bottom;
    QFont bottom_font;
    QColor bottom_color;

    int top_width() const { return QFontMetrics(top_font).horizontalAdvance(top); }
    int bottom_width() const { return QFontMetrics(bottom_font).horizontalAdvance(bottom); }
    // A column is as wide as its wider line and as tall as both lines' font heights together.
    int width() const { return std::max(top_width(), bottom_width()); }
    int top_height() const { return QFontMetrics(top_font).height(); }
    int height() const { return top_height() + QFontMetrics(bottom_font).height(); }
};

// Paints a column in `box`, vertically centred in it, each line aligned as
// `align` says.
void paint_column(QPainter& painter, const Column& column, const QRect& box, Qt::Alignment align) {
    // The two lines are centred as a block: a 60-pixel box and a 40-pixel column start 10 pixels
    // down. A column taller than the box gets a negative margin and overflows both edges evenly.
    const int top = box.top() + (box.height() - column.height()) / 2;
    const QRect top_line(box.left(), top, box.width(), column.top_height());
    // The bottom line starts just below the top line, because QRect::bottom is the last row inside
    // the rectangle.
    const QRect bottom_line(box.left(), top_line.bottom() + 1, box.width(),
                            column.height() - column.top_height());
    painter.setFont(column.top_font);
    painter.setPen(column.top_color);
    painter.drawText(top_line, align | Qt::AlignVCenter, column.top);
    painter.setFont(column.bottom_font);
    painter.setPen(column.bottom_color);
    painter.drawText(bottom_line, align | Qt::AlignVCenter, column.bottom);
}

} // namespace

int card_pitch() {
    // One card plus its vertical margin above and below.
    return s(CARD_HEIGHT) + 2 * s(CARD_MARGIN_Y);
}

CardRange visible_cards(int offset, int view_height, std::size_t count) {
    const int pitch = card_pitch();
    // An empty list, a zero-height view or a non-positive pitch gives a default-constructed range.
    if (count == 0 || view_height <= 0 || pitch <= 0) return {};
    // Negative offsets count as zero. With pitch 100, offset 250 and height 300, first is 250/100
    // = 2 and the end rounds 550 up to 6, so cards 2 to 5 are drawn, 2 and 5 only in part.
    const auto first = static_cast<std::size_t>(std::max(0, offset) / pitch);
    const auto end =
        static_cast<std::size_t>((std::max(0, offset + view_height) + pitch - 1) / pitch);
    // Both ends are clamped to count, so a view past the last card gives a shortened or empty
    // range.
    return {std::min(first, count), std::min(end, count)};
}

SessionList::SessionList(QWidget* parent) : QWidget(parent) {
    fill_background(this, PAGE_BACKGROUND);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The canvas holds the list so it can call back for painting and scrolling. It must exist
    // before update_scroll_region reads its height.
    canvas_ = new SessionCanvas(*this);
    row->addWidget(canvas_, 1);

    // The scrollbar reports a fraction of the content, which yview_moveto turns into an offset.
    scrollbar_ = new ModernScrollbar(this, {[this](double f) { yview_moveto(f); }});
    auto* bar_column = new QVBoxLayout;
    bar_column->setContentsMargins(0, s(2), 0, s(2));
    bar_column->addWidget(scrollbar_);
    row->addLayout(bar_column);
    // This first run, with no data yet, sets the empty list's content height and the scrollbar's
    // fractions.
    update_scroll_region();
}

void SessionList::rebuild(SessionListData data) {
    data_ = std::move(data);
    // Cached texts are keyed by index, so they are dropped along with the old data.
    texts_.clear();
    ++rebuild_count_;
    // A new session count changes the content height, and the old offset is clamped to it.
    update_scroll_region();
    canvas_->update();
}

void SessionList::yview_moveto(double fraction) {
    // The canvas height is the view height in every scroll computation.
    apply_offset(offset_for_fraction(fraction, canvas_->height(), content_height_));
}

void SessionList::yview_scroll(int units) {
    const int view_height = canvas_->height();
    // A wheel step moves by units times a step sized from the view height, and the result is
    // clamped into the content.
    apply_offset(clamp_offset(offset_ + units * scroll_unit_pixels(view_height), view_height,
                              content_height_));
}

void SessionList::update_scroll_region() {
    // An empty list still has the height of its one text line, which keeps scrolling and painting
    // consistent.
    content_height_ = data_.sessions.empty()
                          ? empty_content_height()
                          : static_cast<int>(data_.sessions.size()) * card_pitch();
    apply_offset(clamp_offset(offset_, canvas_->height(), content_height_));
}

void SessionList::apply_offset(int offset) {
    // The canvas repaints only when the offset changes. The scrollbar is always refreshed, because
    // the view or content height may have changed even when the offset did not.
    if (offset != offset_) {
        offset_ = offset;
        canvas_->update();
    }
    const ViewFractions fractions = view_fractions(offset_, canvas_->height(), content_height_);
    scrollbar_->set(fractions.first, fractions.last);
}

int SessionList::empty_content_height() const {
    return s(30) + QFontMetrics(FontConfig::font(FontConfig::SIZE_N)).height() + s(30);
}

const SessionList::CardTexts& SessionList::texts_of(std::size_t index) {
    // Texts are built from a session once per index and kept in texts_ until rebuild clears the
    // cache.
    auto found = texts_.find(index);
    if (found != texts_.end()) return found->second;
    const SessionCardTexts texts =
        session_card_texts(data_.sessions[index], data_.full_capacity_mwh, data_.today);
    CardTexts shown{qstring(texts.percent_text),  qstring(texts.state_word),
                    QColor(qstring(texts.color)), qstring(texts.rate_text),
                    qstring(texts.rate_label),    qstring(texts.time_range),
                    qstring(texts.duration_text)};
    return texts_.emplace(index, std::move(shown)).first->second;
}

void SessionList::paint(QPainter& painter, const QRect& exposed) {
    // Only the exposed area is cleared, and only cards that touch it are drawn.
    painter.fillRect(exposed, PAGE_BACKGROUND);
    if (data_.sessions.empty()) {
        // last_painted_ records which cards the last paint drew, and it is empty for the empty
        // list.
        last_painted_ = {};
        paint_empty(painter);
        return;
    }
    const CardRange range =
        visible_cards(offset_ + exposed.top(), exposed.height(), data_.sessions.size());
    last_painted_ = range;
    const int pitch = card_pitch();
    const int x = s(CARD_MARGIN_X);
    // Cards span the canvas minus the side margin on both sides.
    const int width = canvas_->width() - 2 * s(CARD_MARGIN_X);
    for (std::size_t i = range.first; i < range.last; ++i) {
        // Card i starts i pitches down plus the top margin, shifted up by the offset. With offset
        // 250 and pitch 100, card 2 starts 50 pixels above the canvas top plus its margin.
        const int y = static_cast<int>(i) * pitch + s(CARD_MARGIN_Y) - offset_;
        paint_card(painter, QRect(x, y, width, s(CARD_HEIGHT)), texts_of(i));
    }
}

void SessionList::paint_card(QPainter& painter, const QRect& card, const CardTexts& texts) const {
    // The corners name the card's first and last pixel rows and columns,
    // which the 1-pixel outline covers exactly.
    draw_rounded_rect(painter, card.left(), card.top(), card.right(), card.bottom(), s(CARD_RADIUS),
                      CARD_FILL, CARD_OUTLINE);
    // The text area is the card minus 30 design pixels across and 20 down, centred, leaving about
    // half of each on either side.
    const int content_width = card.width() - s(30);
    const int content_height = card.height() - s(20);
    const QRect content(card.left() + (card.width() - content_width) / 2,
                        card.top() + (card.height() - content_height) / 2, content_width,
                        content_height);
    painter.fillRect(content, CARD_FILL);

    const Column left{texts.percent,
                      FontConfig::font(FontConfig::SIZE_XXL, FontWeight::Bold),
                      texts.color,
                      texts.state_word,
                      FontConfig::font(FontConfig::SIZE_N),
                      FAINT_TEXT};
    const Column right{texts.time_range, FontConfig::font(FontConfig::SIZE_M), TIME_TEXT,
                       texts.duration,   FontConfig::font(FontConfig::SIZE_M), FAINT_TEXT};
    const Column middle{texts.rate,
                        FontConfig::font(FontConfig::SIZE_XL, FontWeight::Bold),
                        texts.color,
                        texts.rate_label,
                        FontConfig::font(FontConfig::SIZE_S),
                        FAINT_TEXT};

    // The side columns take what their texts need, the middle the rest.
    const int left_width = left.width();
    const int right_width = right.width();
    // The left column is pinned to the content's left edge, and the right column ends on the
    // content's last pixel column.
    const QRect left_box(content.left(), content.top(), left_width, content.height());
    const QRect right_box(content.right() + 1 - right_width, content.top(), right_width,
                          content.height());
    // The middle starts 10 design pixels after the left column and stops 10 before the right one.
    // When the side columns take all the room, its width clamps to 0.
    const int middle_left = left_box.right() + 1 + s(10);
    const QRect middle_box(middle_left, content.top(),
                           std::max(0, right_box.left() - s(10) - middle_left), content.height());

    painter.save();
    // All text is clipped to the content area. The middle is further clipped to its own box so a
    // long rate cannot run over the side columns.
    painter.setClipRect(content);
    paint_column(painter, left, left_box, Qt::AlignLeft);
    paint_column(painter, right, right_box, Qt::AlignRight);
    painter.setClipRect(middle_box, Qt::IntersectClip);
    paint_column(painter, middle, middle_box, Qt::AlignHCenter);
    painter.restore();
}

void SessionList::paint_empty(QPainter& painter) const {
    const QFont font = FontConfig::font(FontConfig::SIZE_N);
    painter.setFont(font);
    painter.setPen(FAINT_TEXT);
    // The line moves with the scroll offset, as the cards do.
    const QRect line(0, s(30) - offset_, canvas_->width(), QFontMetrics(font).height());
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, QString::fromUtf8(EMPTY_LIST_TEXT));
}

SessionCanvas::SessionCanvas(SessionList& list) : QWidget(&list), list_(list) {
    fill_background(this, PAGE_BACKGROUND);
    setFocusPolicy(Qt::NoFocus);
}

SessionCanvas::~SessionCanvas() {
    // The wheel handler's lambda captures this, so any handler registered for this canvas is
    // removed before the canvas goes.
    remove_wheel_handler_of(this);
}

void SessionCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the exposed rectangle is passed, so the list repaints just the damaged part.
    list_.paint(painter, event->rect());
}

void SessionCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new height changes the view, so the offset is clamped again and the scrollbar fractions
    // are refreshed.
    list_.update_scroll_region();
}

void SessionCanvas::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // The wheel scrolls the list only while the pointer is over the canvas. Leaving the canvas
    // removes the handler.
    install_wheel_handler(this, [this](int delta) { list_.yview_scroll(wheel_units(delta)); });
}

void SessionCanvas::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    remove_wheel_handler();
}

} // namespace cellora
