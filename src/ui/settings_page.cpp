/*
 * Builds the settings page and writes each change back at once. The constructor loads every switch
 * variable from the settings store, or from the autostart entry for the startup switch, and only
 * then attaches the change handlers. build() then lays out three cards of rows inside a scrolling
 * column and records each row in rows_ by its SettingsRow index. Each handler reads the variables
 * again and passes the new value through one settings-store update, or rewrites the autostart
 * entry. The dropdowns hold display texts, which the handlers map back to stored values before
 * saving.
 */
#include "ui/settings_page.h"

#include "core/palette.h"

#include "widgets/fill_background.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

#include <exception>
#include <iostream>
#include <utility>

#include "core/autostart.h"
#include "ui/about_window.h"
#include "ui/message_box.h"
#include "widgets/rounded_shape.h"
#include "widgets/scrollable_canvas.h"
#include "widgets/settings_controls.h"
#include "widgets/ui_scale.h"

namespace cellora {

namespace {

constexpr int ROW_PADDING = 5; // plain pixels, above and below each row
// Plain pixels, not passed through s(), placed on both sides of each row's right-hand control.
constexpr int CONTROL_MARGIN = 5;
constexpr int BADGE_WIDTH = 36;
constexpr int BADGE_HEIGHT = 20;
constexpr int BADGE_RADIUS = 6;
constexpr const char* BADGE_FILL = "#e6f2ff";
constexpr const char* ACCENT_BLUE = palette::ACCENT;

// The "推荐" mark beside the autostart label.
class RecommendedBadge : public QWidget {
public:
    // The fixed size goes through s(), unlike the row spacings, so the badge grows with the UI
    // scale.
    explicit RecommendedBadge(QWidget* parent) : QWidget(parent) {
        setFixedSize(s(BADGE_WIDTH), s(BADGE_HEIGHT));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The whole rectangle is first filled with the row colour, so the corners outside the
        // rounded shape blend into the row.
        painter.fillRect(rect(), QColor(QLatin1String(CONTROL_BACKGROUND.data())));
        draw_rounded_rect(painter, 0, 0, s(BADGE_WIDTH), s(BADGE_HEIGHT), s(BADGE_RADIUS),
                          QColor(BADGE_FILL));
        const QString text = QStringLiteral("推荐");
        painter.setFont(FontConfig::font(FontConfig::SIZE_XS, FontWeight::Bold));
        painter.setPen(QColor(ACCENT_BLUE));
        const QFontMetrics metrics(painter.font());
        // Centres the text on the badge's middle point, using the measured advance, ascent and
        // descent.
        const PixelPoint base =
            text_baseline({width() / 2, height() / 2}, TextAnchor::Centre,
                          metrics.horizontalAdvance(text), metrics.ascent(), metrics.descent());
        painter.drawText(QPoint(base.x, base.y), text);
    }
};

// The cast assumes the row's layout is a box layout, which holds for rows made by add_row with
// their QHBoxLayout.
QBoxLayout* row_layout(QWidget* row) {
    return static_cast<QBoxLayout*>(row->layout());
}

// The control at the right end of a row.
void add_control(QWidget* row, QWidget* control) {
    QBoxLayout* layout = row_layout(row);
    // The stretch takes up the free width and pushes the control to the right end of the row.
    layout->addStretch(1);
    layout->addSpacing(CONTROL_MARGIN);
    layout->addWidget(control);
    layout->addSpacing(CONTROL_MARGIN);
}

} // namespace

// Linear search over style_map. A stored style with no entry shows the default style's text.
QString display_for_style(TrayIconStyle stored) {
    for (const StyleEntry& entry : style_map) {
        if (stored == entry.stored) return QString::fromUtf8(entry.display);
    }
    return QString::fromUtf8(STYLE_DEFAULT_TEXT);
}

// Text that matches no entry gives nullopt, and on_display_change then leaves the stored style as
// it is.
std::optional<TrayIconStyle> style_for_display(const QString& display) {
    for (const StyleEntry& entry : style_map) {
        if (display == QString::fromUtf8(entry.display)) return entry.stored;
    }
    return std::nullopt;
}

// For example, 0 gives LEVEL_OFF_TEXT and 20 gives "20%".
QString display_for_level(int percent) {
    return percent == 0 ? QString::fromUtf8(LEVEL_OFF_TEXT) : QStringLiteral("%1%").arg(percent);
}

SettingsPage::SettingsPage(SettingsPageContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)) {
    const Settings& settings = context_.settings.get();
    // Autostart comes from the platform entry itself, not from the settings file, so the switch
    // shows what the system will actually do.
    switches_.startup_var.set(check_startup(context_.autostart));
    switches_.startup_minimized_var.set(settings.startup_minimized());
    switches_.close_to_tray_var.set(settings.close_to_tray());
    switches_.high_drain_notify_var.set(settings.high_drain_notify());
    switches_.power_state_notify_var.set(settings.power_state_notify());
    // An unknown stored style reads as the default; the file keeps it until
    // the user picks an entry.
    switches_.tray_style_var.set(settings.tray_icon_style());
    switches_.display_var.set(display_for_style(settings.tray_icon_style()));
    // Unknown stored levels likewise show the default's entry.
    switches_.low_battery_display_var.set(display_for_level(settings.low_battery_percent()));
    switches_.charge_limit_display_var.set(display_for_level(settings.charge_limit_percent()));

    // Attached after the initial values, so that building the page saves
    // nothing. The page lives as long as the window, as do the variables.
    switches_.high_drain_notify_var.add_handler([this](const bool&) { on_settings_change(); });
    switches_.power_state_notify_var.add_handler([this](const bool&) { on_settings_change(); });
    switches_.close_to_tray_var.add_handler([this](const bool&) { on_settings_change(); });
    // This handler writes the autostart entry, not the settings, and it also shows or hides the
    // row below.
    switches_.startup_var.add_handler([this](const bool&) { on_startup_change(); });
    switches_.startup_minimized_var.add_handler(
        [this](const bool&) { on_startup_minimized_change(); });
    switches_.display_var.add_handler([this](const QString&) { on_display_change(); });
    switches_.tray_style_var.add_handler([this](const TrayIconStyle&) { on_tray_style_change(); });
    switches_.low_battery_display_var.add_handler(
        [this](const QString&) { on_low_battery_change(); });
    switches_.charge_limit_display_var.add_handler(
        [this](const QString&) { on_charge_limit_change(); });

    build();
}

// at() throws for an index outside the eight slots. Slots stay null until build() has filled them.
QWidget* SettingsPage::row(SettingsRow which) const {
    return rows_.at(static_cast<std::size_t>(which));
}

// Puts the label at the left. Callers append the control through add_control, or through
// row_layout for the startup row.
QWidget* SettingsPage::add_row(QWidget* card, const QString& label) {
    auto* row = new QWidget(card);
    fill_background(row, CONTROL_BACKGROUND);
    auto* layout = new QHBoxLayout(row);
    // The padding sits inside the row, so a hidden row takes its padding
    // with it and the rows around it close up.
    layout->setContentsMargins(0, ROW_PADDING, 0, ROW_PADDING);
    layout->setSpacing(0);
    layout->addWidget(new QLabel(label, row));
    // Relies on the card returned by create_settings_card already having a layout.
    card->layout()->addWidget(row);
    return row;
}

QWidget* SettingsPage::add_toggle_row(QWidget* card, const QString& label,
                                      const Observable<bool>& var) {
    QWidget* row = add_row(card, label);
    add_control(row, create_toggle_btn(row, var));
    return row;
}

QWidget* SettingsPage::add_dropdown_row(QWidget* card, const QString& label,
                                        const Observable<QString>& var,
                                        const QStringList& entries) {
    QWidget* row = add_row(card, label);
    add_control(row, create_custom_dropdown(row, var, entries, DROPDOWN_DEFAULT_WIDTH));
    return row;
}

void SettingsPage::build() {
    auto* page_layout = new QVBoxLayout(this);
    page_layout->setContentsMargins(0, 0, 0, 0);
    scroller_ = new ScrollableCanvas(this, {s(2), WheelArea::WholeArea});
    page_layout->addWidget(scroller_);
    QWidget* column = scroller_->inner();
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->setAlignment(Qt::AlignTop);

    // The lambda returns a reference, so assigning to at(...) stores straight into rows_.
    auto at = [this](SettingsRow which) -> QWidget*& {
        return rows_.at(static_cast<std::size_t>(which));
    };

    QWidget* general = create_settings_card(column, QStringLiteral("常规设置"), 230);
    QWidget* startup = add_row(general, QStringLiteral("开机自启动"));
    // The startup row is assembled by hand so the badge sits between the label and the toggle. Its
    // gaps are scaled with s(), unlike CONTROL_MARGIN.
    row_layout(startup)->addSpacing(s(5));
    row_layout(startup)->addWidget(new RecommendedBadge(startup));
    row_layout(startup)->addSpacing(s(5));
    add_control(startup, create_toggle_btn(startup, switches_.startup_var));
    at(SettingsRow::Startup) = startup;
    // Built right after row 1 and only ever shown or hidden, so it always
    // stands directly below it.
    QWidget* minimized = add_toggle_row(general, QStringLiteral("自动折叠到系统托盘"),
                                        switches_.startup_minimized_var);
    // Sets the initial visibility from the switch; on_startup_change keeps it in step after that.
    minimized->setVisible(switches_.startup_var.get());
    at(SettingsRow::StartupMinimized) = minimized;
    at(SettingsRow::CloseToTray) = add_toggle_row(
        general, QStringLiteral("关闭软件后折叠到系统托盘"), switches_.close_to_tray_var);
    QStringList styles;
    // The entries follow style_map order, so the dropdown lists them in the same order as the map.
    for (const StyleEntry& entry : style_map) styles << QString::fromUtf8(entry.display);
    at(SettingsRow::TrayStyle) =
        add_dropdown_row(general, QStringLiteral("托盘图标样式"), switches_.display_var, styles);

    // As high as the general card: four rows of the same height.
    QWidget* notices = create_settings_card(column, QStringLiteral("通知设置"), 230);
    at(SettingsRow::HighDrainNotify) =
        add_toggle_row(notices, QStringLiteral("高耗电时提示（连续两个5分钟内耗电均 >4%）"),
                       switches_.high_drain_notify_var);
    at(SettingsRow::PowerStateNotify) = add_toggle_row(
        notices, QStringLiteral("接通电源 / 使用电池时提示"), switches_.power_state_notify_var);
    at(SettingsRow::LowBattery) =
        add_dropdown_row(notices, QStringLiteral("低电量提醒"), switches_.low_battery_display_var,
                         level_entries<LowBatteryLevel>());
    at(SettingsRow::ChargeLimit) =
        add_dropdown_row(notices, QStringLiteral("充电上限提醒"),
                         switches_.charge_limit_display_var, level_entries<ChargeLimitLevel>());

    QWidget* data = create_settings_card(column, QStringLiteral("数据管理"), 150);
    auto* warning = new QLabel(QStringLiteral("清除所有历史电池记录（无法恢复）："), data);
    warning->setContentsMargins(0, 5, 0, 10);
    data->layout()->addWidget(warning);
    reset_button_ = create_action_btn(data, QStringLiteral("清空数据"), [this] { on_reset(); });
    // AlignLeft keeps the button at its natural width instead of stretching it across the card.
    static_cast<QBoxLayout*>(data->layout())->addWidget(reset_button_, 0, Qt::AlignLeft);

    // The footer sits outside the cards and uses the page background, so the About button stands
    // on its own below them.
    auto* footer = new QWidget(column);
    fill_background(footer, PAGE_BACKGROUND);
    auto* footer_row = new QHBoxLayout(footer);
    footer_row->setContentsMargins(s(20), s(20), s(20), s(20));
    about_button_ = create_action_btn(
        footer, QStringLiteral("关于"), [this] { on_about(); }, QColor(ACCENT_BLUE));
    footer_row->addWidget(about_button_, 0, Qt::AlignHCenter);
    stack->addWidget(footer);
}

// Writes all four boolean settings in one update, whichever switch fired, so the store always
// receives the current state of every switch.
void SettingsPage::on_settings_change() {
    context_.settings.update([this](Settings& settings) {
        settings.set_high_drain_notify(switches_.high_drain_notify_var.get());
        settings.set_power_state_notify(switches_.power_state_notify_var.get());
        settings.set_close_to_tray(switches_.close_to_tray_var.get());
        settings.set_startup_minimized(switches_.startup_minimized_var.get());
    });
}

void SettingsPage::on_startup_change() {
    const bool enabled = switches_.startup_var.get();
    // The minimized flag is passed as well, so enabling autostart creates an entry with the hidden
    // start if that option is already on.
    set_startup(context_.autostart, context_.executable, enabled,
                switches_.startup_minimized_var.get(), std::cout);
    // Turning autostart off only hides the minimized row; its stored value is kept for the next
    // time autostart is enabled.
    row(SettingsRow::StartupMinimized)->setVisible(enabled);
}

void SettingsPage::on_startup_minimized_change() {
    // Saves the setting first. The entry is rewritten only while autostart is on, because
    // otherwise there is no entry to change.
    on_settings_change();
    // The entry gains or loses the hidden start at once.
    if (switches_.startup_var.get())
        set_startup(context_.autostart, context_.executable, true,
                    switches_.startup_minimized_var.get(), std::cout);
}

void SettingsPage::on_display_change() {
    // Setting tray_style_var triggers on_tray_style_change, which does the save. Text that matches
    // no entry changes nothing.
    if (const auto stored = style_for_display(switches_.display_var.get()))
        switches_.tray_style_var.set(*stored);
}

void SettingsPage::on_tray_style_change() {
    context_.settings.update([this](Settings& settings) {
        settings.set_tray_icon_style(switches_.tray_style_var.get());
    });
}

void SettingsPage::on_low_battery_change() {
    // A text that is not one of the accepted levels saves nothing.
    if (const auto level =
            level_for_display<LowBatteryLevel>(switches_.low_battery_display_var.get()))
        context_.settings.update(
            [level](Settings& settings) { settings.set_low_battery_percent(*level); });
}

void SettingsPage::on_charge_limit_change() {
    if (const auto level =
            level_for_display<ChargeLimitLevel>(switches_.charge_limit_display_var.get()))
        context_.settings.update(
            [level](Settings& settings) { settings.set_charge_limit_percent(*level); });
}

// Nothing is cleared unless the user confirms.
void SettingsPage::on_reset() {
    QWidget* parent = context_.main_window;
    if (!ask_yes_no(parent, QStringLiteral("确认"), QStringLiteral("确定要清空所有历史数据吗？")))
        return;
    try {
        // If the reset throws, the error box shows e.what() and the success message is skipped.
        context_.reset_history_and_csv();
    } catch (const std::exception& e) {
        show_error(parent, QStringLiteral("错误"), QString::fromUtf8(e.what()));
        return;
    }
    show_info(parent, QStringLiteral("成功"), QStringLiteral("数据已清空"));
}

void SettingsPage::on_about() {
    // The pointer is not kept, so every click creates another About window with the main window as
    // its parent.
    new AboutWindow(context_.main_window, context_.icon_path);
}

} // namespace cellora
