#include "ui/welcome_window.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/palette.h"
#include "widgets/ui_scale.h"

namespace cellora {
namespace {

TEST(WelcomeGeometry, FollowsTheClientAreaAndTruncates) {
    struct Case {
        QRect client;
        double rel_y;
        QRect dimmer;
        QRect sheet;
    };
    const Case cases[] = {
        // Just below the client area before the slide, resting on its lower half after it.
        {{100, 50, 620, 600}, 1.0, {100, 50, 620, 600}, {100, 650, 620, 300}},
        {{100, 50, 620, 600}, 0.5, {100, 50, 620, 600}, {100, 350, 620, 300}},
        // An odd height: 299 high, one pixel above the bottom edge.
        {{0, 0, 620, 599}, 0.5, {0, 0, 620, 599}, {0, 299, 620, 299}},
        {{-30, 10, 1, 1}, 0.5, {-30, 10, 1, 1}, {-30, 10, 1, 0}},
    };
    for (const Case& c : cases) {
        const WelcomeGeometry geometry = welcome_geometry(c.client, c.rel_y);
        EXPECT_EQ(geometry.dimmer, c.dimmer);
        EXPECT_EQ(geometry.sheet, c.sheet);
    }
}

// Every top edge of the sheet over a 620 × 600 client area at (100, 50).
// 577, not 578: h × rel_y is truncated, and 0.88 after six subtractions is a
// hair below 0.88.
const std::vector<int> SLIDE_TOPS{638, 626, 614, 602, 590, 577, 565, 553, 541, 529, 517, 505, 493,
                                  481, 469, 457, 445, 433, 421, 409, 397, 385, 373, 361, 350};

TEST(WelcomeGeometry, TheSlideTakesTwentyFiveFramesAndEndsExactlyOnTheTarget) {
    std::vector<int> tops;
    for (double rel_y = 1.0; rel_y > 0.5;) {
        rel_y = next_rel_y(rel_y, 0.5);
        tops.push_back(welcome_geometry({100, 50, 620, 600}, rel_y).sheet.top());
    }
    EXPECT_EQ(tops, SLIDE_TOPS);
    EXPECT_EQ(next_rel_y(0.5, 0.5), 0.5);
}

// The main window stand-in and a hand-turned timer queue.
class WelcomeOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        root.setGeometry(100, 50, 620, 600);
        root.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
        // The offscreen platform draws no frame, so this is the client area.
        ASSERT_EQ(root.mapToGlobal(QPoint(0, 0)), QPoint(100, 50));
        welcome = std::make_unique<WelcomeWindow>(
            &root, [this] { ++callbacks; },
            [this](int delay, std::function<void()> run) {
                delays.push_back(delay);
                pending.push_back(std::move(run));
            });
    }

    // Runs the next scheduled step; false when none is left.
    bool step() {
        if (pending.empty()) return false;
        auto run = std::move(pending.front());
        pending.pop_front();
        run();
        return true;
    }

    QRect client() const { return {root.mapToGlobal(QPoint(0, 0)), root.size()}; }

    QWidget root;
    std::unique_ptr<WelcomeWindow> welcome;
    std::deque<std::function<void()>> pending;
    std::vector<int> delays;
    int callbacks = 0;
};

TEST_F(WelcomeOverlay, DimsThenSlidesToHalfTheHeightInTwentyFiveFrames) {
    EXPECT_FALSE(welcome->dimmer_paints_copy()); // opacity works off X11
    EXPECT_EQ(welcome->dimmer()->windowOpacity(), 0.0);
    EXPECT_EQ(welcome->top()->geometry(), QRect(100, 650, 620, 300));
    EXPECT_EQ(welcome->dimmer()->geometry(), QRect(100, 50, 620, 600));
    EXPECT_TRUE(welcome->top()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(delays, std::vector<int>{100});

    std::vector<int> tops;
    while (step()) {
        if (tops.empty()) {
            EXPECT_NEAR(welcome->dimmer()->windowOpacity(), 0.3, 0.005); // kept in 8 bits
        }
        if (tops.empty() || welcome->top()->y() != tops.back()) tops.push_back(welcome->top()->y());
    }
    EXPECT_EQ(tops, SLIDE_TOPS);
    EXPECT_EQ(welcome->current_rel_y(), 0.5);
    // The start, 25 frames, and the 26th call that finds nothing left to do.
    EXPECT_EQ(delays.size(), 1u + 25u);
    EXPECT_EQ(welcome->top()->geometry(), QRect(100, 350, 620, 300));
}

TEST_F(WelcomeOverlay, FollowsTheMainWindowDuringTheSlide) {
    for (int i = 0; i < 6; ++i) step();
    root.setGeometry(40, 30, 800, 501);
    QCoreApplication::processEvents();
    // On the resize itself, before the next frame.
    EXPECT_EQ(welcome->dimmer()->geometry(), client());
    EXPECT_EQ(welcome->top()->geometry(),
              welcome_geometry(client(), welcome->current_rel_y()).sheet);
    EXPECT_EQ(welcome->top()->height(), 250);

    step();
    EXPECT_EQ(welcome->top()->geometry(),
              welcome_geometry(client(), welcome->current_rel_y()).sheet);
    root.move(10, 20); // the frame's corner: the client area sits inside it
    QCoreApplication::processEvents();
    EXPECT_EQ(welcome->dimmer()->geometry(),
              QRect(root.mapToGlobal(QPoint(0, 0)), QSize(800, 501)));
}

TEST_F(WelcomeOverlay, TheButtonClosesBothWindowsMidSlideAndCallsBackOnce) {
    for (int i = 0; i < 8; ++i) step();
    QPointer<QWidget> dimmer = welcome->dimmer();
    QPointer<QWidget> sheet = welcome->top();
    QLabel* button = welcome->btn();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromUtf8("前往设置"));
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(dimmer->isVisible());
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(welcome->dimmer(), nullptr);
    EXPECT_EQ(welcome->top(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dimmer.isNull());
    EXPECT_TRUE(sheet.isNull());

    // The rest of the slide, a resize and a second press change nothing.
    const double rel_y = welcome->current_rel_y();
    while (step()) {
    }
    root.resize(700, 700);
    welcome->update_geometry();
    welcome->go_settings();
    EXPECT_EQ(welcome->current_rel_y(), rel_y);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(WelcomeOverlay, TheSheetsCornersAreCutOutAndItsFaceIsNot) {
    while (step()) {
    }
    QWidget* sheet = welcome->top();
    const int w = sheet->width(), h = sheet->height();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->mask().isEmpty(); }));
    const QRegion mask = sheet->mask();
    for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1),
                                QPoint(w - 1, h - 1), QPoint(1, 1), QPoint(w - 2, h - 2)})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
    for (const QPoint face : {QPoint(w / 2, 0), QPoint(0, h / 2), QPoint(w / 2, h / 2),
                              QPoint(w - 1, h / 2), QPoint(s(WELCOME_RADIUS), s(WELCOME_RADIUS))})
        EXPECT_TRUE(mask.contains(face)) << face.x() << "," << face.y();

    // The content sits in the middle of the face.
    const QRect button = QRect(welcome->btn()->mapTo(sheet, QPoint(0, 0)), welcome->btn()->size());
    EXPECT_NEAR(button.center().x(), w / 2, 1);
    EXPECT_TRUE(mask.contains(button.center()));
}

// A close request that reaches the shade or the sheet closes the main window
// (here a plain widget, which hides); the greeting hides with it, waits, and
// comes back with the window. Only the button ends it.
TEST_F(WelcomeOverlay, ACloseOfShadeOrSheetClosesTheMainWindowAndTheGreetingWaitsForIt) {
    for (QWidget* closed : {welcome->dimmer(), welcome->top()}) {
        SCOPED_TRACE(closed->objectName().toStdString());
        ASSERT_TRUE(closed->isVisible());
        EXPECT_FALSE(closed->close());
        EXPECT_FALSE(root.isVisible());
        EXPECT_FALSE(welcome->dimmer()->isVisible());
        EXPECT_FALSE(welcome->top()->isVisible());

        root.show();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return welcome->dimmer()->isVisible() && welcome->top()->isVisible(); }, 2000));
        EXPECT_EQ(welcome->dimmer()->geometry(), client());
    }
    EXPECT_EQ(callbacks, 0);
}

TEST(WelcomeOverHiddenWindow, ShowsNothingUntilTheMainWindowShows) {
    QWidget root;
    root.setGeometry(30, 40, 400, 300);
    WelcomeWindow welcome(
        &root, [] {}, [](int, std::function<void()>) {});
    EXPECT_FALSE(welcome.dimmer()->isVisible());
    EXPECT_FALSE(welcome.top()->isVisible());
    root.show();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return welcome.dimmer()->isVisible() && welcome.top()->isVisible(); }, 2000));
    EXPECT_EQ(welcome.dimmer()->geometry(), QRect(root.mapToGlobal(QPoint(0, 0)), root.size()));
}

// Where window opacity is ignored, the shade shows the main window itself
// with black at 30 % over it: every channel at 70 %. The pixels of `shade`
// that are not `factor` times those of `root` (± 1).
int pixels_off(QWidget* shade, QWidget* root, double factor) {
    const QImage seen = shade->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage under = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (seen.size() != under.size()) return -1;
    int off = 0;
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x) {
            const QRgb got = seen.pixel(x, y);
            const QRgb want = under.pixel(x, y);
            for (const int shift : {16, 8, 0}) // red, green, blue
                if (std::abs(((got >> shift) & 0xff) - factor * ((want >> shift) & 0xff)) > 1.0) {
                    ++off;
                    break;
                }
        }
    return off;
}

void fill(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

TEST(WelcomeDarkenedCopy, ShowsTheMainWindowAtSeventyPercentAndFollowsItsRepaintsAndSize) {
    QWidget root;
    root.setGeometry(100, 50, 300, 200);
    fill(&root, QColor(cellora::palette::PAGE));
    auto* patch = new QWidget(&root);
    patch->setGeometry(10, 10, 80, 60);
    fill(patch, QColor(0xdc, 0x35, 0x45));
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    std::deque<std::function<void()>> pending;
    WelcomeWindow welcome(
        &root, [] {},
        [&pending](int, std::function<void()> run) { pending.push_back(std::move(run)); },
        DimmerPainting::DarkenedCopy);
    QWidget* shade = welcome.dimmer();
    ASSERT_TRUE(welcome.dimmer_paints_copy());
    EXPECT_EQ(shade->windowOpacity(), 1.0);
    EXPECT_EQ(shade->geometry(), QRect(100, 50, 300, 200));

    // Before the slide starts the shade changes nothing that shows.
    EXPECT_EQ(pixels_off(shade, &root, 1.0), 0);
    ASSERT_FALSE(pending.empty());
    pending.front()(); // the start: dimmed at once
    EXPECT_EQ(pixels_off(shade, &root, 0.7), 0);
    EXPECT_EQ(shade->grab().toImage().pixel(150, 150), qRgb(0xa9, 0xaa, 0xaf));

    // A repaint deep inside the main window reaches the copy.
    const QRgb before = shade->grab().toImage().pixel(20, 20);
    fill(patch, QColor(0x00, 0x7b, 0xff));
    patch->update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pixels_off(shade, &root, 0.7) == 0; }))
        << pixels_off(shade, &root, 0.7);
    EXPECT_NE(shade->grab().toImage().pixel(20, 20), before);

    // So does a larger window: no black where the old copy ended.
    root.resize(400, 260);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pixels_off(shade, &root, 0.7) == 0; }))
        << pixels_off(shade, &root, 0.7);
    EXPECT_EQ(shade->size(), QSize(400, 260));
}

TEST(WelcomeOverlayTimers, RunsTheWholeSlideOnItsOwn) {
    QWidget root;
    root.setGeometry(30, 40, 400, 300);
    root.show();
    int callbacks = 0;
    auto* welcome = new WelcomeWindow(&root, [&callbacks] { ++callbacks; });
    EXPECT_EQ(welcome->parent(), &root);
    ASSERT_TRUE(QTest::qWaitFor([&] { return welcome->current_rel_y() == 0.5; }, 3000));
    EXPECT_NEAR(welcome->dimmer()->windowOpacity(), 0.3, 0.005); // kept in 8 bits
    const QPoint client = root.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(welcome->top()->geometry(), QRect(client + QPoint(0, 150), QSize(400, 150)));
    EXPECT_EQ(callbacks, 0);
}

} // namespace
} // namespace cellora
