/*
 * Tests AnimatedNotebook's tab switch in two layers: the pure step maths (ease per step, page
 * offsets, tab colour blend with per-channel truncation, slide direction) and a live notebook
 * whose timers are captured through set_scheduler and run one at a time. Each captured callback
 * keeps its delay, so a test checks both what a timer does and how long it asked to wait: the
 * first indicator delay, the retry once the window is shown, and SWITCH_INTERVAL_MS between steps.
 * A switch runs its first step inside the click or select, then one step per timer, and clicks and
 * selects made meanwhile are dropped. A last test runs a switch on real timers.
 */
#include "widgets/animated_notebook.h"

#include "widgets/ui_scale.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <deque>

namespace cellora {
namespace {

// Step 1 colours use the eased value: the old tab goes from #007bff toward #666666 with t = 0.187,
// red 0 + 0.187 × 102 = 19.07 → 0x13, green 123 − 3.93 → 0x77, blue 255 − 28.6 → 0xe2; the new
// tab's red is 102 − 19.07 → 0x52.
TEST(SwitchMath, EaseAndTabColoursPerStep) {
    struct Case {
        int step;
        double ease;
        const char* old_tab;
        const char* new_tab;
    };
    const Case cases[] = {
        {1, 0.187, "#1377e2", "#526982"},
        {3, 0.488, nullptr, nullptr},
        {8, 0.8984, nullptr, nullptr},
        {15, 1.0, "#666666", "#007bff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_NEAR(switch_ease(c.step), c.ease, 5e-4);
        const SwitchFrame frame = switch_frame(c.step, slide_offsets(0, 3), {0, 10}, {100, 30});
        // For a switch from 0 to 3 the new page starts one width to the right and the old one ends
        // one width to the left, so the offsets are 1 − ease and −ease.
        EXPECT_NEAR(frame.new_page_x, 1.0 - c.ease, 5e-4);
        EXPECT_NEAR(frame.old_page_x, -c.ease, 5e-4);
        if (c.old_tab != nullptr) {
            EXPECT_EQ(frame.old_tab_color, c.old_tab);
            EXPECT_EQ(frame.new_tab_color, c.new_tab);
        }
    }
    // The last frame already stands where the switch ends.
    EXPECT_EQ(switch_ease(SWITCH_STEPS), 1.0);
    const SwitchFrame last = switch_frame(SWITCH_STEPS, slide_offsets(3, 1), {200, 40}, {60, 50});
    EXPECT_EQ(last.new_page_x, 0.0);
    EXPECT_EQ(last.old_page_x, 1.0);
    // The last two arguments give the line's start and end as x and width; the last frame reaches
    // 60 and 50 exactly.
    EXPECT_EQ(last.line_x, 60.0);
    EXPECT_EQ(last.line_width, 50.0);
    EXPECT_EQ(SWITCH_INTERVAL_MS, 16);
}

TEST(SwitchMath, InterpolatedColoursTruncateEachChannel) {
    struct Case {
        const char* from;
        const char* to;
        double t;
        const char* expected;
    };
    const Case cases[] = {
        {"#007bff", "#666666", 0.0, "#007bff"},
        {"#007bff", "#666666", 1.0, "#666666"},
        {"#007BFF", "#666", 1.0, "#666666"},
        {"#000000", "#ffffff", 0.999, "#fefefe"}, // 254.7 stays 254
        {"#ffffff", "#000000", 0.999, "#000000"}, // 0.255 stays 0
        {"#0a0", "#fff", 0.5, "#7fd47f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " → " + c.to);
        EXPECT_EQ(interpolate_color(c.from, c.to, c.t), c.expected);
    }
    // Empty, too short, missing '#', non-hex and too long strings are all rejected with
    // std::invalid_argument.
    for (const char* bad : {"", "#12", "007bff", "#00zz11", "#1234567"})
        EXPECT_THROW(interpolate_color(bad, "#000000", 0.5), std::invalid_argument) << bad;
}

TEST(SwitchMath, HigherIndexSlidesLeftLowerSlidesRight) {
    const SlideOffsets forward = slide_offsets(0, 3);
    EXPECT_EQ(forward.new_start, 1.0);
    EXPECT_EQ(forward.old_end, -1.0);
    const SlideOffsets back = slide_offsets(3, 1);
    EXPECT_EQ(back.new_start, -1.0);
    EXPECT_EQ(back.old_end, 1.0);
}

// A notebook with four pages in a shown window, whose timers the test runs
// by hand.
class NotebookTest : public ::testing::Test {
protected:
    // A captured timer: the delay it asked for and the callback it would run.
    struct Pending {
        int delay_ms;
        std::function<void()> run;
    };

    void SetUp() override {
        window.resize(600, 400);
        auto* layout = new QVBoxLayout(&window);
        notebook = new AnimatedNotebook(&window);
        layout->addWidget(notebook);
        // Installed before any page is added, so the timers the notebook schedules from then on,
        // the first line's included, wait in `pending` until run_next.
        notebook->set_scheduler([this](int delay_ms, std::function<void()> run) {
            pending.push_back({delay_ms, std::move(run)});
        });
    }

    void add_pages() {
        for (const char* text : {"电池信息", "电池记录", "耗尽预估", "设置"})
            notebook->add(new QLabel(QString::fromUtf8(text), notebook), QString::fromUtf8(text));
    }

    void show_window() {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Runs the oldest pending timer and returns its delay.
    int run_next() {
        EXPECT_FALSE(pending.empty());
        // Returning −1 on an empty queue lets a caller's delay check fail instead of reading an
        // empty deque.
        if (pending.empty()) return -1;
        Pending next = std::move(pending.front());
        pending.pop_front();
        next.run();
        return next.delay_ms;
    }

    // Every timer during a switch must ask for SWITCH_INTERVAL_MS.
    void finish_switch() {
        while (notebook->animation_running()) EXPECT_EQ(run_next(), SWITCH_INTERVAL_MS);
    }

    QString color_of(int index) const {
        return notebook->tab_label(index)->palette().color(QPalette::WindowText).name();
    }
    bool bold(int index) const { return notebook->tab_label(index)->font().bold(); }

    QRect expected_line(int index) const {
        const QRect frame = notebook->tab_frame(index)->geometry();
        // QRect::bottom is the last row inside the frame, so bottom() + 1 − s(3) puts an s(3)-high
        // bar flush with its lower edge.
        return {frame.x(), frame.bottom() + 1 - s(3), frame.width(), s(3)};
    }

    QWidget window;
    AnimatedNotebook* notebook = nullptr;
    std::deque<Pending> pending;
};

TEST_F(NotebookTest, FirstPageShowsAtOnceAndItsLineOnceTheTabIsLaidOut) {
    add_pages();
    EXPECT_EQ(notebook->current_index(), 0);
    EXPECT_EQ(notebook->page_offset(0), 0.0);
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(notebook->page_offset(i).has_value()) << i;
    EXPECT_EQ(color_of(0), "#007bff");
    EXPECT_TRUE(bold(0));
    EXPECT_EQ(color_of(1), "#666666");
    EXPECT_FALSE(bold(1));

    // The line waits 100 ms; a window never shown has no tabs laid out, and
    // nothing polls while it stays hidden (a start in the tray).
    EXPECT_EQ(notebook->sliding_indicator()->width(), 0);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(run_next(), INDICATOR_FIRST_DELAY_MS);
    EXPECT_EQ(notebook->sliding_indicator()->width(), 0);
    EXPECT_TRUE(pending.empty());

    show_window();
    // Showing the window scheduled a retry; running it places the line now that the tab has a
    // size.
    EXPECT_EQ(run_next(), INDICATOR_RETRY_MS);
    EXPECT_TRUE(pending.empty());
    EXPECT_GT(notebook->sliding_indicator()->width(), 1);
    EXPECT_EQ(notebook->sliding_indicator()->geometry(), expected_line(0));
    const QWidget* page = notebook->page(0);
    EXPECT_EQ(page->geometry(), QRect(QPoint(0, 0), notebook->container()->size()));
    EXPECT_TRUE(page->isVisible());
}

TEST_F(NotebookTest, SwitchSlidesPagesLineAndColoursAndDropsClicksMeanwhile) {
    add_pages();
    show_window();
    run_next(); // the first page's line
    const QRect end_line = expected_line(3);

    QTest::mouseClick(notebook->tab_label(3), Qt::LeftButton);
    // Step 1 runs inside the click: the new page enters from the right.
    ASSERT_TRUE(notebook->animation_running());
    // New page at 1 − 0.187 = 0.813 to the right, old page at −0.187; the current index and the
    // bold type change only at the end of the switch.
    EXPECT_NEAR(*notebook->page_offset(3), 0.813, 5e-4);
    EXPECT_NEAR(*notebook->page_offset(0), -0.187, 5e-4);
    EXPECT_EQ(color_of(0), "#1377e2");
    EXPECT_EQ(color_of(3), "#526982");
    EXPECT_TRUE(bold(0));
    EXPECT_FALSE(bold(3));
    EXPECT_EQ(notebook->current_index(), 0);

    // Neither a click nor a select interrupts or queues behind the switch.
    QTest::mouseClick(notebook->tab_label(1), Qt::LeftButton);
    notebook->select(2);
    notebook->animate_switch(1);

    int steps = 1;
    while (notebook->animation_running()) {
        EXPECT_EQ(run_next(), SWITCH_INTERVAL_MS);
        ++steps;
    }
    // One step ran inside the click and SWITCH_STEPS more ran on timers; nothing is left queued,
    // so the dropped requests started no second switch.
    EXPECT_EQ(steps, SWITCH_STEPS + 1);
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(notebook->current_index(), 3);
    EXPECT_FALSE(notebook->page_offset(0).has_value());
    EXPECT_FALSE(notebook->page(0)->isVisible());
    EXPECT_EQ(notebook->page_offset(3), 0.0);
    EXPECT_EQ(notebook->page(3)->x(), 0);
    EXPECT_FALSE(notebook->page_offset(1).has_value());
    EXPECT_FALSE(notebook->page_offset(2).has_value());
    EXPECT_EQ(notebook->sliding_indicator()->geometry(), end_line);
    EXPECT_EQ(color_of(3), "#007bff");
    EXPECT_TRUE(bold(3));
    EXPECT_EQ(color_of(0), "#666666");
    EXPECT_FALSE(bold(0));
}

TEST_F(NotebookTest, LowerIndexEntersFromTheLeft) {
    add_pages();
    show_window();
    run_next();
    notebook->select(3);
    finish_switch();

    notebook->select(1);
    // Going from 3 to 1 mirrors the forward case: new page at −0.813, old at +0.187.
    EXPECT_NEAR(*notebook->page_offset(1), -0.813, 5e-4);
    EXPECT_NEAR(*notebook->page_offset(3), 0.187, 5e-4);
    EXPECT_LT(notebook->page(1)->x(), 0);
    EXPECT_GT(notebook->page(3)->x(), 0);
    finish_switch();
    EXPECT_EQ(notebook->current_index(), 1);
    EXPECT_EQ(notebook->sliding_indicator()->geometry(), expected_line(1));
}

TEST_F(NotebookTest, EveryPartOfAnInactiveTabTakesTheClickButTheActiveOneDoesNot) {
    add_pages();
    show_window();
    run_next();
    // Clicking the active tab's label or frame starts no switch and schedules nothing.
    QTest::mouseClick(notebook->tab_label(0), Qt::LeftButton);
    QTest::mouseClick(notebook->tab_frame(0), Qt::LeftButton);
    EXPECT_FALSE(notebook->animation_running());
    EXPECT_TRUE(pending.empty());

    const std::function<QWidget*(int)> parts[] = {
        [&](int i) { return notebook->tab_frame(i); },
        [&](int i) { return notebook->tab_label(i); },
        [&](int i) { return notebook->tab_spacer(i); },
    };
    int target = 1;
    for (const auto& part : parts) {
        QTest::mouseClick(part(target), Qt::LeftButton);
        EXPECT_TRUE(notebook->animation_running()) << target;
        finish_switch();
        EXPECT_EQ(notebook->current_index(), target);
        // Alternating between 1 and 2 keeps each click on a tab that is not active.
        target = target == 1 ? 2 : 1;
    }
    // Only the left button switches.
    QTest::mouseClick(notebook->tab_label(3), Qt::RightButton);
    EXPECT_FALSE(notebook->animation_running());
}

TEST_F(NotebookTest, PendingFirstLineDoesNotOverrideASwitch) {
    add_pages();
    show_window();
    // The user switches before the first page's line has been placed.
    notebook->select(2);
    while (!pending.empty()) run_next();
    EXPECT_EQ(notebook->current_index(), 2);
    EXPECT_EQ(notebook->sliding_indicator()->geometry(), expected_line(2));
}

TEST_F(NotebookTest, SwitchInAHiddenWindowPlacesTheLineOnceShown) {
    add_pages();
    notebook->select(3);
    while (notebook->animation_running()) run_next();
    EXPECT_EQ(notebook->current_index(), 3);
    while (!pending.empty()) run_next(); // hidden: the line waits for the show
    show_window();
    // Showing schedules the placement that the hidden window skipped.
    ASSERT_FALSE(pending.empty());
    while (!pending.empty()) run_next();
    EXPECT_EQ(notebook->sliding_indicator()->geometry(), expected_line(3));
}

TEST_F(NotebookTest, PreloadLaysOutHiddenPagesButLeavesTheShownOneAlone) {
    add_pages();
    show_window();
    auto* chart_page = notebook->page(1);
    auto* inner = new QLabel("x", chart_page);
    (new QVBoxLayout(chart_page))->addWidget(inner);
    // Preloading sizes the hidden page to the container and runs its layout: the label fills the
    // width less twice the layout's left margin, while the page stays hidden and gets no offset.
    notebook->preload_page(1);
    EXPECT_EQ(chart_page->size(), notebook->container()->size());
    EXPECT_EQ(inner->width(),
              chart_page->width() - 2 * chart_page->layout()->contentsMargins().left());
    EXPECT_FALSE(notebook->page_offset(1).has_value());
    EXPECT_FALSE(chart_page->isVisible());

    // Preloading the shown page leaves its offset at 0 and keeps it visible.
    notebook->preload_page(0);
    EXPECT_EQ(notebook->page_offset(0), 0.0);
    EXPECT_TRUE(notebook->page(0)->isVisible());
}

// No scheduler is installed, so the switch runs on the notebook's own timers and is awaited with
// qWaitFor.
TEST(Notebook, RunsOnRealTimers) {
    QWidget window;
    window.resize(500, 300);
    auto* layout = new QVBoxLayout(&window);
    auto* notebook = new AnimatedNotebook(&window);
    layout->addWidget(notebook);
    for (const char* text : {"一", "二", "三"}) notebook->add(new QWidget, QString::fromUtf8(text));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notebook->sliding_indicator()->width() > 1; }));

    notebook->select(2);
    EXPECT_TRUE(notebook->animation_running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notebook->animation_running(); }));
    EXPECT_EQ(notebook->current_index(), 2);
    EXPECT_EQ(notebook->page_offset(2), 0.0);
    EXPECT_FALSE(notebook->page_offset(0).has_value());
}

} // namespace
} // namespace cellora
