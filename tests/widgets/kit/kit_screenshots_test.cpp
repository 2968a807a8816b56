// Renders the kit to PNG files for a person to look at: the tab strip at
// rest and in the middle of a switch, a scrolled list with its slim bar, and
// the rounded shapes of the program's cards and buttons.
#include "core/palette.h"
#include "widgets/animated_notebook.h"
#include "widgets/modern_scrollbar.h"
#include "widgets/rounded_shape.h"
#include "widgets/scrollable_canvas.h"
#include "widgets/ui_scale.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <deque>

namespace cellora {
namespace {

QString shot_path(const char* name) {
    QDir().mkpath(CELLORA_SCREENSHOT_DIR);
    return QString(CELLORA_SCREENSHOT_DIR) + "/" + name;
}

// A page with a few information cards, drawn the way the pages draw them.
class CardsPage : public QWidget {
public:
    // Keeps its own copy of the title, which paintEvent joins with each card's number.
    CardsPage(QString title, QWidget* parent) : QWidget(parent), title_(std::move(title)) {}

protected:
    // Paints four cards in a two-by-two grid over a page-coloured background, each with a small
    // grey label and a large bold blue value.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(cellora::palette::PAGE));
        for (int i = 0; i < 4; ++i) {
            // i % 2 picks the column and i / 2 the row, so card 3 starts at half the width across
            // and s(96) down.
            const int x = (i % 2) * (width() / 2);
            const int y = (i / 2) * s(96);
            draw_rounded_rect(painter, x + s(2), y + s(2), x + width() / 2 - s(2), y + s(92), s(18),
                              QColor("#f7f9ff"));
            painter.setPen(QColor("#6c757d"));
            painter.setFont(FontConfig::font(FontConfig::SIZE_S));
            painter.drawText(x + s(20), y + s(30), title_ + QString::number(i + 1));
            painter.setPen(QColor("#007bff"));
            painter.setFont(FontConfig::font(FontConfig::SIZE_M, FontWeight::Bold));
            painter.drawText(x + s(20), y + s(65), QString::fromUtf8("45.2 Wh"));
        }
    }

private:
    QString title_;
};

// Captures the notebook at rest, three callbacks into a switch to the third tab, and after the
// switch, and checks the blue line under the first tab.
TEST(KitScreenshots, NotebookAtRestAndMidSwitch) {
    setup_fonts();
    QWidget window;
    // The 30 taken off matches the left and right layout margins of 15 set below.
    window.resize(s(620) - 30, 420);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(cellora::palette::PAGE));
    window.setPalette(palette);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(15, 10, 15, 10);
    auto* notebook = new AnimatedNotebook(&window);
    layout->addWidget(notebook);
    // Each callback the notebook schedules is queued here rather than run after its delay (the int
    // is ignored), so the test decides when each step happens and in what order.
    std::deque<std::function<void()>> pending;
    notebook->set_scheduler([&](int, std::function<void()> run) { pending.push_back(run); });
    for (const char* text : {"电池信息", "电池记录", "耗尽预估", "设置"}) {
        const QString title = QString::fromUtf8(text);
        notebook->add(new CardsPage(title, notebook), title);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Drains the queue, including callbacks that a run queues while running, so the first capture
    // shows the notebook after its startup steps.
    while (!pending.empty()) {
        // Copies the callback and pops it before running it, so anything it queues lands safely at
        // the back.
        auto run = pending.front();
        pending.pop_front();
        run();
    }
    const QImage rest = window.grab().toImage();
    ASSERT_TRUE(rest.save(shot_path("notebook_rest.png")));
    // The blue line lies under the first tab.
    const QRect line = notebook->sliding_indicator()->geometry().translated(
        notebook->tab_bar()->mapTo(&window, QPoint(0, 0)));
    EXPECT_EQ(rest.pixelColor(line.center()), QColor("#007bff"));

    notebook->select(2);
    // Runs exactly three queued callbacks, leaving the switch partway through for the capture.
    for (int step = 2; step <= 4; ++step) {
        auto run = pending.front();
        pending.pop_front();
        run();
    }
    ASSERT_TRUE(window.grab().toImage().save(shot_path("notebook_switch_step4.png")));
    while (!pending.empty()) {
        auto run = pending.front();
        pending.pop_front();
        run();
    }
    ASSERT_TRUE(window.grab().toImage().save(shot_path("notebook_tab2.png")));
}

// Fills a scrolled canvas with fourteen rows, scrolls it to 0.3 and checks that the middle of the
// scroll bar's pill is painted in the resting grey.
TEST(KitScreenshots, ScrolledListWithSlimBar) {
    QWidget window;
    window.resize(360, 300);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scrolled = new ScrollableCanvas(&window, {s(2), WheelArea::WholeArea});
    layout->addWidget(scrolled);
    auto* list = new QVBoxLayout(scrolled->inner());
    for (int i = 0; i < 14; ++i) {
        auto* row = new QLabel(QString::fromUtf8("放电 %1 · 12:%2 – 13:%2").arg(i + 1).arg(10 + i),
                               scrolled->inner());
        row->setFont(FontConfig::font(FontConfig::SIZE_N));
        row->setMinimumHeight(s(40));
        list->addWidget(row);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Lets the layout settle so the canvas knows its content height before it is scrolled.
    QCoreApplication::processEvents();
    scrolled->yview_moveto(0.3);
    // A thumb exists only when the rows do not all fit in the view.
    ASSERT_TRUE(scrolled->scrollbar()->thumb().has_value());
    const QImage image = window.grab().toImage();
    ASSERT_TRUE(image.save(shot_path("scrolled_list.png")));
    // The pill's middle is painted in the resting grey.
    const ThumbGeometry thumb = *scrolled->scrollbar()->thumb();
    const QPoint middle = scrolled->scrollbar()->mapTo(
        &window, QPoint(int(thumb.x), int((thumb.pill_top + thumb.pill_bottom) / 2)));
    EXPECT_EQ(image.pixelColor(middle), QColor("#c1c1c1"));
}

TEST(KitScreenshots, RoundedShapesOfTheProgram) {
    setup_fonts();
    // Paints straight into an image, with no widget, so the pixels come from draw_rounded_rect
    // alone.
    QImage image(560, 245, QImage::Format_ARGB32);
    image.fill(QColor(cellora::palette::PAGE));
    QPainter painter(&image);
    // Information card, history card, welcome sheet corner, badge, dropdown,
    // toggles on and off, action button.
    draw_rounded_rect(painter, 12, 12, 272 - 2, 102 - 2, s(18), QColor("#f7f9ff"));
    draw_rounded_rect(painter, 290, 12, 540, 102, s(12), Qt::white, QColor("#e6e9f0"));
    draw_rounded_rect(painter, 12, 120, 272, 230, s(20), QColor("#ffffff"));
    draw_rounded_rect(painter, 290, 120, 290 + s(36), 120 + s(20), s(6), QColor("#e6f2ff"));
    painter.setFont(FontConfig::font(FontConfig::SIZE_XS));
    painter.setPen(QColor("#007bff"));
    painter.drawText(QRect(290, 120, s(36), s(20)), Qt::AlignCenter, QString::fromUtf8("推荐"));
    draw_rounded_rect(painter, 340, 121, 340 + 120, 121 + 26, s(6), Qt::white, QColor("#d0d7de"));
    draw_rounded_rect(painter, 290, 170, 290 + 64, 170 + 26, s(8), QColor("#f7f9ff"),
                      QColor("#28a745"));
    draw_rounded_rect(painter, 370, 170, 370 + 64, 170 + 26, s(8), QColor("#f7f9ff"),
                      QColor("#6c757d"));
    draw_rounded_rect(painter, 450, 170, 450 + 90, 170 + 26, s(8), QColor("#f7f9ff"),
                      QColor("#dc3545"));
    painter.setFont(FontConfig::font(FontConfig::SIZE_S));
    painter.setPen(QColor("#28a745"));
    painter.drawText(QRect(290, 170, 64, 26), Qt::AlignCenter, QString::fromUtf8("已开启"));
    painter.setPen(QColor("#6c757d"));
    painter.drawText(QRect(370, 170, 64, 26), Qt::AlignCenter, QString::fromUtf8("已关闭"));
    painter.setPen(QColor("#dc3545"));
    painter.drawText(QRect(450, 170, 90, 26), Qt::AlignCenter, QString::fromUtf8("清除数据"));
    painter.end();
    ASSERT_TRUE(image.save(shot_path("rounded_shapes.png")));
    // A point in the middle of the first card, well away from its corners and outline, must carry
    // the plain fill colour.
    EXPECT_EQ(image.pixelColor(140, 55), QColor("#f7f9ff"));

    // A radius-8 toggle field of 64 × 26, eight times larger, to check that
    // each side bends only in its last 4 pixels.
    QImage field(66, 28, QImage::Format_ARGB32);
    field.fill(QColor(cellora::palette::PAGE));
    QPainter field_painter(&field);
    // The shape spans 1 to 65 by 1 to 27, a 64 × 26 field with a one-pixel margin of page colour
    // around it.
    draw_rounded_rect(field_painter, 1, 1, 65, 27, 8, QColor("#f7f9ff"), QColor("#6c757d"));
    field_painter.end();
    // The eightfold copy is only for viewing; the checks below read the unscaled field.
    ASSERT_TRUE(field.scaled(field.size() * 8).save(shot_path("rounded_field_x8.png")));
    // The border lies on row 1 between the bends and leaves the corner
    // pixel itself.
    for (int x = 1 + 4 + 1; x < 65 - 4; ++x) EXPECT_EQ(field.pixelColor(x, 1), QColor("#6c757d"));
    EXPECT_NE(field.pixelColor(1, 1), QColor("#6c757d"));
}

} // namespace
} // namespace cellora
