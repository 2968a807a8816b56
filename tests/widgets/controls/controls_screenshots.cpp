// Renders every settings control, alone and assembled into cards as the
// settings page uses them, to PNG files for a person to look at.
#include "core/palette.h"
#include "widgets/settings_controls.h"
#include "widgets/ui_scale.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace cellora {
namespace {

// The field starts on DEFAULT_STYLE and offers both strings, so the initial value matches an
// option exactly; the pick further down expects WHITE_STYLE, the second option.
const QString DEFAULT_STYLE = QStringLiteral("默认 (黑色文字)");
const QString WHITE_STYLE = QStringLiteral("白色 (白色文字)");

// mkpath(".") creates the directory named by the build-defined CELLORA_SCREENSHOT_DIR if it is
// missing; it runs before every save, so a clean build tree still takes the files.
QDir screenshot_dir() {
    QDir dir(QStringLiteral(CELLORA_SCREENSHOT_DIR));
    dir.mkpath(QStringLiteral("."));
    return dir;
}

// A failed grab or write is a non-fatal failure that names the file, so the later shots are still
// taken.
void save(QWidget* widget, const QString& name) {
    EXPECT_TRUE(widget->grab().save(screenshot_dir().filePath(name))) << name.toStdString();
}

// A row as the page builds it: label at the left, control at the right.
void add_row(QWidget* content, const QString& label, QWidget* control) {
    auto* row = new QWidget(content);
    row->setStyleSheet(QStringLiteral("background: #f7f9ff"));
    auto* layout = new QHBoxLayout(row);
    layout->addWidget(new QLabel(label, row));
    layout->addStretch();
    // Controls are created with no parent and adopted here, so the row owns them and its layout
    // places them after the stretch.
    control->setParent(row);
    layout->addWidget(control);
    layout->setContentsMargins(5, 5, 5, 5);
    content->layout()->addWidget(row);
}

TEST(ControlScreenshots, CardsRowsAndEveryControlState) {
    setup_fonts();
    // Two variables, so the two toggles start in different states; writing `on` at the end redraws
    // only the toggle bound to it.
    Observable<bool> on(true), off(false);
    Observable<QString> style(DEFAULT_STYLE);

    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, QColor(cellora::palette::PAGE));
    page.setPalette(palette);
    page.resize(620, 560);

    QWidget* general = create_settings_card(&page, QStringLiteral("常规设置"), 230);
    add_row(general, QStringLiteral("开机自启动"), create_toggle_btn(nullptr, on));
    add_row(general, QStringLiteral("关闭软件后折叠到系统托盘"), create_toggle_btn(nullptr, off));
    add_row(general, QStringLiteral("托盘图标样式"),
            create_custom_dropdown(nullptr, style, {DEFAULT_STYLE, WHITE_STYLE}));
    QWidget* data = create_settings_card(&page, QStringLiteral("数据管理"), 150);
    data->layout()->addWidget(
        new QLabel(QStringLiteral("清除所有历史电池记录（无法恢复）："), data));
    data->layout()->addWidget(create_action_btn(data, QStringLiteral("清空数据"), [] {}));
    auto* about_row = new QWidget(&page);
    auto* about_layout = new QHBoxLayout(about_row);
    about_layout->addWidget(create_action_btn(
        about_row, QStringLiteral("关于"), [] {}, QColor("#007bff")));
    page.layout()->addWidget(about_row);

    page.show();
    // The grabs below need a window that has been shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    save(&page, QStringLiteral("controls_page.png"));

    // The field hovered, then with its list open and a row under the pointer.
    auto* field = page.findChild<DropdownField*>();
    ASSERT_NE(field, nullptr);
    // A synthetic enter event sets the hover look without moving the real pointer; the same event
    // is sent again to a list row below.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(field, &enter);
    save(field, QStringLiteral("controls_dropdown_hovered.png"));
    QTest::mouseClick(field, Qt::LeftButton);
    QPointer<DropdownList> list = field->list();
    ASSERT_FALSE(list.isNull());
    // y = 1 + 28 + 14 is the list's one-pixel border, the first 28-pixel row, then half the
    // second, so the point lies in the middle of WHITE_STYLE's row.
    QWidget* row = list->childAt(20, 1 + 28 + 14);
    ASSERT_NE(row, nullptr);
    QApplication::sendEvent(row, &enter);
    save(list, QStringLiteral("controls_dropdown_list.png"));
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(style.get(), WHITE_STYLE);
    save(field, QStringLiteral("controls_dropdown_picked.png"));

    // Each toggle in both looks, by code writes.
    auto* toggle = page.findChild<ToggleButton*>();
    save(toggle, QStringLiteral("controls_toggle_on.png"));
    on.set(false);
    save(toggle, QStringLiteral("controls_toggle_off.png"));
}

} // namespace
} // namespace cellora
