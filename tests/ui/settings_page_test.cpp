// The settings page: what each switch writes and where, the autostart row,
// the tray style dropdown, the reset dialogue and the About button.
#include "ui/settings_page.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "support/autostart_sandbox.h"
#include "support/temp_dir.h"
#include "ui/about_window.h"
#include "ui/message_box.h"
#include "widgets/modern_scrollbar.h"
#include "widgets/scrollable_canvas.h"
#include "widgets/settings_controls.h"

namespace cellora {
namespace {

using ::cellora::testing::read_bytes;
using ::cellora::testing::write_bytes;

// The program path handed to the page; the autostart command checks below expect it in double
// quotes, followed by " --minimized" when hidden start is on.
constexpr const char* EXECUTABLE = "/opt/cellora/cellora";

// Stored values that differ from the defaults and a key of another name, so
// that a handler which writes more than its own keys shows in the bytes.
constexpr std::string_view STORED = R"({
    "high_drain_notify": true,
    "power_state_notify": true,
    "close_to_tray": true,
    "first_run": false,
    "tray_icon_style": "white",
    "startup_minimized": false,
    "window": "kept"
})";

// Replaces only the first occurrence of from with to. If from is missing it records a failure and
// returns the text unchanged, so a mistyped case fails loudly instead of comparing against the
// wrong bytes.
std::string with_line(std::string_view text, std::string_view from, std::string_view to) {
    std::string result(text);
    const auto at = result.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) result.replace(at, from.size(), to);
    return result;
}

// Members are built in declaration order: dir first, then config and the autostart sandbox inside
// it. Each test therefore gets a fresh directory with no config file.
class SettingsPageTest : public ::testing::Test {
protected:
    // The page context takes *store, so the store must exist before any make_page call.
    void SetUp() override { store = autostart.store(); }
    // The page is destroyed explicitly before the wheel handler is cleared, so nothing it owns is
    // still alive when the handler goes.
    void TearDown() override {
        // The wheel handler is reset here because a hover can set one; the wheel test checks for
        // it with has_wheel_handler.
        page.reset();
        remove_wheel_handler();
    }

    // The old page is destroyed before the SettingsStore it was built on is replaced. The new
    // store is created from config as it is at this moment, which is why tests call write_bytes
    // before make_page.
    SettingsPage& make_page() {
        page.reset();
        settings = std::make_unique<SettingsStore>(config, said);
        // The lambda calls the member reset when the button is pressed, so a test that reassigns
        // reset before make_page gets its own handler run.
        page = std::make_unique<SettingsPage>(SettingsPageContext{
            *settings, *store, EXECUTABLE, [this] { reset(); }, &main_window, {}});
        return *page;
    }

    // Shown at the main window's page size and laid out.
    void show_page() {
        // The page is shown at 590 by 480; the wheel test relies on the content being taller than
        // this.
        page->resize(590, 480);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        QCoreApplication::processEvents();
    }

    // Returns the first ToggleButton inside the row, or null if the row has none.
    ToggleButton* toggle(SettingsRow row) const {
        return page->row(row)->findChild<ToggleButton*>();
    }
    DropdownField* field(SettingsRow row) const {
        return page->row(row)->findChild<DropdownField*>();
    }
    DropdownField* style_field() const { return field(SettingsRow::TrayStyle); }

    testing::TempDir dir;
    std::filesystem::path config = dir / "config.json";
    testing::AutostartSandbox autostart{dir.path()};
    std::unique_ptr<platform::AutostartStore> store;
    QWidget main_window;
    std::ostringstream said;
    std::unique_ptr<SettingsStore> settings;
    // Holds whatever the page runs when the user confirms a reset; by default it does nothing.
    std::function<void()> reset = [] {};
    std::unique_ptr<SettingsPage> page;
};

// Each case writes STORED, builds a fresh page and clicks one switch. The expected bytes are
// STORED with that one line changed, for example "high_drain_notify": true becoming false, so a
// handler that writes other keys or reformats the file fails.
TEST_F(SettingsPageTest, EachSwitchSavesTheFourSwitchKeysAndKeepsTheRest) {
    struct Case {
        SettingsRow row;
        const char* line_before;
        const char* line_after;
    };
    const Case cases[] = {
        {SettingsRow::HighDrainNotify, R"("high_drain_notify": true)",
         R"("high_drain_notify": false)"},
        {SettingsRow::PowerStateNotify, R"("power_state_notify": true)",
         R"("power_state_notify": false)"},
        {SettingsRow::CloseToTray, R"("close_to_tray": true)", R"("close_to_tray": false)"},
        {SettingsRow::StartupMinimized, R"("startup_minimized": false)",
         R"("startup_minimized": true)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line_after);
        write_bytes(config, STORED);
        make_page();
        // Building the page alone must write nothing to the config file.
        EXPECT_EQ(read_bytes(config), STORED) << "building the page saves nothing";
        QTest::mouseClick(toggle(c.row), Qt::LeftButton);
        EXPECT_EQ(read_bytes(config), with_line(STORED, c.line_before, c.line_after));
        // With autostart off the hidden-start switch is a setting only.
        EXPECT_FALSE(autostart.has_entry());
    }
}

TEST_F(SettingsPageTest, AutostartWritesTheEntryOnlyAndRowTwoFollowsIt) {
    // Hidden start is stored as true first, so that turning autostart on has to add --minimized to
    // the entry.
    write_bytes(config,
                with_line(STORED, R"("startup_minimized": false)", R"("startup_minimized": true)"));
    const std::string stored = read_bytes(config);
    make_page();
    show_page();
    QWidget* row1 = page->row(SettingsRow::Startup);
    QWidget* row2 = page->row(SettingsRow::StartupMinimized);
    QWidget* row3 = page->row(SettingsRow::CloseToTray);
    EXPECT_FALSE(row2->isVisible());
    // QRect::bottom is inclusive, so top == bottom + 1 means row 3 sits directly under row 1 with
    // no gap where the hidden row 2 would be.
    EXPECT_EQ(row3->geometry().top(), row1->geometry().bottom() + 1);

    // On, with the hidden start already chosen.
    QTest::mouseClick(toggle(SettingsRow::Startup), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The path is quoted, and --minimized is present because startup_minimized was true in the
    // file.
    EXPECT_EQ(autostart.command(), "\"/opt/cellora/cellora\" --minimized");
    ASSERT_TRUE(row2->isVisible());
    EXPECT_EQ(row2->geometry().top(), row1->geometry().bottom() + 1);
    EXPECT_EQ(row3->geometry().top(), row2->geometry().bottom() + 1);
    // The autostart switch changes only the autostart entry; the config file keeps its bytes.
    EXPECT_EQ(read_bytes(config), stored) << "the autostart switch saves no setting";

    // The hidden-start switch saves the setting and rewrites the entry at once.
    QTest::mouseClick(toggle(SettingsRow::StartupMinimized), Qt::LeftButton);
    // Turning hidden start off writes false back to the file, which makes it equal to STORED
    // again, and the entry is rewritten without the flag.
    EXPECT_EQ(autostart.command(), "\"/opt/cellora/cellora\"");
    EXPECT_EQ(read_bytes(config), STORED);

    // Off: the entry goes, row 2 hides and keeps its value.
    QTest::mouseClick(toggle(SettingsRow::Startup), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(autostart.has_entry());
    EXPECT_FALSE(row2->isVisible());
    // Row 2 keeps the false value set at 306 even while it is hidden.
    EXPECT_FALSE(page->switches().startup_minimized_var.get());
    EXPECT_EQ(row3->geometry().top(), row1->geometry().bottom() + 1);
    EXPECT_EQ(read_bytes(config), STORED);
}

TEST_F(SettingsPageTest, AnExistingEntryShowsAutostartOnWithRowTwo) {
    // The entry already exists before the page is built, so the page must read autostart from the
    // store and not from the config file.
    autostart.write_by_hand();
    make_page();
    show_page();
    EXPECT_TRUE(page->switches().startup_var.get());
    EXPECT_TRUE(page->row(SettingsRow::StartupMinimized)->isVisible());
}

TEST_F(SettingsPageTest, TrayStyleDropdownStoresTheStyleOfTheEntryPicked) {
    // The unknown style "purple" is shown as the default entry and read as Default. The file is
    // left untouched until an entry is picked.
    const std::string unknown =
        with_line(STORED, R"("tray_icon_style": "white")", R"("tray_icon_style": "purple")");
    write_bytes(config, unknown);
    make_page();
    EXPECT_EQ(page->switches().display_var.get(), QStringLiteral("默认 (黑色文字)"));
    EXPECT_EQ(settings->get().tray_icon_style(), TrayIconStyle::Default);
    EXPECT_EQ(read_bytes(config), unknown);

    // Entry 1 stores "white", which turns the file back into exactly STORED.
    style_field()->pick(1);
    EXPECT_EQ(page->switches().display_var.get(), QStringLiteral("白色 (白色文字)"));
    EXPECT_EQ(read_bytes(config), STORED);

    style_field()->pick(0);
    const std::string black =
        with_line(STORED, R"("tray_icon_style": "white")", R"("tray_icon_style": "default")");
    EXPECT_EQ(read_bytes(config), black);
    EXPECT_EQ(settings->get().tray_icon_style(), TrayIconStyle::Default);

    // Picking the entry already shown saves again, unchanged.
    std::filesystem::remove(config);
    style_field()->pick(0);
    EXPECT_EQ(read_bytes(config), black);
}

TEST_F(SettingsPageTest, ReminderDropdownsStoreTheLevelOfEachEntryAsANumber) {
    struct Case {
        SettingsRow row;
        const char* key;
        // A pointer to member lets one loop check whichever display variable belongs to the case.
        Observable<QString> SettingsSwitches::*var;
        std::vector<std::pair<QString, int>> entries; // in the order shown
        QString shown_by_default;
    };
    const Case cases[] = {
        {SettingsRow::LowBattery,
         "low_battery_percent",
         &SettingsSwitches::low_battery_display_var,
         {{"关闭", 0}, {"10%", 10}, {"15%", 15}, {"20%", 20}, {"30%", 30}},
         "20%"},
        {SettingsRow::ChargeLimit,
         "charge_limit_percent",
         &SettingsSwitches::charge_limit_display_var,
         {{"关闭", 0}, {"80%", 80}, {"85%", 85}, {"90%", 90}, {"95%", 95}, {"100%", 100}},
         "关闭"},
    };
    // The key is stored once chosen, after the keys already in the file.
    auto stored_with = [](const char* key, const std::string& value) {
        // The new key goes after the last existing key. For example,
        // stored_with("low_battery_percent", "10") turns the "window" line into "window": "kept",
        // followed by a new line "low_battery_percent": 10.
        return with_line(STORED, R"("window": "kept")",
                         R"("window": "kept",)"
                         "\n    \"" +
                             std::string(key) + "\": " + value);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A value outside the list shows the default's entry, and the file
        // keeps it until an entry is picked.
        const std::string unknown = stored_with(c.key, "25");
        write_bytes(config, unknown);
        make_page();
        EXPECT_EQ((page->switches().*c.var).get(), c.shown_by_default);
        EXPECT_EQ(read_bytes(config), unknown);

        write_bytes(config, STORED);
        make_page();
        EXPECT_EQ((page->switches().*c.var).get(), c.shown_by_default);
        DropdownField* dropdown = field(c.row);
        ASSERT_NE(dropdown, nullptr);
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            const auto& [text, level] = c.entries[i];
            // Picking entry i must show its text and store its level as a number; for example,
            // index 1 of the low-battery list stores 10.
            dropdown->pick(static_cast<int>(i));
            EXPECT_EQ((page->switches().*c.var).get(), text);
            EXPECT_EQ(read_bytes(config), stored_with(c.key, std::to_string(level)))
                << text.toStdString();
        }
        // Picking the entry already shown saves again, unchanged.
        const std::string last = read_bytes(config);
        std::filesystem::remove(config);
        dropdown->pick(static_cast<int>(c.entries.size()) - 1);
        EXPECT_EQ(read_bytes(config), last);
    }
}

TEST_F(SettingsPageTest, TheNoticeCardHoldsItsFourRowsUncut) {
    make_page();
    show_page();
    for (const SettingsRow row : {SettingsRow::HighDrainNotify, SettingsRow::PowerStateNotify,
                                  SettingsRow::LowBattery, SettingsRow::ChargeLimit}) {
        const QWidget* widget = page->row(row);
        ASSERT_TRUE(widget->isVisible());
        // Neither squeezed nor cut at the card's bottom.
        EXPECT_GE(widget->height(), widget->sizeHint().height()) << static_cast<int>(row);
        // geometry().bottom() is inclusive, so the last pixel row of each row must lie within the
        // card's height minus one.
        EXPECT_LE(widget->geometry().bottom(), widget->parentWidget()->height() - 1)
            << static_cast<int>(row);
    }
}

TEST_F(SettingsPageTest, ResetAsksFirstThenReportsSuccessOrTheError) {
    const ShownMessage question{MessageKind::Question, QStringLiteral("确认"),
                                QStringLiteral("确定要清空所有历史数据吗？")};
    struct Case {
        const char* name;
        bool answer;
        bool fails;
        int resets;
        std::vector<ShownMessage> shown;
    };
    const std::vector<Case> cases = {
        {"no", false, false, 0, {question}},
        {"yes",
         true,
         false,
         1,
         {question,
          {MessageKind::Information, QStringLiteral("成功"), QStringLiteral("数据已清空")}}},
        {"yes, failing",
         true,
         true,
         1,
         {question,
          {MessageKind::Error, QStringLiteral("错误"),
           QStringLiteral("磁盘已满: battery_log.csv")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int resets = 0;
        // When fails is set, the callback throws after counting. The exception text is expected to
        // come back as the error box's text, as listed in the third case.
        reset = [&resets, fails = c.fails] {
            ++resets;
            if (fails) throw std::runtime_error("磁盘已满: battery_log.csv");
        };
        make_page();
        // The scripted boxes answer the question with the case's answer and record every box
        // shown, in order.
        ScriptedMessageBoxes boxes;
        boxes.answer_next(c.answer);
        QTest::mouseClick(page->reset_button(), Qt::LeftButton);
        EXPECT_EQ(resets, c.resets);
        EXPECT_EQ(boxes.shown(), c.shown);
    }
    // None of the cases writes the settings file.
    EXPECT_FALSE(std::filesystem::exists(config));
}

TEST_F(SettingsPageTest, EveryAboutPressOpensAnotherWindowOverTheMainWindow) {
    make_page();
    QTest::mouseClick(page->about_button(), Qt::LeftButton);
    QTest::mouseClick(page->about_button(), Qt::LeftButton);
    const auto windows = main_window.findChildren<AboutWindow*>();
    // Each press creates a new window as a child of the main window instead of reusing the open
    // one.
    ASSERT_EQ(windows.size(), 2);
    for (AboutWindow* about : windows) {
        EXPECT_TRUE(about->isWindow());
        EXPECT_TRUE(about->isVisible());
    }
    QTest::mouseClick(windows[0]->close_btn(), Qt::LeftButton);
    // Deletions posted with deleteLater only run when DeferredDelete events are sent, so the
    // closed window is counted as gone only after this call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main_window.findChildren<AboutWindow*>().size(), 1);
}

TEST_F(SettingsPageTest, PageIsTallerThanItsAreaAndTheWheelScrollsIt) {
    make_page();
    // The real pointer is parked far from the page so that showing it triggers no hover; only the
    // mouseMove below should set a wheel handler.
    QCursor::setPos(5000, 5000);
    show_page();
    ScrollableCanvas* scroller = page->scroller();
    EXPECT_GT(scroller->content_height(), scroller->canvas()->height());
    EXPECT_TRUE(scroller->scrollbar()->thumb().has_value());

    QTest::mouseMove(page->row(SettingsRow::CloseToTray), QPoint(20, 10));
    ASSERT_TRUE(has_wheel_handler());
    // An angle delta of -120 is one wheel notch downward, which must move the page's y offset
    // above zero.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(page->row(SettingsRow::CloseToTray), &wheel);
    EXPECT_GT(scroller->y_offset(), 0);
}

} // namespace
} // namespace cellora
