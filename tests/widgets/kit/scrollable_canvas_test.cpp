#include "widgets/scrollable_canvas.h"

#include "widgets/modern_scrollbar.h"

// Pointer moves go through the window system layer, which is what turns
// them into enter and leave events of the widgets below the pointer.
#define QTEST_QPA_MOUSE_HANDLING
#include <QCursor>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace cellora {
namespace {

TEST(WheelUnits, WholeNotchesOnlyTruncatedTowardZero) {
    struct Case {
        int delta, units;
    };
    for (const Case& c : {Case{120, -1}, Case{-120, 1}, Case{240, -2}, Case{-240, 2}, Case{60, 0},
                          Case{-119, 0}, Case{359, -2}, Case{0, 0}})
        EXPECT_EQ(wheel_units(c.delta), c.units) << c.delta;
}

TEST(ViewFractions, ViewStaysInsideItsContent) {
    struct Case {
        double fraction;
        int offset;
    };
    // 200 visible of 1000.
    for (const Case& c : {Case{0.25, 250}, Case{-0.1, 0}, Case{0.85, 800}, Case{1.5, 800}})
        EXPECT_EQ(offset_for_fraction(c.fraction, 200, 1000), c.offset) << c.fraction;
    EXPECT_EQ(offset_for_fraction(0.5, 200, 150), 0); // content that fits stays at the top

    const ViewFractions middle = view_fractions(250, 200, 1000);
    EXPECT_DOUBLE_EQ(middle.first, 0.25);
    EXPECT_DOUBLE_EQ(middle.last, 0.45);
    const ViewFractions fits = view_fractions(0, 200, 150);
    EXPECT_EQ(fits.first, 0.0);
    EXPECT_EQ(fits.last, 1.0);
}

// A window with a "tab row" above a scrolled area whose content is
// `content_height` pixels high.
class ScrollableCanvasTest : public ::testing::Test {
protected:
    void build(int content_height, WheelArea area = WheelArea::WholeArea) {
        window.resize(320, 260);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        tab_row = new QWidget(&window);
        tab_row->setFixedHeight(40);
        layout->addWidget(tab_row);
        scrolled = new ScrollableCanvas(&window, {0, area});
        layout->addWidget(scrolled, 1);
        auto* content_layout = new QVBoxLayout(scrolled->inner());
        content_layout->setContentsMargins(0, 0, 0, 0);
        content = new QWidget(scrolled->inner());
        content->setFixedHeight(content_height);
        content_layout->addWidget(content);
        // The pointer starts away from the new window, then comes in over the
        // tab row, outside the scrolled area.
        QCursor::setPos(5000, 5000);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        QTest::mouseMove(tab_row);
    }

    static void wheel(QWidget* target, int delta) {
        const QPointF at(5, 5);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &event);
    }

    int unit() const { return scroll_unit_pixels(scrolled->canvas()->height()); }

    void TearDown() override { remove_wheel_handler(); }

    QWidget window;
    QWidget* tab_row = nullptr;
    ScrollableCanvas* scrolled = nullptr;
    QWidget* content = nullptr;
};

TEST_F(ScrollableCanvasTest, InnerFrameSpansTheWidthAndTheThumbFollowsTheView) {
    build(1000);
    QWidget* canvas = scrolled->canvas();
    EXPECT_EQ(canvas->height(), 220);
    EXPECT_EQ(scrolled->content_height(), 1000);
    EXPECT_EQ(scrolled->inner()->width(), canvas->width());
    EXPECT_EQ(canvas->width() + scrolled->scrollbar()->width(), 320);
    // The bar keeps s(2) free above and below.
    EXPECT_EQ(scrolled->scrollbar()->geometry().top(), 2);
    EXPECT_EQ(scrolled->scrollbar()->height(), 216);
    ASSERT_TRUE(scrolled->scrollbar()->thumb().has_value());

    // A track press near the bottom asks for more than the view can give:
    // the view shows its end and the thumb sits at the bottom.
    QTest::mouseClick(scrolled->scrollbar(), Qt::LeftButton, {}, QPoint(7, 210));
    EXPECT_EQ(scrolled->y_offset(), 1000 - 220);
    EXPECT_EQ(scrolled->inner()->y(), -(1000 - 220));
    EXPECT_DOUBLE_EQ(scrolled->scrollbar()->thumb()->pill_bottom, 216);

    window.resize(400, 260);
    QCoreApplication::processEvents();
    EXPECT_EQ(scrolled->inner()->width(), canvas->width());
}

TEST_F(ScrollableCanvasTest, ContentThatFitsHasNoThumbAndIgnoresPressesAndWheel) {
    build(120);
    EXPECT_FALSE(scrolled->scrollbar()->thumb().has_value());
    QTest::mouseClick(scrolled->scrollbar(), Qt::LeftButton, {}, QPoint(7, 200));
    QTest::mouseMove(content, QPoint(20, 20));
    ASSERT_TRUE(has_wheel_handler());
    wheel(content, -240);
    EXPECT_EQ(scrolled->y_offset(), 0);
    EXPECT_EQ(scrolled->inner()->y(), 0);
}

TEST_F(ScrollableCanvasTest, WheelScrollsWholeNotchesWhileThePointerIsInside) {
    build(1000);
    wheel(content, -120); // pointer not inside yet
    EXPECT_EQ(scrolled->y_offset(), 0);

    QTest::mouseMove(content, QPoint(20, 20));
    ASSERT_TRUE(has_wheel_handler());
    wheel(content, -240);
    EXPECT_EQ(scrolled->y_offset(), 2 * unit());
    wheel(content, 60);
    EXPECT_EQ(scrolled->y_offset(), 2 * unit());
    wheel(tab_row, 120); // the slot is application-wide
    EXPECT_EQ(scrolled->y_offset(), unit());

    // Over the tab row the wheel no longer scrolls the area.
    QTest::mouseMove(tab_row);
    EXPECT_FALSE(has_wheel_handler());
    wheel(content, -240);
    EXPECT_EQ(scrolled->y_offset(), unit());
}

TEST_F(ScrollableCanvasTest, ListVariantScrollsOnlyOverItsCanvas) {
    build(1000, WheelArea::CanvasOnly);
    QTest::mouseMove(scrolled->scrollbar(), QPoint(7, 100));
    EXPECT_FALSE(has_wheel_handler());
    QTest::mouseMove(content, QPoint(20, 20));
    EXPECT_TRUE(has_wheel_handler());
}

TEST(WheelSlot, OneSlotForTheWholeApplication) {
    QWidget target;
    int a = 0, b = 0;
    const QObject owner_a, owner_b;
    install_wheel_handler(&owner_a, [&](int delta) { a += delta; });
    install_wheel_handler(&owner_b, [&](int delta) { b += delta; });
    QWheelEvent event(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&target, &event);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 120);
    remove_wheel_handler_of(&owner_a); // not the installer: stays
    EXPECT_TRUE(has_wheel_handler());
    remove_wheel_handler(); // clears whoever installed it
    EXPECT_FALSE(has_wheel_handler());
    QCoreApplication::sendEvent(&target, &event);
    EXPECT_EQ(b, 120);
}

} // namespace
} // namespace cellora
