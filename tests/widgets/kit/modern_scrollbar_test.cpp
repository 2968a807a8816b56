#include "widgets/modern_scrollbar.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace cellora {
namespace {

constexpr int PAD = 4;
constexpr int MIN_LENGTH = 30;

TEST(ThumbGeometry, MatchesTheExamplesOfA400PixelBar) {
    struct Case {
        double first, last;
        double top, bottom, y1, y2;
    };
    const Case cases[] = {
        {0.25, 0.5, 100, 200, 103, 197},
        {0.0, 0.05, 0, 30, 3, 27},       // minimum length, moved to the top
        {0.96, 1.0, 370, 400, 373, 397}, // minimum length, moved to the bottom
        {0.5, 0.52, 189, 219, 192, 216}, // minimum length, centred on 204
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const auto thumb = thumb_geometry(c.first, c.last, 400, 14, PAD, MIN_LENGTH);
        ASSERT_TRUE(thumb.has_value());
        EXPECT_DOUBLE_EQ(thumb->pill_top, c.top);
        EXPECT_DOUBLE_EQ(thumb->pill_bottom, c.bottom);
        EXPECT_DOUBLE_EQ(thumb->y1, c.y1);
        EXPECT_DOUBLE_EQ(thumb->y2, c.y2);
        EXPECT_DOUBLE_EQ(thumb->x, 7.0);
        EXPECT_EQ(thumb->line_width, 6);
    }
    EXPECT_FALSE(thumb_geometry(0.0, 1.0, 400, 14, PAD, MIN_LENGTH));
    EXPECT_FALSE(thumb_geometry(0.25, 0.5, 0, 14, PAD, MIN_LENGTH));
}

TEST(ThumbGeometry, CorrectionsRunTopFirstThenBottom) {
    // A bar shorter than the minimum: the top correction puts the pill at
    // [0, 30], then the bottom one moves it to end at the bar's end.
    const auto short_bar = thumb_geometry(0.1, 0.2, 20, 14, PAD, MIN_LENGTH);
    ASSERT_TRUE(short_bar);
    EXPECT_DOUBLE_EQ(short_bar->pill_top, -10);
    EXPECT_DOUBLE_EQ(short_bar->pill_bottom, 20);
    // A narrow bar still draws a 2-pixel line, and the line never turns
    // round on itself when the pill is shorter than its width.
    const auto narrow = thumb_geometry(0.5, 0.501, 400, 6, PAD, 0);
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->line_width, 2);
    EXPECT_DOUBLE_EQ(narrow->y1, 201);
    EXPECT_DOUBLE_EQ(narrow->y2, 201);
}

TEST(ScrollbarState, TrackPressesCentreTheViewOnThePointUnclamped) {
    struct Case {
        double first, last, y;
        std::optional<double> sent;
    };
    const Case cases[] = {
        {0.0, 0.25, 200, 0.375},
        {0.0, 0.25, 390, 0.85},        // beyond 1 − view size; the view confines itself
        {0.5, 0.75, 10, -0.1},         // above the top
        {0.0, 1.0, 200, std::nullopt}, // everything visible: nothing happens
    };
    for (const Case& c : cases) {
        ScrollbarState state;
        state.set(c.first, c.last);
        const auto sent = state.press(c.y, 400, false);
        ASSERT_EQ(sent.has_value(), c.sent.has_value()) << c.y;
        if (sent) {
            EXPECT_DOUBLE_EQ(*sent, *c.sent);
        }
        EXPECT_FALSE(state.dragging());
    }
}

TEST(ScrollbarState, DragFollowsThePointerWithinTheContent) {
    ScrollbarState state;
    state.set(0.25, 0.5);
    EXPECT_FALSE(state.drag(300, 400)); // not dragging yet
    EXPECT_FALSE(state.press(150, 400, true));
    ASSERT_TRUE(state.dragging());
    struct Case {
        double y, sent;
    };
    for (const Case& c :
         {Case{190, 0.35}, Case{150, 0.25}, Case{-500, 0.0}, Case{2000, 0.75}, Case{450, 0.75}}) {
        const auto sent = state.drag(c.y, 400);
        ASSERT_TRUE(sent);
        EXPECT_DOUBLE_EQ(*sent, c.sent) << c.y;
    }
}

TEST(ScrollbarState, ThumbToneFollowsPointerAndDrag) {
    ScrollbarState state;
    state.enter();
    EXPECT_EQ(state.tone(), ThumbTone::Hover);
    state.set(0.0, 0.5); // the view reports while the pointer rests on the bar
    EXPECT_EQ(state.tone(), ThumbTone::Rest);
    state.press(10, 400, true);
    EXPECT_EQ(state.tone(), ThumbTone::Hover);
    state.leave(); // dragging keeps it dark outside the bar
    state.set(0.1, 0.6);
    EXPECT_EQ(state.tone(), ThumbTone::Hover);
    state.release(true);
    EXPECT_EQ(state.tone(), ThumbTone::Hover);
    EXPECT_FALSE(state.dragging());

    state.press(10, 400, true);
    state.release(false);
    EXPECT_EQ(state.tone(), ThumbTone::Rest);
    state.enter();
    state.leave();
    EXPECT_EQ(state.tone(), ThumbTone::Rest);
}

TEST(ScrollbarState, ReleaseBoundsIncludeTheFarEdges) {
    EXPECT_TRUE(point_in_bar(0, 0, 14, 400));
    EXPECT_TRUE(point_in_bar(14, 400, 14, 400));
    EXPECT_FALSE(point_in_bar(15, 200, 14, 400));
    EXPECT_FALSE(point_in_bar(7, -1, 14, 400));
}

// The widget: presses, drags outside the bar and releases, with a view that
// records what the bar asks of it.
class ScrollbarWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        bar = new ModernScrollbar(&window, {[this](double f) { sent.push_back(f); }});
        bar->setGeometry(0, 0, bar->width(), 400);
        window.resize(100, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        bar->set(0.25, 0.5);
    }

    // The press grabbed the pointer, so these reach the bar wherever they are.
    void move_to(QPoint at) { QTest::mouseMove(bar, at); }
    void release_at(QPoint at) { QTest::mouseRelease(bar, Qt::LeftButton, {}, at); }

    QWidget window;
    ModernScrollbar* bar = nullptr;
    std::vector<double> sent;
};

TEST_F(ScrollbarWidgetTest, DragsThumbBeyondTheBarAndLightensOnReleaseOutside) {
    EXPECT_EQ(bar->width(), 14);
    EXPECT_EQ(bar->thumb_paint_color(), QColor("#c1c1c1"));
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(7, 150));
    EXPECT_TRUE(bar->state().dragging());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(bar->thumb_paint_color(), QColor("#a8a8a8"));

    move_to({7, 190});
    move_to({60, -300}); // far outside, still dragging
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_DOUBLE_EQ(sent[0], 0.35);
    EXPECT_DOUBLE_EQ(sent[1], 0.0);
    release_at({60, -300});
    EXPECT_FALSE(bar->state().dragging());
    EXPECT_EQ(bar->thumb_paint_color(), QColor("#c1c1c1"));
}

TEST_F(ScrollbarWidgetTest, ReleaseOnTheBarKeepsTheDarkThumb) {
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(7, 150));
    release_at({14, 400});
    EXPECT_EQ(bar->thumb_paint_color(), QColor("#a8a8a8"));
}

TEST_F(ScrollbarWidgetTest, TrackPressSendsTheCentredFraction) {
    // Beside the pill (x 1 is in the inset) counts as the track.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(7, 380));
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(1, 150));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_DOUBLE_EQ(sent[0], 380.0 / 400 - 0.125);
    EXPECT_DOUBLE_EQ(sent[1], 150.0 / 400 - 0.125);
    EXPECT_FALSE(bar->state().dragging());

    bar->set(0.0, 1.0);
    EXPECT_FALSE(bar->thumb().has_value());
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(7, 200));
    EXPECT_EQ(sent.size(), 2u);
}

} // namespace
} // namespace cellora
