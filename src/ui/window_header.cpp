/*
 * Builds the main window's header as three rows stacked with no margins or spacing between them:
 * the title row with an optional logo, the percent and status row, and the forecast row. Each row
 * is a plain widget with its own horizontal layout that ends in a stretch, so its labels stay
 * packed to the left. The three text lines are BoundLabels that follow their observables. Two free
 * functions turn an icon file into a window icon and then into the header's logo.
 */
#include "ui/window_header.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

#include <system_error>

#include "core/program_paths.h"
#include "widgets/lanczos.h"
#include "widgets/ui_scale.h"

namespace cellora {

namespace {

QString text_of(const std::string& text) {
    return QString::fromStdString(text);
}

// The rows' margins are plain pixels: they frame the text, which does not
// grow with s() either.
QHBoxLayout* row_layout(QWidget* row, int left, int top, int right, int bottom) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(0);
    return layout;
}

} // namespace

BoundLabel::BoundLabel(const Observable<std::string>& variable, QWidget* parent)
    : QLabel(text_of(variable.get()), parent) {
    // The label is built with the variable's current text, so it shows something before any write;
    // the subscription is kept as a member for the label's lifetime.
    subscription_ = variable.subscribe([this](const std::string& text) { setText(text_of(text)); });
}

WindowHeader::WindowHeader(const HeaderTexts& texts, const QImage& logo, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* header_row = row_layout(header, 20, 10, 20, 5);
    // Without a logo neither the label nor the 10 px gap is added, so logo() stays null and the
    // title starts at the row's left margin.
    if (!logo.isNull()) {
        logo_ = new QLabel(header);
        logo_->setPixmap(QPixmap::fromImage(logo));
        header_row->addWidget(logo_);
        header_row->addSpacing(10);
    }
    title_ = new QLabel(QString::fromUtf8(WINDOW_TITLE_TEXT), header);
    title_->setFont(FontConfig::font(FontConfig::SIZE_XXL, FontWeight::Bold));
    header_row->addWidget(title_);
    header_row->addStretch(1);
    column->addWidget(header);

    auto* info = new QWidget(this);
    auto* info_row = row_layout(info, 20, 0, 20, 5);
    // Percent and status share one row, each padded inside its own label, and the row's stretch
    // keeps them side by side on the left.
    percent_ = new BoundLabel(texts.percent_line, info);
    percent_->setFont(FontConfig::font(FontConfig::SIZE_XL));
    percent_->setContentsMargins(5, 0, 5, 0);
    status_ = new BoundLabel(texts.status_line, info);
    status_->setFont(FontConfig::font(FontConfig::SIZE_N));
    status_->setContentsMargins(10, 0, 10, 0);
    info_row->addWidget(percent_);
    info_row->addWidget(status_);
    info_row->addStretch(1);
    column->addWidget(info);

    auto* forecast = new QWidget(this);
    auto* forecast_row = row_layout(forecast, 20, 0, 20, 10);
    forecast_ = new BoundLabel(texts.forecast_line, forecast);
    forecast_->setFont(FontConfig::font(FontConfig::SIZE_S));
    forecast_->setContentsMargins(5, 0, 5, 0);
    forecast_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    forecast_row->addWidget(forecast_);
    forecast_row->addStretch(1);
    column->addWidget(forecast);
}

QImage load_window_icon(const std::filesystem::path& path) {
    std::error_code ec;
    // The error_code overload reports a filesystem failure as false instead of throwing, so an
    // inaccessible path gives a null image just as an empty or missing one does.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return {};
    return QImage(QString::fromStdString(path_to_utf8(path)));
}

QImage header_logo_from_icon(const QImage& icon) {
    if (icon.isNull()) return {};
    // Both sides are HEADER_LOGO_PIXELS, not passed through s(), so the logo has one size at every
    // scale.
    return lanczos_resized(icon, QSize(HEADER_LOGO_PIXELS, HEADER_LOGO_PIXELS));
}

} // namespace cellora
