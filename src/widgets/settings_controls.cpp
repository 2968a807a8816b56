/*
 * Draws the settings page's controls by hand and binds them to Observable variables. Pure helpers
 * compute, for a given scale factor, a card's row band and height, the dropdown arrow, list window
 * and rows, and text baselines; the widgets call them with ui_scale_factor() or s() on each paint
 * or resize. A card watches its content frame's layout requests to shrink to its rows. A dropdown
 * field opens a top-level DropdownList of DropdownRow children on each left press; a row press
 * calls pick, which writes the variable and closes the list, and the list also closes once it
 * loses activation.
 */
#include "widgets/settings_controls.h"

#include "widgets/fill_background.h"

#include "widgets/rounded_shape.h"
#include "widgets/ui_scale.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <utility>

namespace cellora {

namespace {

// Builds a colour from a hex view by its length, so the view need not be null-terminated.
QColor qcolor(std::string_view hex) {
    return QColor(QLatin1String(hex.data(), static_cast<qsizetype>(hex.size())));
}

void draw_text(QPainter& painter, PixelPoint at, TextAnchor anchor, const QString& text) {
    const QFontMetrics metrics(painter.font());
    // Converts the anchor point to the baseline start that drawText expects, from the current
    // font's metrics.
    const PixelPoint base = text_baseline(at, anchor, metrics.horizontalAdvance(text),
                                          metrics.ascent(), metrics.descent());
    painter.drawText(QPoint(base.x, base.y), text);
}

// The shared look of toggle, action button and field: the control's
// background, then the rounded shape inset by s(1).
void draw_control_shape(QPainter& painter, const QWidget& widget, double radius, QColor fill,
                        QColor border) {
    // The control background fills the whole rect first, so whatever lies outside the rounded
    // shape matches the card.
    painter.fillRect(widget.rect(), qcolor(CONTROL_BACKGROUND));
    draw_rounded_rect(painter, s(1), s(1), widget.width() - s(1), widget.height() - s(1), radius,
                      fill, border);
}

// Controls are clicked, never tabbed to: the page has no keyboard use.
void make_pointer_only(QWidget* widget) {
    widget->setFocusPolicy(Qt::NoFocus);
}

// The parent stacks its children from the top, like the rows of a page.
QBoxLayout* stack_of(QWidget* parent) {
    // An existing box layout of any direction is reused; otherwise a zero-margin, top-aligned
    // vertical one is created.
    if (auto* box = qobject_cast<QBoxLayout*>(parent->layout())) return box;
    auto* stack = new QVBoxLayout(parent);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->setAlignment(Qt::AlignTop);
    return stack;
}

class DropdownRow : public QWidget {
public:
    DropdownRow(QWidget* parent, DropdownField* field, int index, QString text)
        : QWidget(parent), field_(field), index_(index), text_(std::move(text)) {
        make_pointer_only(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), qcolor(hovered_ ? LIST_ROW_HOVER : FIELD_FILL));
        painter.setFont(FontConfig::font(FontConfig::SIZE_S));
        painter.setPen(qcolor(FIELD_TEXT));
        draw_text(painter, {s(10), height() / 2}, TextAnchor::West, text_);
    }
    void enterEvent(QEnterEvent*) override { set_hovered(true); }
    void leaveEvent(QEvent*) override { set_hovered(false); }
    void mousePressEvent(QMouseEvent* event) override {
        // Only the left button picks; the QPointer leaves the row inert if the field is gone.
        if (event->button() != Qt::LeftButton) return;
        // The field closes the list, and with it this row.
        if (field_) field_->pick(index_);
    }

private:
    void set_hovered(bool hovered) {
        hovered_ = hovered;
        update();
    }

    QPointer<DropdownField> field_;
    int index_;
    QString text_;
    bool hovered_ = false;
};

} // namespace

std::optional<PixelRect> card_content_rect(int width, int height, double factor) {
    // Example at factor 1: a 400x200 card gives the band {20, 50, 360, 140}; a card 55 high leaves
    // -5 and gets none.
    const int top = scale_size(50, factor);
    const int band = height - top - scale_size(10, factor);
    if (band <= 0) return std::nullopt;
    const int band_width = width - scale_size(40, factor);
    return PixelRect{(width - band_width) / 2, top, band_width, band};
}

int settings_card_height(int design_height, int rows_height, double factor) {
    // Example: design 200, rows 60, factor 1.5 needs 75 + 60 + 15 = 150 against a scaled design of
    // 300, so the card is 150 high.
    const int needed = scale_size(50, factor) + rows_height + scale_size(10, factor);
    return std::min(scale_size(design_height, factor), needed);
}

ToggleLook toggle_look(bool on, const QString& on_text, const QString& off_text) {
    return on ? ToggleLook{TOGGLE_ON_COLOR, on_text} : ToggleLook{TOGGLE_OFF_COLOR, off_text};
}

std::string_view dropdown_border_color(bool hovered) {
    return hovered ? FIELD_BORDER_HOVER : FIELD_BORDER;
}

std::array<PixelPoint, 3> dropdown_arrow(int width, int height, double factor) {
    // Example at factor 1 for a 140x26 field: the triangle is (122,10), (128,10), (125,16), tip
    // down and centred on x 125.
    const int ax = width - scale_size(15, factor);
    const int ay = height / 2;
    const int size = scale_size(3, factor);
    return {PixelPoint{ax - size, ay - size}, PixelPoint{ax + size, ay - size},
            PixelPoint{ax, ay + size}};
}

PixelRect dropdown_list_rect(PixelPoint field_screen, int field_width, int field_height,
                             int options, double factor) {
    // Example at factor 1: a 140x26 field at (300,400) with 3 options gives a list at (300,428),
    // 140x86.
    return {field_screen.x, field_screen.y + field_height + scale_size(2, factor), field_width,
            options * scale_size(LIST_ROW_HEIGHT, factor) + scale_size(2, factor)};
}

PixelRect dropdown_row_rect(int index, int list_width, double factor) {
    const int row = scale_size(LIST_ROW_HEIGHT, factor);
    // Example: row 2 of a 140-wide list at factor 1 is {1, 57, 138, 28}.
    return {1, 1 + index * row, list_width - 2, row};
}

PixelPoint text_baseline(PixelPoint at, TextAnchor anchor, int text_width, int ascent,
                         int descent) {
    // Example: Centre at (70,13), width 40, ascent 12, descent 3 gives left 50, line top 13 - 7 =
    // 6, baseline 18.
    const int left = anchor == TextAnchor::Centre ? at.x - text_width / 2 : at.x;
    const int top = at.y - (ascent + descent) / 2;
    return {left, top + ascent};
}

SettingsCardCanvas::SettingsCardCanvas(QWidget* parent, QString title, int design_height)
    : QWidget(parent), title_(std::move(title)), design_height_(design_height),
      content_(new QWidget(this)) {
    make_pointer_only(this);
    // Starts at the designed height; fit_to_rows may lower it once the rows are laid out.
    setFixedHeight(s(design_height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fill_background(content_, CONTROL_BACKGROUND);
    auto* rows = new QVBoxLayout(content_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->setAlignment(Qt::AlignTop);
    // A row added, shown or hidden asks the content frame to lay out anew.
    content_->installEventFilter(this);
}

bool SettingsCardCanvas::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::LayoutRequest) fit_to_rows();
    return QWidget::eventFilter(watched, event);
}

void SettingsCardCanvas::fit_to_rows() {
    // The constructor gives content_ its layout, so the layout is present; the hint is the rows'
    // total height.
    const int rows = content_->layout()->sizeHint().height();
    setFixedHeight(settings_card_height(design_height_, rows, ui_scale_factor()));
}

void SettingsCardCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Page colour under the rounded card shows in its corners.
    painter.fillRect(rect(), qcolor(PAGE_BACKGROUND));
    draw_rounded_rect(painter, 0, 0, width(), height(), s(18), qcolor(CONTROL_BACKGROUND));
    painter.setFont(FontConfig::font(FontConfig::SIZE_S, FontWeight::Bold));
    painter.setPen(qcolor(CARD_TITLE_COLOR));
    draw_text(painter, {s(20), s(26)}, TextAnchor::West, title_);
}

void SettingsCardCanvas::resizeEvent(QResizeEvent*) {
    // With no band the content frame keeps its previous geometry.
    if (const auto band = card_content_rect(width(), height(), ui_scale_factor())) {
        content_->setGeometry(band->x, band->y, band->width, band->height);
    }
}

ToggleButton::ToggleButton(QWidget* parent, Observable<bool> var, QString on_text, QString off_text)
    : QWidget(parent), var_(std::move(var)), on_text_(std::move(on_text)),
      off_text_(std::move(off_text)) {
    make_pointer_only(this);
    setFixedSize(s(TOGGLE_WIDTH), s(CONTROL_HEIGHT));
    // Each write of the variable repaints, so the shown state follows writes from elsewhere too.
    redraw_ = var_.subscribe([this](const bool&) { update(); });
}

void ToggleButton::paintEvent(QPaintEvent*) {
    const ToggleLook look = toggle_look(var_.get(), on_text_, off_text_);
    const QColor colour = qcolor(look.color);
    QPainter painter(this);
    draw_control_shape(painter, *this, s(8), qcolor(CONTROL_BACKGROUND), colour);
    painter.setFont(FontConfig::font(FontConfig::SIZE_S));
    painter.setPen(colour);
    draw_text(painter, {width() / 2, height() / 2}, TextAnchor::Centre, look.text);
}

void ToggleButton::mousePressEvent(QMouseEvent* event) {
    // Writes the negation; the redraw comes through the subscription, not from here.
    if (event->button() == Qt::LeftButton) var_.set(!var_.get());
}

ActionButton::ActionButton(QWidget* parent, QString text, std::function<void()> command,
                           QColor color)
    : QWidget(parent), text_(std::move(text)), command_(std::move(command)), color_(color) {
    make_pointer_only(this);
    setFixedSize(s(ACTION_WIDTH), s(CONTROL_HEIGHT));
}

void ActionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    draw_control_shape(painter, *this, s(8), qcolor(CONTROL_BACKGROUND), color_);
    painter.setFont(FontConfig::font(FontConfig::SIZE_S));
    painter.setPen(color_);
    draw_text(painter, {width() / 2, height() / 2}, TextAnchor::Centre, text_);
}

void ActionButton::mousePressEvent(QMouseEvent* event) {
    // An empty command makes the press do nothing.
    if (event->button() == Qt::LeftButton && command_) command_();
}

DropdownField::DropdownField(QWidget* parent, Observable<QString> text_var, QStringList options,
                             int design_width)
    : QWidget(parent), var_(std::move(text_var)), options_(std::move(options)) {
    make_pointer_only(this);
    setFixedSize(s(design_width), s(CONTROL_HEIGHT));
    // Any write, from pick or elsewhere, clears the hover look and repaints.
    redraw_ = var_.subscribe([this](const QString&) { set_hovered(false); });
}

void DropdownField::set_hovered(bool hovered) {
    hovered_ = hovered;
    update();
}

void DropdownField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    draw_control_shape(painter, *this, s(6), qcolor(FIELD_FILL),
                       qcolor(dropdown_border_color(hovered_)));
    painter.setFont(FontConfig::font(FontConfig::SIZE_S));
    painter.setPen(qcolor(FIELD_TEXT));
    draw_text(painter, {s(10), height() / 2}, TextAnchor::West, var_.get());

    QPolygon arrow;
    for (const PixelPoint p : dropdown_arrow(width(), height(), ui_scale_factor())) {
        arrow << QPoint(p.x, p.y);
    }
    // Antialiased fill with no outline, so the arrow edges stay smooth.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(qcolor(FIELD_ARROW));
    painter.drawPolygon(arrow);
}

void DropdownField::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Each press builds a new list window; list_ tracks the newest and, being a QPointer, reads
    // null once the list, deleted on close, is gone.
    list_ = new DropdownList(this, options_);
}

void DropdownField::enterEvent(QEnterEvent*) {
    set_hovered(true);
}

void DropdownField::leaveEvent(QEvent*) {
    set_hovered(false);
}

void DropdownField::pick(int index) {
    // Out-of-range indices are ignored and nothing is written.
    if (index < 0 || index >= options_.size()) return;
    // The write runs every handler (the page saves, this field redraws
    // unhovered); the pointer is still over the field afterwards, so it shows
    // hovered until the pointer next enters or leaves.
    var_.set(options_[index]);
    // The list may already have closed itself, in which case list_ is null.
    if (list_) list_->close();
    set_hovered(true);
}

DropdownList::DropdownList(DropdownField* field, const QStringList& options)
    : QWidget(field->window(), Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // Closing deletes the list and its rows with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    const QPoint at = field->mapToGlobal(QPoint(0, 0));
    const double factor = ui_scale_factor();
    const PixelRect box = dropdown_list_rect({at.x(), at.y()}, field->width(), field->height(),
                                             static_cast<int>(options.size()), factor);
    setGeometry(box.x, box.y, box.width, box.height);
    // Fixed so the window system cannot resize it.
    setFixedSize(box.width, box.height);
    for (int i = 0; i < options.size(); ++i) {
        const PixelRect row = dropdown_row_rect(i, box.width, factor);
        // Rows hold the field and their index, so a press reaches pick directly.
        auto* widget = new DropdownRow(this, field, i, options[i]);
        widget->setGeometry(row.x, row.y, row.width, row.height);
    }
    show();
    raise();
    // Forced: the list must hold the focus so that losing it closes the list.
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void DropdownList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), qcolor(FIELD_FILL));
    painter.setPen(qcolor(FIELD_BORDER));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void DropdownList::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    // was_active_ holds off closing until the list has been active once, so a deactivation
    // reported before it first gains activation does not shut it at once.
    if (isActiveWindow()) {
        was_active_ = true;
    } else if (was_active_) {
        close();
    }
}

QWidget* create_settings_card(QWidget* parent, const QString& title, int height) {
    auto* frame = new QWidget(parent);
    fill_background(frame, PAGE_BACKGROUND);
    auto* layout = new QVBoxLayout(frame);
    // The frame's margins set the card s(20) in from the sides with s(10) above and below.
    layout->setContentsMargins(s(20), s(10), s(20), s(10));
    layout->setSpacing(0);
    auto* canvas = new SettingsCardCanvas(frame, title, height);
    layout->addWidget(canvas);
    // Appended to the parent's box layout after its earlier children.
    stack_of(parent)->addWidget(frame);
    return canvas->content();
}

ToggleButton* create_toggle_btn(QWidget* parent, Observable<bool> var, const QString& on_text,
                                const QString& off_text) {
    return new ToggleButton(parent, std::move(var), on_text, off_text);
}

ActionButton* create_action_btn(QWidget* parent, const QString& text, std::function<void()> command,
                                const QColor& color) {
    return new ActionButton(parent, text, std::move(command), color);
}

QWidget* create_custom_dropdown(QWidget* parent, Observable<QString> text_var,
                                const QStringList& options, int width_s) {
    // The frame's control-background fill and zero margins leave only the field visible.
    auto* frame = new QWidget(parent);
    fill_background(frame, CONTROL_BACKGROUND);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new DropdownField(frame, std::move(text_var), options, width_s));
    return frame;
}

} // namespace cellora
