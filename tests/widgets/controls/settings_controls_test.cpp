/*
 * Checks the settings controls in two layers: the pure geometry and colour rules (card band and
 * height, dropdown arrow, list and row rectangles, text baseline, toggle and border looks) with
 * worked pixel numbers, and the real widgets built by the create_* factories. Widget tests drive
 * them with QTest clicks and synthetic enter and leave events, and judge the drawing by scanning
 * grabbed images for an exact colour. Writes to the bound Observable are counted through an extra
 * handler, so a test can tell a press that writes once from one that is ignored. Effects that
 * arrive later, such as the dropdown list deleting itself, are awaited with settle.
 */
#include "widgets/settings_controls.h"

#include "core/palette.h"
#include "widgets/ui_scale.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLayout>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace cellora {
namespace {

const QString DEFAULT_STYLE = QStringLiteral("默认 (黑色文字)");
const QString WHITE_STYLE = QStringLiteral("白色 (白色文字)");

// The band is inset s(20) at each side, starts s(50) down and stops s(10) above the bottom. At
// 1.25, s(20)=25, s(50)=62 and s(10)=12, so 175 − 62 − 12 = 101. Height 61 leaves a 1-pixel band;
// 60 leaves none, giving nullopt.
TEST(ControlRules, CardContentBand) {
    struct Case {
        int width, height;
        double factor;
        std::optional<PixelRect> band;
    };
    const Case cases[] = {
        {500, 140, 1.0, PixelRect{20, 50, 460, 80}}, // design height 140 at 1.0
        {500, 175, 1.25, PixelRect{25, 62, 450, 101}},
        {501, 230, 1.0, PixelRect{20, 50, 461, 170}},
        {500, 61, 1.0, PixelRect{20, 50, 460, 1}},
        {500, 60, 1.0, std::nullopt}, // s(50) + s(10): no band, rows stay put
        {500, 20, 1.0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " @" << c.factor);
        EXPECT_EQ(card_content_rect(c.width, c.height, c.factor), c.band);
    }
}

// Height is s(50) + rows + s(10), capped at s(design): 50 + 108 + 10 = 168; at 1.25 with no rows,
// 62 + 0 + 12 = 74.
TEST(ControlRules, CardKeepsItsDesignedHeightOrShrinksToItsRows) {
    struct Case {
        int design;
        int rows;
        double factor;
        int height;
    };
    const Case cases[] = {
        {230, 108, 1.0, 168}, // three rows of 36: s(50) above, s(10) below them
        {230, 144, 1.0, 204}, // a fourth row shown
        {230, 170, 1.0, 230}, // rows that fill the band exactly
        {230, 400, 1.0, 230}, // rows that need more are cut, the card never grows
        {140, 90, 1.5, 180},  // 75 + 90 + 15, below the designed 210
        {150, 0, 1.25, 74},   // no rows: the title alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.design << "/" << c.rows << " @" << c.factor);
        EXPECT_EQ(settings_card_height(c.design, c.rows, c.factor), c.height);
    }
}

// Four 36-pixel rows with the second hidden: the card must follow the rows that are shown, and its
// new height arrives through the layout, hence the waits.
TEST(SettingsCard, FollowsItsRowsAsTheyShowAndHideUpToTheDesignedHeight) {
    QWidget page;
    page.resize(500, 600);
    QWidget* content = create_settings_card(&page, QStringLiteral("常规设置"), 230);
    std::vector<QWidget*> rows;
    for (int i = 0; i < 4; ++i) {
        auto* row = new QWidget(content);
        row->setFixedHeight(36);
        content->layout()->addWidget(row);
        rows.push_back(row);
    }
    rows[1]->hide();
    page.show();
    QWidget* card = content->parentWidget();
    const auto settles_at = [&](int height) {
        return QTest::qWaitFor([&] { return card->height() == height; }, 2000);
    };
    EXPECT_TRUE(settles_at(s(50) + 3 * 36 + s(10))) << card->height();
    // The rows sit in the band under the title, none cut off.
    EXPECT_EQ(content->geometry().top(), s(50));
    EXPECT_EQ(content->height(), 3 * 36);

    rows[1]->show();
    EXPECT_TRUE(settles_at(s(50) + 4 * 36 + s(10))) << card->height();
    for (QWidget* row : rows) row->setFixedHeight(60);
    // Four rows of 60 plus title and margin exceed s(230), so the card stops at its designed
    // height.
    EXPECT_TRUE(settles_at(s(230))) << card->height();
}

TEST(ControlRules, LooksFollowStateAndHover) {
    const ToggleLook on = toggle_look(true, QStringLiteral("已开启"), QStringLiteral("已关闭"));
    const ToggleLook off = toggle_look(false, QStringLiteral("已开启"), QStringLiteral("已关闭"));
    EXPECT_EQ(on.color, "#28a745");
    EXPECT_EQ(on.text, QStringLiteral("已开启"));
    EXPECT_EQ(off.color, "#6c757d");
    EXPECT_EQ(off.text, QStringLiteral("已关闭"));
    EXPECT_EQ(dropdown_border_color(true), "#007bff");
    EXPECT_EQ(dropdown_border_color(false), "#d0d7de");
}

TEST(ControlRules, DropdownGeometry) {
    using Arrow = std::array<PixelPoint, 3>;
    EXPECT_EQ(dropdown_arrow(140, 26, 1.0), (Arrow{{{122, 10}, {128, 10}, {125, 16}}}));
    EXPECT_EQ(dropdown_arrow(210, 39, 1.5), (Arrow{{{184, 15}, {192, 15}, {188, 23}}}));

    // Two options at 1.0: 58 pixels high, 2 pixels below the field.
    EXPECT_EQ(dropdown_list_rect({100, 200}, 140, 26, 2, 1.0), (PixelRect{100, 228, 140, 58}));
    // Three options at 1.25: y = 5 + 32 + 2 = 39 and height 3 × 35 + 2 = 107, with 35 the scaled
    // 28-pixel row and 2 the top and bottom border pixels.
    EXPECT_EQ(dropdown_list_rect({-30, 5}, 175, 32, 3, 1.25), (PixelRect{-30, 39, 175, 107}));
    EXPECT_EQ(dropdown_row_rect(0, 140, 1.0), (PixelRect{1, 1, 138, 28}));
    // Row i starts at y = 1 + i × the scaled row height and is inset one pixel on each side: at
    // 1.25 row 1 is at 1 + 35 = 36, width 175 − 2 = 173.
    EXPECT_EQ(dropdown_row_rect(1, 175, 1.25), (PixelRect{1, 36, 173, 35}));
}

// The cases fit a line box centred on the anchor's y, with the last three numbers read as width,
// ascent and descent: x = 32 − 37/2 = 14, baseline = 13 − (12+4)/2 + 12 = 17; for width 3, x = 0 −
// 1 = −1 and baseline = 0 − 5 + 9 = 4.
TEST(ControlRules, TextBaselineCentresTheLineBox) {
    EXPECT_EQ(text_baseline({32, 13}, TextAnchor::Centre, 37, 12, 4), (PixelPoint{14, 17}));
    EXPECT_EQ(text_baseline({10, 13}, TextAnchor::West, 37, 12, 4), (PixelPoint{10, 17}));
    EXPECT_EQ(text_baseline({0, 0}, TextAnchor::Centre, 3, 9, 2), (PixelPoint{-1, 4}));
}

// Looks for any pixel whose summed absolute RGB difference is within tolerance, ignoring alpha;
// tolerance 0 demands an exact match, and an empty image never matches.
bool shows_colour(const QImage& image, QColor colour, int tolerance = 24) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <=
                tolerance) {
                return true;
            }
        }
    }
    return false;
}

QImage look_of(QWidget* widget) {
    return widget->grab().toImage();
}

// Runs the event loop until `done` holds or a generous limit passes; the
// limit only guards against hanging, nothing here measures time.
bool settle(const std::function<bool()>& done) {
    QElapsedTimer guard;
    guard.start();
    while (!done() && guard.elapsed() < 5000) {
        // Objects deleted with deleteLater, such as the closed dropdown list, are destroyed here,
        // so a QPointer to them reads null while this loop runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(5);
    }
    return done();
}

TEST(Toggle, PressFlipsTheVariableOnceAndAnyWriteRedraws) {
    QWidget page;
    Observable<bool> var(false);
    int writes = 0;
    var.add_handler([&](const bool&) { ++writes; });
    ToggleButton* toggle = create_toggle_btn(&page, var);
    EXPECT_EQ(toggle->size(), QSize(64, 26));
    EXPECT_EQ(toggle->focusPolicy(), Qt::NoFocus);
    const QColor green(TOGGLE_ON_COLOR.data()), grey(TOGGLE_OFF_COLOR.data());
    EXPECT_TRUE(shows_colour(look_of(toggle), grey, 0));
    EXPECT_FALSE(shows_colour(look_of(toggle), green, 0));

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(var.get());
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(shows_colour(look_of(toggle), green, 0));

    // Right and middle presses must neither flip nor write: the count stays at 1.
    QTest::mouseClick(toggle, Qt::RightButton);
    QTest::mouseClick(toggle, Qt::MiddleButton);
    EXPECT_TRUE(var.get());
    EXPECT_EQ(writes, 1);

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(var.get());
    EXPECT_EQ(writes, 2);

    var.set(true); // written by code, not by a press
    EXPECT_TRUE(shows_colour(look_of(toggle), green, 0));
    EXPECT_FALSE(shows_colour(look_of(toggle), grey, 0));
}

TEST(Toggle, OutlivedVariableHandleAndDeletedToggleAreBothSafe) {
    Observable<bool> var(false);
    {
        QWidget page;
        // The toggle holds its own copy of the handle; once the page and toggle are destroyed, the
        // write below must not reach the deleted widget.
        create_toggle_btn(&page, Observable<bool>(var));
    }
    var.set(true); // the toggle is gone: nobody may repaint it

    auto page = std::make_unique<QWidget>();
    ToggleButton* toggle = create_toggle_btn(page.get(), Observable<bool>(true));
    QTest::mouseClick(toggle, Qt::LeftButton); // its own handle keeps the value alive
    // The value started true, so the click flipped it to false and no green pixel is left.
    EXPECT_FALSE(shows_colour(look_of(toggle), QColor(TOGGLE_ON_COLOR.data()), 0));
}

TEST(ActionButton, LeftPressRunsTheCommand) {
    QWidget page;
    int runs = 0;
    ActionButton* red = create_action_btn(&page, QStringLiteral("清空数据"), [&] { ++runs; });
    ActionButton* blue = create_action_btn(
        &page, QStringLiteral("关于"), [&] { runs += 10; }, QColor("#007bff"));
    EXPECT_EQ(red->size(), QSize(80, 26));
    EXPECT_EQ(red->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(red, Qt::LeftButton);
    QTest::mouseClick(red, Qt::RightButton);
    QTest::mouseClick(blue, Qt::LeftButton);
    // 11 = 1 from red's left press + 0 from its right press + 10 from blue; red is drawn in
    // #dc3545 when no colour is passed.
    EXPECT_EQ(runs, 11);
    EXPECT_TRUE(shows_colour(look_of(red), QColor("#dc3545"), 0));
    EXPECT_TRUE(shows_colour(look_of(blue), QColor("#007bff"), 0));
}

struct DropdownFixture : ::testing::Test {
    void SetUp() override {
        // Registered before the dropdown exists, so `writes` counts every write, including those
        // the dropdown makes.
        var.add_handler([this](const QString&) { ++writes; });
        window.resize(300, 120);
        frame = create_custom_dropdown(&window, var, {DEFAULT_STYLE, WHITE_STYLE});
        frame->move(40, 30);
        // The field is looked up inside the frame the factory returns; the frame sits at (40, 30),
        // so the list's global position differs from the window's.
        field = frame->findChild<DropdownField*>();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Left-clicks the field and returns the list that the click opened.
    DropdownList* open() {
        QTest::mouseClick(field, Qt::LeftButton);
        return field->list();
    }

    Observable<QString> var{DEFAULT_STYLE};
    int writes = 0;
    QWidget window;
    QWidget* frame = nullptr;
    DropdownField* field = nullptr;
};

TEST_F(DropdownFixture, FieldSizeAndHoverLook) {
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->size(), QSize(140, 26));
    EXPECT_EQ(field->focusPolicy(), Qt::NoFocus);
    const QColor blue(FIELD_BORDER_HOVER.data());
    EXPECT_FALSE(shows_colour(look_of(field), blue, 0));

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(field, &enter);
    EXPECT_TRUE(field->hovered());
    EXPECT_TRUE(shows_colour(look_of(field), blue, 0));

    var.set(WHITE_STYLE); // any write draws the field unhovered
    EXPECT_FALSE(field->hovered());
    EXPECT_FALSE(shows_colour(look_of(field), blue, 0));

    QApplication::sendEvent(field, &enter);
    // A leave event clears the hover set by the enter just before.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(field, &leave);
    EXPECT_FALSE(field->hovered());
}

TEST_F(DropdownFixture, ListOpensBelowTheFieldAndAPickWritesClosesAndHovers) {
    QPointer<DropdownList> list = open();
    ASSERT_FALSE(list.isNull());
    EXPECT_TRUE(list->isVisible());
    const QPoint at = field->mapToGlobal(QPoint(0, 0));
    // The list sits 28 pixels below the field's top, the 26-pixel field plus a 2-pixel gap, and is
    // 140 wide and 58 high for two options.
    EXPECT_EQ(list->geometry(), QRect(at.x(), at.y() + 28, 140, 58));
    EXPECT_TRUE(list->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(list->windowFlags() & Qt::WindowStaysOnTopHint);

    QWidget* second_row = list->childAt(20, 1 + 28 + 14);
    ASSERT_NE(second_row, nullptr);
    QTest::mouseClick(second_row, Qt::RightButton);
    EXPECT_EQ(writes, 0);
    QTest::mouseClick(second_row, Qt::LeftButton);
    EXPECT_EQ(var.get(), WHITE_STYLE);
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(field->hovered()); // keeps the blue border until the pointer moves
    // After a pick the list goes away through a deferred delete, so the QPointer is polled until
    // it reads null.
    EXPECT_TRUE(settle([&] { return list.isNull(); }));

    // The entry already shown still writes, so the page saves again.
    list = open();
    ASSERT_FALSE(list.isNull());
    QTest::mouseClick(list->childAt(20, 1 + 28 + 14), Qt::LeftButton);
    EXPECT_EQ(var.get(), WHITE_STYLE);
    EXPECT_EQ(writes, 2);
}

TEST_F(DropdownFixture, ListClosesWhenItLosesTheFocus) {
    QPointer<DropdownList> list = open();
    ASSERT_FALSE(list.isNull());
    // The list must hold the focus first, or losing it would not be exercised.
    ASSERT_TRUE(settle([&] { return list->isActiveWindow(); }));

    // Something else takes the focus: another window of the program.
    QWidget other;
    other.show();
    other.activateWindow();
    EXPECT_TRUE(settle([&] { return list.isNull(); }));
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(var.get(), DEFAULT_STYLE);
}

TEST(SettingsCard, StacksFromTheTopAndPlacesTheRowBand) {
    QWidget page;
    page.resize(500, 600);
    QWidget* first = create_settings_card(&page, QStringLiteral("常规设置"), 140);
    QWidget* low = create_settings_card(&page, QStringLiteral("通知设置"), 55);
    QWidget* low_canvas = low->parentWidget();
    // Rows that fill the first card's band, and some that the low card has
    // no band for.
    for (QWidget* content : {first, low}) {
        auto* rows = new QWidget(content);
        rows->setFixedHeight(80);
        content->layout()->addWidget(rows);
    }
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    QWidget* canvas = first->parentWidget();
    // s(20) each side and s(10) above around the canvas; the band inside it.
    EXPECT_EQ(canvas->parentWidget()->geometry(), QRect(0, 0, 500, 160));
    EXPECT_EQ(canvas->geometry(), QRect(20, 10, 460, 140));
    EXPECT_EQ(first->geometry(), QRect(20, 50, 420, 80));
    EXPECT_EQ(first->palette().color(QPalette::Window), QColor("#f7f9ff"));
    // The low card stacks directly under the first card's 160 pixels; its design height 55 is
    // below the 60 a band needs.
    EXPECT_EQ(low_canvas->parentWidget()->geometry().top(), 160);

    // A new width moves the band of the first card; the low card has none,
    // so its rows keep their place.
    const QRect untouched = low->geometry();
    page.resize(400, 600);
    // The new width reaches the canvas through the layout, so it is waited for: 400 − 2 × 20 =
    // 360, and the band becomes 360 − 40 = 320.
    ASSERT_TRUE(settle([&] { return canvas->width() == 360; }));
    EXPECT_EQ(first->geometry(), QRect(20, 50, 320, 80));
    EXPECT_EQ(low->geometry(), untouched);

    const QImage look = look_of(canvas);
    EXPECT_EQ(look.pixelColor(0, 0), QColor(cellora::palette::PAGE)); // outside the rounding
    EXPECT_EQ(look.pixelColor(230, 3), QColor("#f7f9ff"));            // card face
    EXPECT_TRUE(shows_colour(look.copy(0, 0, 230, 50), QColor("#6b6f80"), 0)); // title
}

} // namespace
} // namespace cellora
