// The history page on its own, fed by a hand-made session source: its two
// views and the switch between them, the icon buttons, the session list and
// its refresh rule; and the page inside the main window.
#include "core/palette.h"
#include "ui/history_page.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <stdexcept>
#include <utility>

#include "platform/sim/sim_battery.h"
#include "support/temp_dir.h"
#include "support/test_clock.h"
#include "ui/main_window.h"
#include "ui/range_chooser.h"
#include "ui/session_list.h"
#include "widgets/chart_widget.h"
#include "widgets/modern_scrollbar.h"
#include "widgets/scrollable_canvas.h"
#include "widgets/ui_scale.h"

namespace cellora {
namespace {

// The day the source reports as today; it matches the date of the sessions built below and of the
// fixture's `now`.
constexpr CalendarDate TODAY{2025, 3, 14};

// `count` sessions of one hour each, newest first, alternating between
// discharging and charging.
std::vector<HistorySession> make_sessions(std::size_t count) {
    std::vector<HistorySession> sessions;
    sessions.reserve(count);
    // The newest session ends at noon on that day. For example, session 0 runs from 11:00 to
    // 12:00, discharging from 90 to 40, and session 1 runs from 09:59 to 10:59, charging from 40
    // to 90.
    LocalTime end = from_civil({2025, 3, 14, 12, 0, 0, 0});
    for (std::size_t i = 0; i < count; ++i) {
        const bool charging = i % 2 == 1;
        const LocalTime start = add_seconds(end, -3600);
        sessions.push_back({start, end, charging ? 40.0 : 90.0, charging ? 90.0 : 40.0,
                            charging ? STATE_CHARGING : STATE_ON_BATTERY, 3600});
        // The next, older session ends one minute before this one began, so no two sessions touch.
        end = add_seconds(start, -60);
    }
    return sessions;
}

// `b` is parsed as a colour name. Each channel is compared on its own, so with the default
// tolerance of 3, a colour off by 4 in a single channel fails.
bool near(QColor a, const char* b, int tolerance = 3) {
    const QColor c(QString::fromLatin1(b));
    return std::abs(a.red() - c.red()) <= tolerance &&
           std::abs(a.green() - c.green()) <= tolerance &&
           std::abs(a.blue() - c.blue()) <= tolerance;
}

// Members are initialised in declaration order, so `sessions`, `failing` and `now` exist before
// `page` is built from `source()`. The scheduler is installed in the constructor body, after every
// member, including `pending` and `delays`, exists.
class HistoryPageTest : public ::testing::Test {
protected:
    HistoryPageTest() {
        // Animation steps are queued instead of timed, so a test can run each step by hand and
        // check the delay it asked for.
        page.set_scheduler([this](int delay_ms, std::function<void()> run) {
            delays.push_back(delay_ms);
            pending.push_back(std::move(run));
        });
    }

    // The callbacks read the fixture's fields when they are called, so a test can change
    // `sessions`, `failing` or `now` after the page is built. Setting `failing` makes the session
    // read throw.
    HistoryListSource source() {
        return {[this] {
                    if (failing) throw std::runtime_error("no series");
                    return sessions;
                },
                [] { return std::optional<std::int64_t>{50000}; }, [] { return TODAY; },
                [this] { return now; }};
    }

    void show_page() {
        page.resize(600, 420);
        page.show();
        // Geometry is only real once the window is exposed. A failed assertion here leaves only
        // this helper, not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }

    // Runs the next scheduled animation step.
    void step() {
        ASSERT_FALSE(pending.empty());
        // The step is taken off the queue before it runs. A step that schedules the next one then
        // appends it behind the rest, and the front stays the oldest pending step.
        auto run = std::move(pending.front());
        pending.pop_front();
        run();
    }

    // Runs the rest of a slide.
    void finish_slide() {
        while (!pending.empty()) step();
    }

    int rebuilds() const { return page.list_holder()->rebuild_count(); }
    // The place a view rests in when no slide is running: 10 pixels in from the sides and 5 from
    // the top and bottom. For example, a 580 by 400 content area gives (10, 5, 560, 390).
    QRect normal_place() const {
        const QSize area = page.content()->size();
        return {10, 5, area.width() - 20, area.height() - 10};
    }

    std::vector<HistorySession> sessions = make_sessions(30);
    bool failing = false;
    // Half an hour after the newest fixture session ends.
    LocalTime now = from_civil({2025, 3, 14, 12, 30, 0, 0});
    HistoryPage page{source()};
    std::deque<std::function<void()>> pending;
    std::vector<int> delays;
};

TEST_F(HistoryPageTest, StartsOnTheChartWithTheChartButtonBlue) {
    show_page();
    EXPECT_EQ(page.hist_view_mode(), HistView::Chart);
    EXPECT_TRUE(page.chart_holder()->isVisible());
    EXPECT_FALSE(page.list_holder()->isVisible());
    EXPECT_EQ(page.chart_holder()->geometry(), normal_place());
    EXPECT_EQ(page.toolbar()->height(), s(HIST_TOOLBAR_HEIGHT));
    // The switcher's right end at 95 % of the toolbar.
    EXPECT_EQ(page.view_switcher()->geometry().right() + 1,
              static_cast<int>(0.95 * page.toolbar()->width()));
    EXPECT_EQ(page.chart_button()->cursor().shape(), Qt::PointingHandCursor);

    // Background inside the rounded corner, and the list glyph's middle line.
    const QImage chart = page.chart_button()->pixmap().toImage();
    const QImage list = page.list_button()->pixmap().toImage();
    ASSERT_EQ(chart.size(), QSize(s(32), s(32)));
    // These probes use fixed pixel coordinates inside the icon: (5, 5) lies on the button's
    // rounded background, and (16, 16) lies on the list glyph's middle line.
    EXPECT_TRUE(near(chart.pixelColor(5, 5), "#007bff"));
    EXPECT_TRUE(near(list.pixelColor(5, 5), "#e2e6ea"));
    EXPECT_TRUE(near(list.pixelColor(16, 16), "#6c757d", 10));
    // The page background shows outside the rounded corner.
    EXPECT_TRUE(near(chart.pixelColor(0, 0), cellora::palette::PAGE, 40));
    // Every near-white pixel of the chart icon is counted; at least 12 show that the glyph is
    // drawn.
    int white = 0;
    for (int y = 0; y < chart.height(); ++y)
        for (int x = 0; x < chart.width(); ++x) white += near(chart.pixelColor(x, y), "#ffffff");
    EXPECT_GE(white, 12) << "the chart glyph is drawn in white";

    // Switching views moves the blue ground to the list button and turns its glyph white.
    page.set_hist_view(HistView::List);
    EXPECT_TRUE(near(page.list_button()->pixmap().toImage().pixelColor(16, 16), "#ffffff", 10));
    EXPECT_TRUE(near(page.list_button()->pixmap().toImage().pixelColor(5, 5), "#007bff"));
    EXPECT_TRUE(near(page.chart_button()->pixmap().toImage().pixelColor(5, 5), "#e2e6ea"));
}

TEST_F(HistoryPageTest, TheRangeChooserLeftOfTheButtonsPassesPicksOnInBothViews) {
    std::vector<ChartRange> picked;
    page.set_range_command([&](ChartRange range) { picked.push_back(range); });
    show_page();
    RangeChooser* chooser = page.range_chooser();
    ASSERT_TRUE(chooser->isVisible());
    // The chooser ends exactly `RANGE_CHOOSER_GAP` (scaled) left of the switcher and shares its
    // vertical centre.
    EXPECT_EQ(chooser->geometry().right() + 1 + s(RANGE_CHOOSER_GAP), page.view_switcher()->x());
    EXPECT_EQ(chooser->geometry().center().y(), page.view_switcher()->geometry().center().y());
    // Clicks below show that segment 1 is Week and segment 2 is Month, so index 3 is the fourth
    // segment, selected at start.
    EXPECT_EQ(chooser->current(), 3);

    // The chosen segment in the accent colour, the others on the grey track.
    auto segment_colour = [&](int index) {
        const QRect place = chooser->segment_rect(index);
        // Each segment is sampled just inside its left edge, on its vertical middle.
        return chooser->grab().toImage().pixelColor(place.left() + 4, place.center().y());
    };
    EXPECT_TRUE(near(segment_colour(3), "#007bff"));
    EXPECT_TRUE(near(segment_colour(0), "#e2e6ea"));

    // A press is passed on; the control shows what it is told is stored.
    QTest::mouseClick(chooser, Qt::LeftButton, {}, chooser->segment_rect(1).center());
    EXPECT_EQ(picked, std::vector<ChartRange>{ChartRange::Week});
    // The press only reports the pick. The chooser keeps its old segment until the page is told
    // the stored range through `show_chart_range`.
    EXPECT_EQ(chooser->current(), 3);
    page.show_chart_range(ChartRange::Week);
    EXPECT_EQ(chooser->current(), 1);
    EXPECT_TRUE(near(segment_colour(1), "#007bff"));
    EXPECT_TRUE(near(segment_colour(3), "#e2e6ea"));

    // The list has the same chooser, in the same place.
    const QRect place = chooser->geometry();
    page.set_hist_view(HistView::List);
    // After `show`, the switch is animated, so the queued steps must run before the chooser's
    // place is compared.
    finish_slide();
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->geometry(), place);
    QTest::mouseClick(chooser, Qt::LeftButton, {}, chooser->segment_rect(2).center());
    EXPECT_EQ(picked, (std::vector<ChartRange>{ChartRange::Week, ChartRange::Month}));
    page.set_hist_view(HistView::Chart);
    finish_slide();
    EXPECT_TRUE(chooser->isVisible());
}

// The list holds the sessions of the chosen range, and follows a new range
// at once: a month of sessions is one click away.
TEST_F(HistoryPageTest, TheListHoldsTheSessionsOfTheChosenRange) {
    auto session_ending = [&](double hours_ago) {
        // A ten-minute session ending `hours_ago` before `now`.
        const LocalTime end = add_seconds(now, -hours_ago * 3600.0);
        return HistorySession{add_seconds(end, -600), end, 80.0, 70.0, STATE_ON_BATTERY, 600};
    };
    // Newest first: an hour, two days, ten days and forty days ago, and one
    // that began before the day's range and ended inside it.
    sessions = {session_ending(1), session_ending(23.9), session_ending(48), session_ending(240),
                session_ending(960)};
    show_page();
    page.set_hist_view(HistView::List);
    finish_slide();
    EXPECT_EQ(page.list_holder()->session_count(), 5u) << "全部, the default";

    const std::pair<ChartRange, std::size_t> cases[] = {
        {ChartRange::Day, 2}, {ChartRange::Week, 3}, {ChartRange::Month, 4}, {ChartRange::All, 5}};
    for (const auto& [range, count] : cases) {
        const int before = rebuilds();
        page.show_chart_range(range);
        // Each range in the table differs from the one before, so each must cause exactly one
        // rebuild.
        EXPECT_EQ(rebuilds(), before + 1) << "rebuilt at once";
        EXPECT_EQ(page.list_holder()->session_count(), count) << static_cast<int>(range);
    }
    // The same range again rebuilds nothing; the chart view rebuilds no list.
    const int before = rebuilds();
    page.show_chart_range(ChartRange::All);
    page.set_hist_view(HistView::Chart);
    finish_slide();
    page.show_chart_range(ChartRange::Day);
    // Neither repeating All nor changing the range in chart mode rebuilds the list.
    EXPECT_EQ(rebuilds(), before);
    // Back in the list, the day's range holds.
    page.set_hist_view(HistView::List);
    finish_slide();
    // The Day range picked in chart mode applies when the list comes back: 2 sessions.
    EXPECT_EQ(page.list_holder()->session_count(), 2u);
}

TEST_F(HistoryPageTest, ClickingTheActiveButtonRebuildsNothing) {
    show_page();
    IconButton* chart_button = page.chart_button();
    IconButton* list_button = page.list_button();
    // Clicking the button of the view already shown keeps both button objects, rebuilds nothing
    // and queues no step.
    QTest::mouseClick(chart_button, Qt::LeftButton);
    EXPECT_EQ(page.chart_button(), chart_button);
    EXPECT_EQ(page.list_button(), list_button);
    EXPECT_EQ(rebuilds(), 0);
    EXPECT_TRUE(pending.empty());

    QTest::mouseClick(list_button, Qt::LeftButton);
    EXPECT_EQ(page.hist_view_mode(), HistView::List);
    // After the switch, `list_button()` returns a different object than before the click.
    EXPECT_NE(page.list_button(), list_button);
    EXPECT_EQ(rebuilds(), 1);
}

// The page has not been shown yet, so the switch hides and shows the holders directly. It queues
// no slide step and makes no snapshot label.
TEST_F(HistoryPageTest, SwitchBeforeLayoutIsImmediate) {
    page.set_hist_view(HistView::List);
    EXPECT_TRUE(pending.empty());
    EXPECT_FALSE(page.list_holder()->isHidden());
    EXPECT_TRUE(page.chart_holder()->isHidden());
    EXPECT_EQ(rebuilds(), 1);
    page.set_hist_view(HistView::Chart);
    EXPECT_TRUE(pending.empty());
    EXPECT_TRUE(page.list_holder()->isHidden());
    EXPECT_FALSE(page.chart_holder()->isHidden());
    EXPECT_EQ(page.snapshot_label(), nullptr);
}

TEST_F(HistoryPageTest, TheIncomingViewSlidesUpInTenEasedSteps) {
    show_page();
    // Each entry is (1 − k/10)² for k = 1 to 10: the item's offset below its resting place after
    // each step. With a distance of 40, the offsets run 32, 26, 20 and so on down to 0.
    const double above[] = {0.81, 0.64, 0.49, 0.36, 0.25, 0.16, 0.09, 0.04, 0.01, 0.0};
    const int distance = s(HIST_SLIDE_DISTANCE);
    const auto expect_steps = [&](QWidget* item) {
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(i + 1);
            // The first position is set by `set_hist_view` itself; each later one needs one step.
            if (i > 0) step();
            EXPECT_EQ(item->geometry(), normal_place().translated(
                                            0, static_cast<int>(std::lround(distance * above[i]))));
        }
    };

    // To the list: the mode, the key and the buttons change at once, the list
    // is built and slides over the chart.
    page.set_hist_view(HistView::List);
    EXPECT_EQ(page.hist_view_mode(), HistView::List);
    EXPECT_TRUE(near(page.list_button()->pixmap().toImage().pixelColor(5, 5), "#007bff"));
    EXPECT_EQ(rebuilds(), 1);
    EXPECT_TRUE(page.chart_holder()->isVisible());
    expect_steps(page.list_holder());
    // After the last offset of 0, one more step finishes the slide: it hides the outgoing view.
    step(); // the eleventh ends it
    EXPECT_TRUE(pending.empty());
    EXPECT_FALSE(page.chart_holder()->isVisible());
    EXPECT_TRUE(page.list_holder()->isVisible());
    EXPECT_EQ(page.list_holder()->geometry(), normal_place());

    // To the chart: a still picture at the chart's final size slides instead.
    page.set_hist_view(HistView::Chart);
    // Going back to the chart, a still picture of the chart at its final size slides in, and the
    // list is hidden at once.
    QLabel* snapshot = page.snapshot_label();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->pixmap().size(), normal_place().size());
    EXPECT_FALSE(page.list_holder()->isVisible());
    expect_steps(snapshot);
    step();
    EXPECT_EQ(page.snapshot_label(), nullptr);
    EXPECT_TRUE(page.chart_holder()->isVisible());
    EXPECT_EQ(page.chart_holder()->geometry(), normal_place());
    // Each slide queued ten steps, nine moves and the closing step, so the two slides give 20
    // delays, all of equal length.
    EXPECT_EQ(delays, std::vector<int>(20, HIST_SLIDE_STEP_MS));
}

TEST_F(HistoryPageTest, ListThenChartWithinOneSlideEndsOnTheChart) {
    // Real single-shot timers replace the queue here, so the second switch lands 60 ms into the
    // first slide.
    page.set_scheduler([this](int delay_ms, std::function<void()> run) {
        QTimer::singleShot(delay_ms, &page, std::move(run));
    });
    show_page();
    page.set_hist_view(HistView::List);
    QTest::qWait(60);
    page.set_hist_view(HistView::Chart);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.snapshot_label() == nullptr; }, 2000));
    // The extra wait lets any step still queued from the interrupted slide run before the end
    // state is checked.
    QTest::qWait(50);
    EXPECT_EQ(page.hist_view_mode(), HistView::Chart);
    EXPECT_TRUE(page.chart_holder()->isVisible());
    EXPECT_FALSE(page.list_holder()->isVisible());
    EXPECT_EQ(page.chart_holder()->geometry(), normal_place());
    EXPECT_TRUE(near(page.chart_button()->pixmap().toImage().pixelColor(5, 5), "#007bff"));
}

TEST_F(HistoryPageTest, AFailedSnapshotIsPrintedAndTheSwitchEndsAtOnce) {
    show_page();
    page.set_hist_view(HistView::List);
    finish_slide();
    // A throwing snapshot maker makes the chart switch fail before any step is queued.
    page.set_snapshot_maker(
        [](ChartWidget&, QSize) -> QImage { throw std::runtime_error("no pixels"); });
    ::testing::internal::CaptureStdout();
    page.set_hist_view(HistView::Chart);
    // The exception's message is printed to standard output with this exact prefix and a newline.
    // The switch then completes at once.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Animation prep error: no pixels\n");
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(page.hist_view_mode(), HistView::Chart);
    EXPECT_TRUE(page.chart_holder()->isVisible());
    EXPECT_FALSE(page.list_holder()->isVisible());
    EXPECT_EQ(page.snapshot_label(), nullptr);
}

TEST_F(HistoryPageTest, TheWheelScrollsWholeNotchesOnlyWhileThePointerIsOverTheList) {
    // Two hundred cards give room to scroll both ways from the middle.
    sessions = make_sessions(200);
    show_page();
    page.set_hist_view(HistView::List);
    finish_slide();
    SessionList& list = *page.list_holder();
    QWidget* canvas = list.canvas();
    // One whole wheel notch scrolls this many pixels, derived from the canvas height.
    const int unit = scroll_unit_pixels(canvas->height());

    const auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(20, 20), canvas->mapToGlobal(QPointF(20, 20)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &event);
    };
    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), canvas->mapToGlobal(QPointF(20, 20)));
    // The wheel only scrolls after the canvas has seen the pointer enter.
    QApplication::sendEvent(canvas, &enter);
    const struct {
        int delta;
        int units;
    } cases[] = {{60, 0}, {-119, 0}, {120, -1}, {-240, 2}, {-360, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delta);
        // Each case starts from the middle, so both directions have room.
        list.yview_moveto(0.5);
        const int before = list.y_offset();
        wheel(c.delta);
        EXPECT_EQ(list.y_offset() - before, c.units * unit);
    }

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(canvas, &leave);
    const int before = list.y_offset();
    // After `Leave`, the same wheel event leaves the offset unchanged.
    wheel(-240);
    EXPECT_EQ(list.y_offset(), before);
}

TEST_F(HistoryPageTest, TheRefreshRuleRebuildsOnlyInListModeWhenTheLastPointMoves) {
    const LocalTime t0 = from_civil({2025, 3, 14, 12, 0, 0, 0});
    struct Plot {
        std::vector<LocalTime> times;
        std::vector<double> percents;
        std::vector<StateCode> states;
        PlotPoints points() const { return {times, percents, states}; }
    };
    const auto plot = [&](double gap, double percent, StateCode state) {
        return Plot{{t0, add_seconds(t0, gap)}, {50.0, percent}, {STATE_ON_BATTERY, state}};
    };
    // A key holds the last point's percent and whether it was charging.
    const ListRefreshKey stored{50.0, false};
    const struct {
        const char* name;
        std::optional<ListRefreshKey> key;
        Plot plot;
        bool due;
    } cases[] = {
        {"no key yet", std::nullopt, plot(1, 50.0, STATE_ON_BATTERY), true},
        {"same key", stored, plot(1, 50.0, STATE_ON_BATTERY), false},
        {"same key, 60 s apart", stored, plot(60, 50.0, STATE_ON_BATTERY), false},
        {"percent moved", stored, plot(1, 49.9, STATE_ON_BATTERY), true},
        {"now charging", stored, plot(1, 50.0, STATE_CHARGING), true},
        {"full is not charging", stored, plot(1, 50.0, STATE_FULL), false},
        {"high drain is not charging", stored, plot(1, 50.0, STATE_HIGH_DRAIN), false},
        {"charging to full", ListRefreshKey{50.0, true}, plot(1, 50.0, STATE_FULL), true},
        {"paused over a minute", stored, plot(61, 50.0, STATE_ON_BATTERY), true},
        {"empty view, empty key", ListRefreshKey{}, Plot{}, false},
        {"emptied view", stored, Plot{}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list_refresh_due(c.key, c.plot.points()), c.due);
    }

    // On the page: nothing in chart mode; in list mode the key is kept, and a
    // failing rebuild is swallowed with the key already moved on.
    const Plot steady = plot(1, 50.0, STATE_ON_BATTERY);
    // In chart mode nothing is rebuilt and no key is stored.
    page.refresh_list_if_due(steady.points());
    EXPECT_EQ(rebuilds(), 0);
    EXPECT_FALSE(page.last_list_update_info());
    page.set_hist_view(HistView::List);
    // The switch rebuilds the list but stores no key, so the first refresh after it is due. It
    // rebuilds, and stores {50, false}; the second finds the same key.
    EXPECT_EQ(rebuilds(), 1);
    EXPECT_FALSE(page.last_list_update_info());
    page.refresh_list_if_due(steady.points());
    page.refresh_list_if_due(steady.points());
    EXPECT_EQ(rebuilds(), 2);
    EXPECT_EQ(page.last_list_update_info(), stored);
    failing = true;
    const Plot moved = plot(1, 49.0, STATE_ON_BATTERY);
    // The percent moved, so the refresh is due. The source throws, the error is kept inside the
    // page, the key still advances to 49, and the list keeps its 30 sessions. The failed rebuild
    // does not raise the count.
    EXPECT_NO_THROW(page.refresh_list_if_due(moved.points()));
    EXPECT_EQ(page.last_list_update_info(), (ListRefreshKey{49.0, false}));
    EXPECT_EQ(page.list_holder()->session_count(), sessions.size());
    failing = false;
    // The key already holds 49, so even with the source working again, no rebuild happens.
    page.refresh_list_if_due(moved.points());
    EXPECT_EQ(rebuilds(), 2);
    // A switch forgets the key.
    page.set_hist_view(HistView::Chart);
    EXPECT_FALSE(page.last_list_update_info());
}

// Both rectangle edges are included; each pixel within 10 per channel of `color` counts.
int pixels_near(const QImage& image, QRect area, const char* color) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += near(image.pixelColor(x, y), color, 10);
    return count;
}

TEST_F(HistoryPageTest, AnEmptyListSaysSoAtTheTop) {
    sessions.clear();
    show_page();
    page.set_hist_view(HistView::List);
    finish_slide();
    SessionList& list = *page.list_holder();
    const QImage image = list.canvas()->grab().toImage();
    const int text_height = QFontMetrics(FontConfig::font(FontConfig::SIZE_N)).height();
    // An empty list is one line of text with an s(30) margin above and below it. No card is
    // painted.
    EXPECT_EQ(list.content_height(), 2 * s(30) + text_height);
    EXPECT_EQ(list.last_painted(), CardRange{});
    // Grey text in a band at the top, centred; no card anywhere.
    const QRect band(0, s(30), image.width(), text_height);
    EXPECT_GT(pixels_near(image, band, "#999999"), 20);
    // Nothing from the left edge to 30 pixels short of the middle matches the text colour, so the
    // text sits in the centre. No white card face appears anywhere.
    EXPECT_EQ(pixels_near(image, band.adjusted(0, 0, -image.width() / 2 - 30, 0), "#999999"), 0);
    EXPECT_EQ(pixels_near(image, image.rect(), "#ffffff"), 0);
    EXPECT_TRUE(list.scrollbar()->thumb() == std::nullopt);
}

TEST_F(HistoryPageTest, OnlyTheCardsInViewArePaintedAndTheViewStaysInsideAfterARebuild) {
    sessions = make_sessions(10000);
    show_page();
    page.set_hist_view(HistView::List);
    finish_slide();
    SessionList& list = *page.list_holder();
    const int height = list.canvas()->height();
    // The visible card count plus two, allowing for partly shown cards at the top and bottom.
    const std::size_t in_view = static_cast<std::size_t>(height / card_pitch()) + 2;
    EXPECT_EQ(list.content_height(), 10000 * card_pitch());

    list.canvas()->grab();
    EXPECT_EQ(list.last_painted().first, 0u);
    EXPECT_LE(list.last_painted().last, in_view);
    // Card texts are computed only for cards that are painted.
    EXPECT_LE(list.texts_computed(), in_view);

    list.yview_moveto(1.0);
    // Scrolling to the end puts the bottom of the content at the bottom of the canvas.
    EXPECT_EQ(list.y_offset(), 10000 * card_pitch() - height);
    const QImage bottom = list.canvas()->grab().toImage();
    EXPECT_EQ(list.last_painted().last, 10000u);
    EXPECT_LE(list.last_painted().last - list.last_painted().first, in_view);
    // The count builds up over both paints, so it is bounded by two views' worth.
    EXPECT_LE(list.texts_computed(), 2 * in_view);
    // The last card ends s(4) above the bottom, on the page background.
    EXPECT_TRUE(near(bottom.pixelColor(bottom.width() / 2, height - s(4) - 3), "#ffffff"));
    EXPECT_TRUE(near(bottom.pixelColor(bottom.width() / 2, height - 2), cellora::palette::PAGE));
    EXPECT_GE(list.scrollbar()->state().last(), 1.0);

    // A shorter list pulls the view back to its end; a short one to the top.
    sessions = make_sessions(100);
    page.update_hist_list_data();
    // The shorter list clamps the offset to its new end, and the computed texts start again from
    // none.
    EXPECT_EQ(list.y_offset(), 100 * card_pitch() - height);
    EXPECT_EQ(list.texts_computed(), 0u);
    sessions = make_sessions(2);
    page.update_hist_list_data();
    // Two cards fit in the view, so the offset returns to 0 and the scrollbar shows no thumb.
    EXPECT_EQ(list.y_offset(), 0);
    EXPECT_TRUE(list.scrollbar()->thumb() == std::nullopt);
}

TEST_F(HistoryPageTest, ACardsOutlineIsOnePixelOnTheGridBetweenPageAndFace) {
    sessions = make_sessions(2);
    show_page();
    page.set_hist_view(HistView::List);
    finish_slide();
    const QImage image = page.list_holder()->canvas()->grab().toImage();
    const int left = s(CARD_MARGIN_X);
    const int right = image.width() - s(CARD_MARGIN_X) - 1;
    const int top = s(CARD_MARGIN_Y);
    const int bottom = top + s(CARD_HEIGHT) - 1;
    const int mid_y = top + s(CARD_HEIGHT) / 2;
    const int mid_x = image.width() / 2;
    struct Probe {
        QPoint outline, outside, inside;
    };
    // For each edge of the first card: the outline pixel, the pixel just outside it and the pixel
    // just inside it.
    const Probe probes[] = {
        {{left, mid_y}, {left - 1, mid_y}, {left + 1, mid_y}},
        {{right, mid_y}, {right + 1, mid_y}, {right - 1, mid_y}},
        {{mid_x, top}, {mid_x, top - 1}, {mid_x, top + 1}},
        {{mid_x, bottom}, {mid_x, bottom + 1}, {mid_x, bottom - 1}},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(::testing::Message() << p.outline.x() << "," << p.outline.y());
        // With a tolerance of 1, the outline must be a single unblended pixel: page colour on one
        // side, white face on the other.
        EXPECT_TRUE(near(image.pixelColor(p.outline), "#e6e9f0", 1));
        EXPECT_TRUE(near(image.pixelColor(p.outside), cellora::palette::PAGE, 1));
        EXPECT_TRUE(near(image.pixelColor(p.inside), "#ffffff", 1));
    }
}

// The page inside the window: the rule runs in the sampling run, and the
// clearing of the data leaves the list alone.
TEST(HistoryPageInWindow, SamplingRebuildsTheListOnlyInListModeAndClearingLeavesIt) {
    testing::TempDir dir;
    double elapsed = 0.0;
    {
        // Six hours of simulated readings, one row per second from 06:00, are written to a log.
        // The block ends the writer's and the reader's lifetime before the window opens the same
        // file.
        auto sim = platform::create_sim_battery(3, [&elapsed] { return elapsed; });
        BatteryReader reader(std::move(sim.system), std::move(sim.detailed));
        auto log = LogWriter::create_fresh(dir / LOG_FILE_NAME);
        const LocalTime start = from_civil({2025, 3, 14, 6, 0, 0, 0});
        for (; elapsed < 6 * 3600; elapsed += 1.0)
            log.append_row(add_seconds(start, elapsed), reader.get_battery_status());
    }
    // The window's clock starts at 12:00, where the log ends.
    testing::TestClock clock(from_civil({2025, 3, 14, 12, 0, 0, 0}));
    auto live = platform::create_sim_battery(3, [&elapsed] { return elapsed; });
    MainWindowOptions options;
    options.csv_path = dir / LOG_FILE_NAME;
    options.config_path = dir / "config.json";
    options.tray_icon = false;
    options.exit_program = [](int) {};
    MainWindow window(
        std::make_unique<BatteryReader>(std::move(live.system), std::move(live.detailed)), clock,
        std::move(options));
    HistoryPage& page = *window.history_page();
    // One sampling run, one second on in both the simulation and the clock.
    const auto tick = [&] {
        elapsed += 1.0;
        clock.time = add_seconds(clock.time, 1.0);
        window.update_samples();
    };

    window.start();
    tick();
    EXPECT_EQ(window.hist_view_mode(), HistView::Chart);
    // In chart mode, sampling leaves the list alone.
    EXPECT_EQ(page.list_holder()->rebuild_count(), 0);
    EXPECT_EQ(window.history_chart(), page.chart());

    page.set_hist_view(HistView::List);
    EXPECT_EQ(window.hist_view_mode(), HistView::List);
    EXPECT_EQ(page.list_holder()->rebuild_count(), 1);
    const std::size_t listed = page.list_holder()->session_count();
    EXPECT_GT(listed, 0u);
    // Switching to the list stored no key, so this first sample is due and rebuilds.
    tick(); // the switch forgot the key
    EXPECT_EQ(page.list_holder()->rebuild_count(), 2);
    EXPECT_TRUE(page.last_list_update_info());

    // Clearing the history and the log touches neither the list's contents nor its key.
    window.reset_history_and_csv();
    EXPECT_EQ(page.list_holder()->rebuild_count(), 2);
    EXPECT_EQ(page.list_holder()->session_count(), listed);
    EXPECT_TRUE(page.last_list_update_info());
}

} // namespace
} // namespace cellora
