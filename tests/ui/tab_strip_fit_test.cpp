// The main window at one screen density (CTest runs this binary at 96, 120
// and 144 dpi, each on an offscreen screen of that density): at its fixed
// size every tab title fits its tab, bold or not, the tabs stay apart and
// inside the strip, the blue line keeps within the strip through every frame
// of every switch, and the health page's cards and button keep their texts.
#include "ui/main_window.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>

#include "platform/sim/sim_battery.h"
#include "support/temp_dir.h"
#include "support/test_clock.h"
#include "ui/health_chart_view.h"
#include "ui/health_page.h"
#include "widgets/animated_notebook.h"
#include "widgets/ui_scale.h"

namespace cellora {
namespace {

class MemoryAutostart final : public platform::AutostartStore {
public:
    bool has_entry() override { return false; }
    void write_entry(const std::string&) override {}
    void remove_entry() override {}
};

class TabStripFit : public ::testing::Test {
protected:
    void SetUp() override {
        const char* dpi = std::getenv("CELLORA_TEST_DPI");
        ASSERT_NE(dpi, nullptr) << "run through CTest, which sets the density";
        expected_dpi = std::atof(dpi);

        auto sim = platform::create_sim_battery(5, [] { return 0.0; });
        MainWindowOptions options;
        options.csv_path.clear();
        options.config_path = dir / "config.json";
        options.tray_icon = false;
        options.exit_program = [](int) {};
        options.autostart = std::make_shared<MemoryAutostart>();
        options.notify = [](const QString&, const QString&, const QImage&) {};
        window = std::make_unique<MainWindow>(
            std::make_unique<BatteryReader>(std::move(sim.system), std::move(sim.detailed)), clock,
            std::move(options));
        window->notebook()->set_scheduler(
            [this](int, std::function<void()> run) { pending.push_back(std::move(run)); });
    }

    void settle() {
        while (!pending.empty()) {
            auto run = std::move(pending.front());
            pending.pop_front();
            run();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    // Each title at its label's present font, with the label's margins,
    // within its label; the tabs left to right, apart, inside the strip.
    void expect_titles_fit() {
        AnimatedNotebook& notebook = *window->notebook();
        int previous_right = -1;
        for (int i = 0; i < notebook.count(); ++i) {
            SCOPED_TRACE(i);
            const QLabel* label = notebook.tab_label(i);
            const QFontMetrics metrics(label->font());
            const QMargins margins = label->contentsMargins();
            EXPECT_GE(label->width(),
                      metrics.horizontalAdvance(label->text()) + margins.left() + margins.right());
            EXPECT_GE(label->height(), metrics.height() + margins.top() + margins.bottom());
            const QRect frame = notebook.tab_frame(i)->geometry();
            EXPECT_GE(frame.left(), previous_right + 1 + (i == 0 ? s(5) : 2 * s(5)));
            EXPECT_TRUE(frame.contains(label->geometry().translated(frame.topLeft())));
            previous_right = frame.right();
        }
        EXPECT_LE(previous_right + 1 + s(5), notebook.tab_bar()->width());
        // The strip did not widen the window: it lies within the fixed size.
        EXPECT_EQ(window->size(), QSize(s(WINDOW_WIDTH) - 2, s(WINDOW_HEIGHT) - 2));
        const QRect strip(notebook.tab_bar()->mapTo(window.get(), QPoint(0, 0)),
                          notebook.tab_bar()->size());
        EXPECT_TRUE(window->rect().contains(strip));
    }

    void expect_line_inside_strip() {
        const QRect line = window->notebook()->sliding_indicator()->geometry();
        EXPECT_GE(line.left(), 0);
        EXPECT_LE(line.right(), window->notebook()->tab_bar()->width() - 1);
        EXPECT_GT(line.width(), 1);
    }

    testing::TempDir dir;
    testing::TestClock clock{from_civil({2025, 5, 31, 18, 0, 0, 0})};
    std::unique_ptr<MainWindow> window;
    std::deque<std::function<void()>> pending;
    double expected_dpi = 0.0;
};

TEST_F(TabStripFit, EveryTitleFitsItsTabThroughEverySwitch) {
    ASSERT_DOUBLE_EQ(ui_scale_factor(), expected_dpi / 96.0) << "the screen is not at the density";
    window->adjust_size();
    ASSERT_EQ(window->size(), QSize(s(WINDOW_WIDTH) - 2, s(WINDOW_HEIGHT) - 2));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();
    expect_titles_fit();

    AnimatedNotebook& notebook = *window->notebook();
    // Every tab from every other, so each is seen bold and the line glides
    // over every stretch of the strip.
    for (int from = 0; from < notebook.count(); ++from)
        for (int to = 0; to < notebook.count(); ++to) {
            if (from == to) continue;
            SCOPED_TRACE(::testing::Message() << from << " -> " << to);
            if (notebook.current_index() != from) {
                notebook.select(from);
                settle();
            }
            notebook.select(to);
            while (!pending.empty()) {
                expect_line_inside_strip();
                auto run = std::move(pending.front());
                pending.pop_front();
                run();
            }
            settle();
            EXPECT_EQ(notebook.current_index(), to);
            expect_titles_fit();
            expect_line_inside_strip();
            // The line lies under the new tab's title.
            const QRect line = notebook.sliding_indicator()->geometry();
            const QLabel* title = notebook.tab_label(to);
            const QRect text =
                title->contentsRect().translated(title->pos() + notebook.tab_frame(to)->pos());
            EXPECT_LE(line.left(), text.left());
            EXPECT_GE(line.right(), text.right());
        }
}

TEST_F(TabStripFit, TheHealthPageKeepsItsTextsWhole) {
    window->adjust_size();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->notebook()->select(TAB_HEALTH);
    settle();
    HealthPage& page = *window->health_page();
    ASSERT_TRUE(page.isVisible());

    // The longest value each card can show, in the value font, after the
    // text's left inset and with as much room on the right.
    const QFontMetrics value_metrics(FontConfig::font(FontConfig::SIZE_M));
    const QFontMetrics title_metrics(FontConfig::font(FontConfig::SIZE_S, FontWeight::Bold));
    const char* longest[] = {"100.0%", "65534", "-12.3%", "99小时59分"};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const HealthCard& card = *page.card(i);
        const int room = card.width() - 2 * s(HEALTH_CARD_TEXT_LEFT);
        EXPECT_LE(value_metrics.horizontalAdvance(QString::fromUtf8(longest[i])), room);
        EXPECT_LE(title_metrics.horizontalAdvance(card.title()), room);
        EXPECT_GE(card.geometry().left(), 0);
        EXPECT_LE(card.geometry().right(), page.width() - 1);
    }
    const QRect button = page.export_button()->geometry();
    EXPECT_GE(button.left(), 0);
    EXPECT_LE(button.right(), page.toolbar()->width() - 1);
    EXPECT_LE(button.bottom(), page.toolbar()->height() - 1);
    const QFontMetrics button_metrics(FontConfig::font(FontConfig::SIZE_S));
    EXPECT_GE(button.width(), button_metrics.horizontalAdvance(page.export_button()->text()));
    // The chart keeps a real plot area below the cards.
    EXPECT_GE(page.chart()->height(), s(150));
}

} // namespace
} // namespace cellora
