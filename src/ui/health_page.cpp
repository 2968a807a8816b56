/*
 * Builds the health tab: a toolbar with an export button placed by hand, a row of health cards,
 * and the capacity chart filling the rest. Data comes through the optional callbacks in
 * HealthPageSource, and a missing one yields an empty span, an empty list or a default value.
 * refresh() runs once at construction, again on every show, and on a timer that runs only while
 * the page is visible. Export asks for a path, runs write_report under a wait cursor, then either
 * shows the reason it failed or sends a notification.
 */
#include "ui/health_page.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <exception>
#include <utility>

#include "core/palette.h"
#include "core/program_paths.h"
#include "ui/health_chart_view.h"
#include "ui/icon_button.h"
#include "ui/info_page.h"
#include "ui/message_box.h"
#include "ui/save_dialog.h"
#include "widgets/rounded_shape.h"
#include "widgets/ui_scale.h"

namespace cellora {

namespace {

// Design size of the button's corner, as the toolbar's other buttons.
constexpr int BUTTON_RADIUS = 6;

// Parses a colour name given as a C string.
QColor color(const char* name) {
    return QColor(QString::fromLatin1(name));
}

// An auto-filled widget in the page colour, used as the toolbar's face.
QWidget* make_panel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, color(palette::PAGE));
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    return panel;
}

// Text anchored at its left-middle point, as the information cards write it.
void draw_left_middle(QPainter& painter, int x, int y, const QString& text) {
    // The box is one pixel wider than the advance, so the last glyph is not clipped, and it is
    // centred vertically on y.
    const QFontMetrics metrics(painter.font());
    const QRect box(x, y - metrics.height() / 2, metrics.horizontalAdvance(text) + 1,
                    metrics.height());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
}

// The reason alone: a filesystem error's what() repeats the operation and the
// path, which the user has just chosen.
std::string reason_of(const std::exception& e) {
    if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&e))
        return fs->code().message();
    return e.what();
}

QFont button_font() {
    return FontConfig::font(FontConfig::SIZE_S);
}

} // namespace

// A four-digit year and a two-digit month and day, zero-padded, so the names sort by date.
std::string report_file_name(LocalDate day) {
    return fmt::format("cellora-report-{:04}-{:02}-{:02}.html", day.year, day.month, day.day);
}

HealthCard::HealthCard(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
    setFocusPolicy(Qt::NoFocus);
    // Four share a row: the cell gives the width, the card its own height.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(s(HEALTH_CARD_HEIGHT));
}

// Half an information card wide, only as a hint.
QSize HealthCard::sizeHint() const {
    return QSize(s(INFO_CARD_WIDTH) / 2, s(HEALTH_CARD_HEIGHT));
}

// An empty text shows as "-". An unchanged text skips the repaint, so the periodic refresh causes
// no needless paints.
void HealthCard::set_value(const std::string& text) {
    const QString shown = QString::fromStdString(text.empty() ? std::string("-") : text);
    if (shown == shown_) return;
    shown_ = shown;
    update();
}

void HealthCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The face is inset s(2) from the top-left, a margin the export button's placement repeats.
    draw_rounded_rect(painter, s(2), s(2), width() - s(2), height() - s(2), s(INFO_CARD_RADIUS),
                      color(INFO_CARD_FACE));
    painter.setFont(FontConfig::font(FontConfig::SIZE_S, FontWeight::Bold));
    painter.setPen(color(INFO_CARD_TITLE_COLOR));
    draw_left_middle(painter, s(HEALTH_CARD_TEXT_LEFT), s(HEALTH_CARD_TITLE_Y), title_);
    painter.setFont(FontConfig::font(FontConfig::SIZE_M));
    painter.setPen(color(INFO_CARD_VALUE_COLOR));
    draw_left_middle(painter, s(HEALTH_CARD_TEXT_LEFT), s(HEALTH_CARD_VALUE_Y), shown_);
}

// Width is the text's advance plus the padding on both sides. Height is that of the toolbar's icon
// buttons.
TextButton::TextButton(const QString& text, std::function<void()> command, QWidget* parent)
    : QWidget(parent), text_(text), command_(std::move(command)) {
    const QFontMetrics metrics(button_font());
    setFixedSize(metrics.horizontalAdvance(text_) + 2 * s(EXPORT_BUTTON_PADDING),
                 s(ICON_BUTTON_SIZE));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void TextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Page colour first, so the corners outside the rounded face match the toolbar.
    painter.fillRect(rect(), color(ICON_PAGE_BACKGROUND));
    painter.setRenderHint(QPainter::Antialiasing);
    draw_rounded_rect(painter, 0, 0, width(), height(), s(BUTTON_RADIUS),
                      color(hovered_ ? ICON_ACTIVE_BACKGROUND : ICON_INACTIVE_BACKGROUND));
    painter.setFont(button_font());
    painter.setPen(color(hovered_ ? ICON_ACTIVE_GLYPH : ICON_INACTIVE_GLYPH));
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

void TextButton::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to QWidget, so only a left click runs the command.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // The command opens a modal dialog: the pointer leaves without a leave
    // event reaching us, so the button rests first.
    hovered_ = false;
    update();
    // Runs a copy, so the call does not depend on command_ staying unchanged while the dialog it
    // opens is running.
    const auto command = command_;
    if (command) command();
}

void TextButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void TextButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

HealthPage::HealthPage(HealthPageSource source, HealthPageActions actions, QWidget* parent)
    : QWidget(parent), source_(std::move(source)), actions_(std::move(actions)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The toolbar of the history page, in the same place: the button is
    // placed on it, not laid out in it.
    toolbar_ = make_panel(this);
    toolbar_->setFixedHeight(s(HEALTH_TOOLBAR_HEIGHT));
    // The button is in no layout, so the page must move it itself each time the toolbar resizes.
    toolbar_->installEventFilter(this);
    auto* toolbar_row = new QHBoxLayout;
    toolbar_row->setContentsMargins(10, 5, 10, 0);
    toolbar_row->addWidget(toolbar_);
    column->addLayout(toolbar_row);
    // A child of the toolbar, so its coordinates are the toolbar's.
    export_button_ = new TextButton(
        QString::fromUtf8(EXPORT_BUTTON_TEXT), [this] { export_report(); }, toolbar_);

    auto* cards_row = new QHBoxLayout;
    cards_row->setContentsMargins(10, s(HEALTH_CARD_GAP) / 2, 10, s(HEALTH_CARD_GAP) / 2);
    cards_row->setSpacing(s(HEALTH_CARD_GAP));
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        cards_[i] = new HealthCard(QString::fromUtf8(HEALTH_CARD_TITLES[i]), this);
        cards_row->addWidget(cards_[i], 1);
    }
    column->addLayout(cards_row);

    auto* chart_row = new QVBoxLayout;
    chart_row->setContentsMargins(10, 5, 10, 5);
    chart_ = new HealthChartView(this);
    // The figure follows its surface; its start size is only a hint.
    chart_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    chart_row->addWidget(chart_);
    column->addLayout(chart_row, 1);

    // The timer only gets its interval here. showEvent starts it and hideEvent stops it.
    refresh_timer_.setInterval(HEALTH_PAGE_REFRESH_MS);
    connect(&refresh_timer_, &QTimer::timeout, this, [this] { refresh(); });
    refresh();
}

// Every card but the last, and the chart, come from the health rows. The span the rows callback
// returns is used only within this call.
void HealthPage::refresh_rows() {
    const std::span<const HealthRow> rows =
        source_.rows ? source_.rows() : std::span<const HealthRow>{};
    const LiveCapacities live = source_.live ? source_.live() : LiveCapacities{};
    const LocalTime now = source_.now ? source_.now() : LocalTime{};
    const HealthRowTexts texts = health_row_texts(rows, live, local_date(now));
    cards_[0]->set_value(texts.health);
    cards_[1]->set_value(texts.cycles);
    cards_[2]->set_value(texts.monthly_loss);
    chart_->set_chart(health_chart(rows));
}

// The last card reads only the session list and the time, apart from the rows.
void HealthPage::refresh_sessions() {
    const std::vector<HistorySession> sessions =
        source_.sessions ? source_.sessions() : std::vector<HistorySession>{};
    const LocalTime now = source_.now ? source_.now() : LocalTime{};
    cards_[3]->set_value(full_charge_text(sessions, now));
}

void HealthPage::refresh() {
    refresh_rows();
    refresh_sessions();
}

// Documents, or home when Qt finds no documents folder, with a file name made from today's local
// date.
QString HealthPage::suggested_report_path() const {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    const LocalTime now = source_.now ? source_.now() : LocalTime{};
    return QDir(folder).filePath(QString::fromStdString(report_file_name(local_date(now))));
}

// Does nothing without a report writer, and stops quietly when the dialog is cancelled.
void HealthPage::export_report() {
    if (!actions_.write_report) return;
    const QString title = QString::fromUtf8(EXPORT_DIALOG_TITLE);
    const std::optional<QString> chosen =
        ask_save_path(this, title, suggested_report_path(), QString::fromUtf8(EXPORT_FILTER));
    if (!chosen) return;
    const std::filesystem::path path = path_from_utf8(chosen->toStdString());
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard's destructor restores the cursor whether write_report returns or throws, so it
        // is back before the error box opens.
        struct RestoreCursor {
            ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
        } restore;
        actions_.write_report(path);
    } catch (const std::exception& e) {
        show_error(this, title,
                   QString::fromStdString(fmt::format(REPORT_FAILED_TEXT, reason_of(e))));
        return;
    }
    // The saved path is shown with the platform's separators.
    if (actions_.notify)
        actions_.notify(REPORT_SAVED_TITLE, QDir::toNativeSeparators(*chosen).toStdString());
}

// The offset of s(2) from the right edge matches the inset of the cards' faces.
void HealthPage::place_button() {
    // Right-aligned with the cards' faces below it, centred in the toolbar.
    export_button_->move(toolbar_->width() - s(2) - export_button_->width(),
                         (toolbar_->height() - export_button_->height()) / 2);
}

bool HealthPage::eventFilter(QObject* watched, QEvent* event) {
    // Always passes the event on, so the toolbar's own resize still happens.
    if (watched == toolbar_ && event->type() == QEvent::Resize) place_button();
    return QWidget::eventFilter(watched, event);
}

void HealthPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Refreshes at once, because the timer's first timeout comes only after a full interval.
    refresh();
    refresh_timer_.start();
}

void HealthPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // No refreshes while hidden; the next show refreshes and restarts the timer.
    refresh_timer_.stop();
}

} // namespace cellora
