// The main window driven by a fake battery, a hand-turned clock and a
// temporary working folder: what one refresh and one sampling run show and
// write, what a failed reading leaves, and the reset of the history.
#include "ui/main_window.h"

#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/program_paths.h"
#include "support/qt_warnings.h"
#include "support/temp_dir.h"
#include "support/test_clock.h"
#include "tray/tray_icon.h"
#include "tray/tray_image.h"
#include "ui/health_chart_view.h"
#include "ui/health_page.h"
#include "ui/history_page.h"
#include "ui/range_chooser.h"
#include "ui/save_dialog.h"
#include "ui/settings_page.h"
#include "ui/welcome_window.h"
#include "widgets/animated_notebook.h"
#include "widgets/chart_widget.h"
#include "widgets/ui_scale.h"

namespace cellora {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// What the fake battery answers; the test changes it between runs.
struct FakeBattery {
    // No value and no `system_error` means the system reports no battery; the window then shows
    // `NO_BATTERY_MESSAGE`.
    std::optional<platform::SystemBatteryInfo> system;
    // When set, `query()` throws a runtime_error with this text, and the window shows it after
    // "错误: ".
    std::optional<std::string> system_error;
    std::optional<platform::DetailedReading> detailed;
};

// Holds a reference to the fixture's FakeBattery, so what a test changes between ticks reaches the
// very next query. The battery must outlive the window.
class FakeSystem final : public platform::SystemBatteryQuery {
public:
    explicit FakeSystem(const FakeBattery& battery) : battery_(battery) {}
    std::optional<platform::SystemBatteryInfo> query() override {
        // The error is checked first, so it wins even while `system` still holds a value.
        if (battery_.system_error) throw std::runtime_error(*battery_.system_error);
        return battery_.system;
    }

private:
    const FakeBattery& battery_;
};

class FakeDetailed final : public platform::DetailedBatterySource {
public:
    explicit FakeDetailed(const FakeBattery& battery) : battery_(battery) {}
    std::optional<platform::DetailedReading> read() override { return battery_.detailed; }

private:
    const FakeBattery& battery_;
};

// The 5400 and the false show up in the log as ",5400,0" (see EveryTickAppendsOneRowAndOneSample).
platform::SystemBatteryInfo on_battery(double percent) {
    return {percent, 5400, false};
}

// A charging laptop with every detailed value known.
FakeBattery charging_laptop() {
    FakeBattery battery;
    // Charging, with -1 in the middle field; the row is logged as "57.2,-1,1".
    battery.system = platform::SystemBatteryInfo{57.2, -1, true};
    platform::DetailedReading detail;
    // The cards show these as "30000 mWh" and "40000 mWh", and their ratio to the design capacity
    // as the health: 40000 / 50000 = "80.0%".
    detail.remaining_capacity_mwh = 30000;
    detail.full_charged_capacity_mwh = 40000;
    detail.designed_capacity_mwh = 50000;
    // 12345 mV is shown as "12.345 V", and 15320 mW is shown as "15.3 W" on both the card and the
    // status line.
    detail.voltage_mv = 12345;
    detail.charge_rate_mw = 15320;
    detail.discharge_rate_mw = 0;
    detail.power_online = true;
    detail.charging = true;
    battery.detailed = detail;
    return battery;
}

// The six information cards in page order, as text, for comparison with whole expected lists.
std::vector<std::string> shown_cards(const MainWindow& window) {
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < 6; ++i)
        shown.push_back(window.info_page()->card(i)->shown_value().toStdString());
    return shown;
}

std::string text_of(const QLabel* label) {
    return label->text().toStdString();
}

// Pixels of the blue of a discharge line (solid on the history chart, at 0.8
// on the forecast chart); never the light fill under it, the grey axes, or a
// green or red piece.
int line_pixels(ChartWidget& chart) {
    const QImage image = chart.grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The thresholds let the blue line through but not the pale fill under it (whose red
            // and green are high) or the grey axes (whose blue is not above 200 without a red
            // above 110).
            if (c.blue() > 200 && c.red() < 110 && c.green() < 180) ++count;
        }
    return count;
}

// The autostart entry kept in memory, so no test touches the real one.
class MemoryAutostart final : public platform::AutostartStore {
public:
    // Holds an entry from `write_entry` until `remove_entry`, so a test can read exactly the
    // command the settings page wrote.
    bool has_entry() override { return command.has_value(); }
    void write_entry(const std::string& text) override { command = text; }
    void remove_entry() override { command.reset(); }
    std::optional<std::string> command;
};

class MainWindowTest : public ::testing::Test {
protected:
    // Each option is routed into a fixture member, so a test can read back exit statuses,
    // window-effect calls and notices instead of having them reach the system.
    std::unique_ptr<MainWindow> make_window(std::filesystem::path csv_path) {
        MainWindowOptions options;
        options.csv_path = std::move(csv_path);
        options.config_path = dir / "config.json";
        options.icon_path = icon_path;
        options.exit_program = [this](int status) { exit_statuses.push_back(status); };
        options.autostart = autostart;
        options.window_effects = [this](std::uintptr_t frame) { effects_applied.push_back(frame); };
        options.notify = [this](const QString& title, const QString& message, const QImage& image) {
            notices.push_back({title.toStdString(), message.toStdString()});
            notice_images.push_back(image);
        };
        auto window = std::make_unique<MainWindow>(
            std::make_unique<BatteryReader>(std::make_unique<FakeSystem>(battery),
                                            std::make_unique<FakeDetailed>(battery)),
            clock, std::move(options));
        // Starts at the full scaled size; TabsSizeAndClose shows that `adjust_size()` settles two
        // pixels smaller.
        window->resize(s(WINDOW_WIDTH), s(WINDOW_HEIGHT));
        return window;
    }
    std::unique_ptr<MainWindow> make_window() { return make_window(log_path()); }
    std::filesystem::path log_path() const { return dir / LOG_FILE_NAME; }

    // One tick of both timers, `seconds` after the last.
    void tick(MainWindow& window, double seconds = 1.0) {
        // The clock moves before both refreshes, so each tick's row is one second later than the
        // last: 14:03:27, then 14:03:28.
        clock.advance(seconds);
        window.update_power();
        window.update_samples();
    }

    TempDir dir;
    FakeBattery battery = charging_laptop();
    // The first reading, taken by `start()` without a tick, is logged as 2024-05-01T14:03:27.
    testing::TestClock clock;
    // Empty unless a test sets it before `make_window()`.
    std::filesystem::path icon_path;
    std::vector<int> exit_statuses;
    std::vector<std::uintptr_t> effects_applied;
    std::vector<Balloon> notices;
    std::vector<QImage> notice_images;
    // Shared with the window, so a test can see what the settings page stored.
    std::shared_ptr<MemoryAutostart> autostart = std::make_shared<MemoryAutostart>();
};

TEST_F(MainWindowTest, FirstTickFillsHeaderCardsLogAndSeries) {
    auto window = make_window();
    // `start()` itself does one refresh and one sampling run, so everything below is filled
    // without any tick.
    window->start();

    EXPECT_EQ(text_of(window->header()->percent_label()), "当前电量: 57.2%");
    EXPECT_EQ(text_of(window->header()->status_label()), "状态: 正在充电 | 充电功率: 15.3 W");
    EXPECT_FALSE(window->header_texts().forecast_line.get().empty());
    EXPECT_EQ(window->header()->forecast_label()->text().toStdString(),
              window->header_texts().forecast_line.get());
    EXPECT_EQ(shown_cards(*window), (std::vector<std::string>{"30000 mWh", "40000 mWh", "50000 mWh",
                                                              "80.0%", "12.345 V", "功率 15.3 W"}));

    // One row per sample: the timestamp to the second, the percent, the system's -1, and 1 for
    // charging, each row ending in CRLF after the fixed header.
    EXPECT_EQ(read_bytes(log_path()),
              std::string(LOG_HEADER) + "2024-05-01T14:03:27,57.2,-1,1\r\n");
    ASSERT_EQ(window->series().size(), 1u);
    EXPECT_EQ(window->series().percent(0), 57.2);
    EXPECT_EQ(window->series().state(0), STATE_CHARGING);
    ASSERT_TRUE(window->latest_status().status.has_value());
    EXPECT_EQ(window->latest_status().status->percent, 57.2);

    // Both timers are armed again after the first run, so sampling goes on by itself.
    EXPECT_TRUE(window->power_timer_armed());
    EXPECT_TRUE(window->sample_timer_armed());
    // The first start is over once the window has been built.
    EXPECT_FALSE(load_settings(dir / "config.json").first_run());
}

TEST_F(MainWindowTest, EveryTickAppendsOneRowAndOneSample) {
    auto window = make_window();
    window->start();
    battery.system = on_battery(57.0);
    // Without the detailed reading, the status line is made from the system information alone.
    battery.detailed.reset();
    tick(*window);
    battery.system = on_battery(56.9);
    tick(*window);

    // The start's row plus one row per tick; the two on-battery rows carry 5400 and 0.
    EXPECT_EQ(read_bytes(log_path()), std::string(LOG_HEADER) +
                                          "2024-05-01T14:03:27,57.2,-1,1\r\n"
                                          "2024-05-01T14:03:28,57.0,5400,0\r\n"
                                          "2024-05-01T14:03:29,56.9,5400,0\r\n");
    ASSERT_EQ(window->series().size(), 3u);
    EXPECT_EQ(window->series().state(2), STATE_ON_BATTERY);
    EXPECT_EQ(text_of(window->header()->status_label()), "状态: 使用电池 | 已使用: 0小时0分");
}

TEST_F(MainWindowTest, BeforeAnyReadingEveryCardShowsADash) {
    auto window = make_window();
    // Before `start()` no reading exists, so every card shows "-" while its title is already in
    // place.
    EXPECT_EQ(shown_cards(*window), std::vector<std::string>(6, "-"));
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(window->info_page()->card(i)->title().toStdString(), INFO_CARD_TITLES[i]);
}

TEST_F(MainWindowTest, FailedReadingShowsTheErrorKeepsEverythingElseAndRearms) {
    struct Case {
        const char* name;
        std::optional<std::string> system_error; // else: the system reports no battery
        std::string percent_line;
    };
    const Case cases[] = {
        {"no battery", std::nullopt, std::string("错误: ") + NO_BATTERY_MESSAGE},
        {"query fails", "设备未就绪", "错误: 设备未就绪"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir case_dir;
        // Reset for each case, since the previous case left `system` empty.
        battery = charging_laptop();
        auto window = make_window(case_dir / LOG_FILE_NAME);
        window->start();
        // Taken after the first good reading, so the failed tick can be checked to have added
        // nothing.
        const std::string log_before = read_bytes(case_dir / LOG_FILE_NAME);
        const std::string forecast_before = window->header_texts().forecast_line.get();

        battery.system.reset();
        battery.system_error = c.system_error;
        tick(*window);

        EXPECT_EQ(text_of(window->header()->percent_label()), c.percent_line);
        EXPECT_EQ(text_of(window->header()->status_label()), "");
        // A failed reading only changes the header lines; the cards keep the last good values.
        EXPECT_EQ(shown_cards(*window)[0], "30000 mWh");
        EXPECT_EQ(window->header_texts().forecast_line.get(), forecast_before);
        EXPECT_EQ(read_bytes(case_dir / LOG_FILE_NAME), log_before);
        // No sample and no log row are added for a failed reading, but both timers stay armed.
        EXPECT_EQ(window->series().size(), 1u);
        EXPECT_TRUE(window->power_timer_armed());
        EXPECT_TRUE(window->sample_timer_armed());

        // The next good reading brings the display back by itself.
        battery = charging_laptop();
        tick(*window);
        EXPECT_EQ(text_of(window->header()->percent_label()), "当前电量: 57.2%");
        EXPECT_EQ(window->series().size(), 2u);
    }
}

TEST_F(MainWindowTest, ALogAlreadyThereIsLoadedAndAppendedWithoutASecondHeader) {
    struct Case {
        const char* name;
        std::optional<std::string> content; // none: no file yet
        std::size_t loaded;
        std::string ready; // the file before the new row
    };
    const std::string rows = "2024-05-01T13:00:00,60.0,-1,0\r\n2024-05-01T13:00:01,59.9,-1,1\r\n";
    const std::string two_rows = std::string(LOG_HEADER) + rows;
    // A missing file and an empty one both get the header and no rows; a whole file is kept as it
    // is; a file whose first line is a cut header gets the full header written before it.
    const Case cases[] = {
        {"missing", std::nullopt, 0, std::string(LOG_HEADER)},
        {"empty", std::string(), 0, std::string(LOG_HEADER)},
        {"two rows", two_rows, 2, two_rows},
        // The header is mended before the load, so the rows show at once.
        {"rows after a cut header", "timestamp,perc\r\n" + rows, 2,
         std::string(LOG_HEADER) + "timestamp,perc\r\n" + rows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir case_dir;
        const auto path = case_dir / LOG_FILE_NAME;
        // The "missing" case writes nothing, so no file exists when the window is made.
        if (c.content) write_bytes(path, *c.content);
        auto window = make_window(path);
        // The log is loaded in the constructor, before `start()` appends the first live row.
        EXPECT_EQ(window->series().size(), c.loaded);
        window->start();

        EXPECT_EQ(read_bytes(path), c.ready + "2024-05-01T14:03:27,57.2,-1,1\r\n");
        EXPECT_EQ(window->series().size(), c.loaded + 1);
    }
}

std::size_t row_count(const std::filesystem::path& path) {
    const std::string bytes = read_bytes(path);
    // Counts line ends, the header's included; only growth between two counts matters.
    return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

// The loaded percents are read back from the log. When another program
// rewrites it in place while a chart shows, the percents it no longer holds
// read back as NaN: none may reach a painter (a NaN corner held the window
// for minutes), what the log holds now is loaded before the charts are
// painted, and sampling goes on.
TEST_F(MainWindowTest, ALogRewrittenInPlaceIsLoadedAgainBeforeTheChartsArePainted) {
    std::string bytes(LOG_HEADER);
    std::vector<std::size_t> starts;
    std::vector<double> levels;
    LocalTime t = from_civil({2024, 5, 1, 12, 0, 0});
    double level = 90.0;
    // 6000 rows one second apart, each level a little below the last: 90 − 0.001 − 1e-7·(i mod 7).
    // This makes every stored percent different, so any changed digit is seen on reload.
    for (int i = 0; i < 6'000; ++i) {
        // The byte offset where each row begins, used below to edit or cut the file at row
        // boundaries.
        starts.push_back(bytes.size());
        level -= 0.001 + 1e-7 * (i % 7);
        levels.push_back(level);
        bytes += format_log_row(t, level, 3600, false);
        t = add_seconds(t, 1.0);
    }
    // Each rewrite keeps the file (its inode) and changes what is in it.
    auto overwrite = [this](const std::string& text) {
        // Opening with in|out does not truncate, so the text is written over the file from its
        // first byte and the file itself is kept; a shorter text leaves the old tail unless the
        // file was emptied first.
        std::ofstream file(log_path(), std::ios::binary | std::ios::in | std::ios::out);
        file << text;
    };
    struct Rewrite {
        const char* name;
        std::function<void()> apply;
        int tab;
    };
    const std::vector<Rewrite> rewrites{
        {"a digit changed, the line's length kept",
         [&] {
             std::string changed = bytes;
             // Skips the 19-character timestamp and its comma of row 2000, then finds the
             // percent's decimal point; the digit after it flips between 5 and 6, so the line
             // keeps its length.
             const std::size_t digit = changed.find('.', starts[2'000] + 20) + 1;
             changed[digit] = changed[digit] == '5' ? '6' : '5';
             overwrite(changed);
         },
         TAB_HISTORY},
        {"an editor's save without one line",
         [&] {
             std::string edited = bytes;
             // Removes row 2000 whole, then empties the file and writes the rest, as an editor
             // saving over it would.
             edited.erase(starts[2'000], starts[2'001] - starts[2'000]);
             std::filesystem::resize_file(log_path(), 0);
             overwrite(edited);
         },
         TAB_FORECAST},
        {"copied away and truncated", [&] { std::filesystem::resize_file(log_path(), 0); },
         TAB_HISTORY},
        {"an older copy over it",
         [&] {
             std::filesystem::resize_file(log_path(), 0);
             // Only the first 3000 rows, written over the emptied file.
             overwrite(bytes.substr(0, starts[3'000]));
         },
         TAB_FORECAST},
    };
    battery.system = on_battery(50.0);
    battery.detailed.reset();
    for (const Rewrite& rewrite : rewrites) {
        SCOPED_TRACE(rewrite.name);
        // Written again for each case, because the previous case's window appended to the same
        // file.
        write_bytes(log_path(), bytes);
        auto window = make_window();
        ASSERT_EQ(window->series().size(), 6'000u);
        window->show();
        // Both chart pages are built and one of them is showing before the file is changed under
        // them.
        window->notebook()->preload_page(TAB_HISTORY);
        window->notebook()->preload_page(TAB_FORECAST);
        window->notebook()->select(rewrite.tab);
        rewrite.apply();

        // Collects Qt's warnings while `start()` runs; none may name a NaN.
        const testing::QtWarnings warnings;
        window->start(); // the forecast and the charts read every block
        // Loaded again, before anything was painted: the series is the log.
        EXPECT_FALSE(window->series().log_changed());
        SampleSeries now;
        load_history_from_csv(log_path(), now);
        // True only if the reload matches the 6000 original levels plus the start's new row; each
        // rewrite must make it false.
        bool as_loaded_first = now.size() == levels.size() + 1;
        for (std::size_t i = 0; as_loaded_first && i < levels.size(); ++i)
            as_loaded_first = now.percent(i) == levels[i];
        EXPECT_FALSE(as_loaded_first) << "the rewrite changed nothing";
        ASSERT_EQ(window->series().size(), now.size());
        for (std::size_t i = 0; i < now.size(); ++i)
            ASSERT_EQ(window->series().percent(i), now.percent(i)) << i;
        // The truncated case leaves only the start's single sample, so no line is expected there.
        if (now.size() > 1) {
            for (ChartWidget* chart : {window->history_chart(), window->forecast_chart()})
                EXPECT_GT(line_pixels(*chart), 50);
        }
        EXPECT_EQ(warnings.naming("NaN"), "");

        // The sampling timer goes on: the next row comes within two seconds.
        clock.advance(1.0);
        const std::size_t rows = row_count(log_path());
        EXPECT_TRUE(QTest::qWaitFor([&] { return row_count(log_path()) > rows; }, 2'000));
    }
}

TEST_F(MainWindowTest, WithoutALogTheWindowStillSamples) {
    // A folder where the log should be: it can be neither read nor opened.
    std::filesystem::create_directories(log_path());
    auto blocked = make_window(log_path());
    EXPECT_FALSE(blocked->logging());
    blocked->start();
    tick(*blocked);
    EXPECT_EQ(blocked->series().size(), 2u);
    EXPECT_EQ(text_of(blocked->header()->percent_label()), "当前电量: 57.2%");

    // An empty path turns logging off on purpose.
    auto off = make_window(std::filesystem::path());
    EXPECT_FALSE(off->logging());
    off->start();
    EXPECT_EQ(off->series().size(), 1u);
}

// Windows keeps the name of a file that is open (the log is) taken until it
// closes, so nothing can be put in its place there.
#ifndef _WIN32
TEST_F(MainWindowTest, ARowThatCannotBeWrittenCostsNoSampleAndLeavesItsLineInTheTrace) {
    std::ostringstream trace;
    // Trace lines go to the stream, stamped by the test clock. The redirect is undone before any
    // assertion, so a failure cannot leave it in place.
    diagnostics::redirect_for_test(&trace, &clock);
    auto window = make_window();
    window->start();
    // Another program puts a folder where the log was: the next row has nowhere to go.
    std::filesystem::remove(log_path());
    std::filesystem::create_directories(log_path());
    tick(*window);
    diagnostics::redirect_for_test(nullptr, nullptr);
    EXPECT_EQ(window->series().size(), 2u);
    // The trace names the dropped row's time, one second after the start's reading.
    EXPECT_NE(trace.str().find("2024-05-01T14:03:28 log: row dropped: "), std::string::npos)
        << trace.str();
}
#endif

TEST_F(MainWindowTest, ChartsShowTheSeriesAndTheResetEmptiesFileSeriesAndCharts) {
    battery.system = on_battery(80.0);
    battery.detailed.reset();
    auto window = make_window();
    window->show();
    window->notebook()->preload_page(TAB_HISTORY);
    window->notebook()->preload_page(TAB_FORECAST);
    window->start();
    // Ten minutes, so that the line crosses a good part of either chart.
    for (int i = 1; i < 30; ++i) {
        battery.system = on_battery(80.0 - 0.1 * i);
        tick(*window, 20.0);
    }
    const LocalTime first = window->series().time(0);
    for (ChartWidget* chart : {window->history_chart(), window->forecast_chart()}) {
        const auto shown = chart->time_window();
        ASSERT_TRUE(shown.has_value());
        EXPECT_LE(shown->left, first);
        // The chart's window spans at least from the first sample to the clock's present time.
        EXPECT_GE(shown->right, clock.time);
        EXPECT_TRUE(chart->labels_slanted());
        EXPECT_GT(line_pixels(*chart), 50);
    }

    // The reset must keep the visible time window and clear only the lines.
    const auto window_before = window->history_chart()->time_window();
    window->reset_history_and_csv();
    EXPECT_EQ(read_bytes(log_path()), std::string(LOG_HEADER));
    EXPECT_TRUE(window->series().empty());
    // The latest reading survives the reset; only the file, the series and the charts are emptied.
    EXPECT_TRUE(window->latest_status().status.has_value());
    for (ChartWidget* chart : {window->history_chart(), window->forecast_chart()})
        EXPECT_EQ(line_pixels(*chart), 0);
    EXPECT_EQ(window->history_chart()->time_window(), window_before);

    // The next second adds one row to the fresh file.
    battery.system = on_battery(77.0);
    tick(*window);
    // 14:03:27 plus 29 × 20 s is 14:13:07, and this tick adds one more second, so the row is
    // stamped 14:13:08.
    EXPECT_EQ(read_bytes(log_path()),
              std::string(LOG_HEADER) + "2024-05-01T14:13:08,77.0,5400,0\r\n");
    EXPECT_EQ(window->series().size(), 1u);
}

TEST_F(MainWindowTest, TheDaysFirstReadingGoesToTheHealthLogAndTheResetEmptiesIt) {
    const auto health_path = dir / HEALTH_LOG_FILE;
    const std::string header = std::string(HEALTH_LOG_HEADER) + "\r\n";
    write_bytes(health_path, header + "2024-04-30,40100,50000,11\r\n");
    battery.detailed->cycle_count = 12;
    auto window = make_window();
    // The health log is read in the constructor, with one row per day: date, full capacity, design
    // capacity, cycle count.
    EXPECT_EQ(window->health_rows(), (std::vector<HealthRow>{{{2024, 4, 30}, 40100, 50000, 11}}));
    int told = 0;
    // Counts change notices; they are received only while `subscription` is alive.
    const Subscription subscription = window->health_history().subscribe([&] { ++told; });

    window->start();
    // `start()` already wrote today's row, so this tick adds none; hence one line and one notice.
    tick(*window);
    // The values of the information cards ("40000 mWh", "50000 mWh"), once.
    EXPECT_EQ(read_bytes(health_path), header + "2024-04-30,40100,50000,11\r\n"
                                                "2024-05-01,40000,50000,12\r\n");
    EXPECT_EQ(told, 1);
    EXPECT_EQ(window->health_rows().back(), (HealthRow{{2024, 5, 1}, 40000, 50000, 12}));

    window->reset_history_and_csv();
    EXPECT_EQ(read_bytes(health_path), header);
    EXPECT_TRUE(window->health_rows().empty());
    // The reset empties the file down to its header and notifies subscribers once more.
    EXPECT_EQ(told, 2);
    tick(*window);
    // After the reset the same day counts as new, so the next tick writes today's row again.
    EXPECT_EQ(read_bytes(health_path), header + "2024-05-01,40000,50000,12\r\n");
    EXPECT_EQ(window->health_rows().size(), 1u);
}

// The health tab shows the health log as it grows, and its export writes the
// report of what the window holds and says so where notices go.
TEST_F(MainWindowTest, TheHealthTabFollowsTheHealthLogAndExportsTheReport) {
    write_bytes(dir / HEALTH_LOG_FILE,
                std::string(HEALTH_LOG_HEADER) + "\r\n2024-04-30,40100,50000,11\r\n");
    battery.detailed->cycle_count = 12;
    auto window = make_window();
    HealthPage& page = *window->health_page();
    // A single day gives no chart; the start's reading adds the second day, and with two rows the
    // chart appears.
    EXPECT_FALSE(page.chart()->chart().has_value());
    EXPECT_EQ(page.card(1)->shown_value().toStdString(), "11");

    // Today's first reading is the second day: the chart, and the reading's
    // own numbers on the cards.
    window->start();
    ASSERT_TRUE(page.chart()->chart().has_value());
    EXPECT_EQ(page.chart()->chart()->full.size(), 2u);
    // 40000 / 50000 from the detailed reading, and its cycle count 12 instead of the logged 11.
    EXPECT_EQ(page.card(0)->shown_value().toStdString(), "80.0%");
    EXPECT_EQ(page.card(1)->shown_value().toStdString(), "12");

    const auto report = dir / "报告.html";
    // Answers the next save dialog with this path, so `export_report()` writes there without
    // asking anyone.
    ScriptedSaveDialogs dialogs;
    dialogs.answer_next(QString::fromStdString(path_to_utf8(report)));
    page.export_report();
    EXPECT_NE(read_bytes(report).find("<html lang=\"zh-CN\""), std::string::npos);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "报告已保存");
    EXPECT_EQ(notices[0].message, path_to_utf8(report));

    // The emptied history empties the tab.
    window->reset_history_and_csv();
    EXPECT_FALSE(page.chart()->chart().has_value());
    EXPECT_EQ(page.card(1)->shown_value().toStdString(), "-");
}

TEST_F(MainWindowTest, TheRangeChooserSetsBothChartsAtOnceAndIsKept) {
    // Three days of history, a row a minute, on battery.
    std::string log(LOG_HEADER);
    // 3 × 1440 rows a minute apart, ending three days after this start; the percent cycles from 90
    // down to 31 every hour.
    const LocalTime start = add_seconds(clock.time, -3 * 86400.0);
    for (int minute = 0; minute < 3 * 1440; ++minute)
        log += format_iso_seconds(add_seconds(start, minute * 60.0)) + "," +
               std::to_string(90 - minute % 60) + ",-1,0\r\n";
    write_bytes(log_path(), log);
    // A stored first_run of false keeps the welcome window away, so the range starts from its
    // default.
    write_bytes(dir / "config.json", R"({"first_run": false})");
    battery.system = on_battery(60.0);
    battery.detailed.reset();

    auto window = make_window();
    HistoryPage* page = window->history_page();
    EXPECT_EQ(page->range_chooser()->current(), 3) << "全部 unless chosen";
    window->start();
    const LocalTime now = clock.time;
    // The "全部" range begins at the log's first row.
    EXPECT_EQ(window->history_chart()->time_window()->left, start);

    RangeChooser* chooser = page->range_chooser();
    // Segment 0 is the day range; the click alone stores it, updates the chooser and redraws both
    // charts without a tick.
    QTest::mouseClick(chooser, Qt::LeftButton, {}, chooser->segment_rect(0).center());
    // Stored, shown, and both charts drawn anew without waiting for a tick.
    EXPECT_EQ(load_settings(dir / "config.json").chart_range(), ChartRange::Day);
    EXPECT_EQ(chooser->current(), 0);
    const XWindow day = *window->history_chart()->time_window();
    // The day range is the 86400 s ending now, with a tick mark every 180 minutes.
    EXPECT_EQ(day.left, add_seconds(now, -86400.0));
    EXPECT_EQ(day.right, now);
    EXPECT_EQ(day.tick_step, TickStep::of_minutes(180));
    const XWindow forecast = *window->forecast_chart()->time_window();
    EXPECT_GE(forecast.left, day.left);
    // The forecast chart begins inside the day range and at least one hour before now.
    EXPECT_LE(forecast.left, add_seconds(now, -3600.0));
    // The first window is destroyed before the second one reads the same config, so the range must
    // come from the stored file.
    window.reset();

    auto again = make_window();
    EXPECT_EQ(again->history_page()->range_chooser()->current(), 0);
    again->start();
    EXPECT_EQ(again->history_chart()->time_window()->left, add_seconds(clock.time, -86400.0));
}

TEST_F(MainWindowTest, TabsSizeAndClose) {
    auto window = make_window();
    AnimatedNotebook* notebook = window->notebook();
    ASSERT_EQ(notebook->count(), 5);
    const char* texts[] = {"电池信息", "电池记录", "耗尽预估", "电池健康", "设置"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(notebook->tab_label(i)->text().toStdString(), texts[i]);
    EXPECT_EQ(notebook->page(TAB_HEALTH), window->health_page());
    EXPECT_EQ(notebook->current_index(), TAB_INFO);

    // Whatever size the window had before, `adjust_size()` returns it to the scaled default minus
    // two pixels.
    window->resize(300, 200); // whatever the user did meanwhile
    window->adjust_size();
    EXPECT_EQ(window->size(), QSize(s(WINDOW_WIDTH) - 2, s(WINDOW_HEIGHT) - 2));

    window->show();
    window->close();
    // Closing without the tray behaviour in the way calls `exit_program` once, with status 0.
    EXPECT_EQ(exit_statuses, std::vector<int>{0});
}

TEST_F(MainWindowTest, EveryNativeWindowOfTheMainWindowGetsTheGlassEffect) {
    auto window = make_window();
    // Made in the constructor, before any content.
    ASSERT_EQ(effects_applied.size(), 1u);
    EXPECT_EQ(effects_applied.back(), window->internalWinId());
    // New window flags make the native window anew; the look comes with it.
    window->setWindowFlags(window->windowFlags() | Qt::WindowStaysOnTopHint);
    window->show();
    ASSERT_NE(window->internalWinId(), 0u);
    ASSERT_EQ(effects_applied.size(), 2u);
    EXPECT_EQ(effects_applied.back(), window->internalWinId());
}

TEST_F(MainWindowTest, TheHeaderLogoComesFromTheIconWhenItCanBeRead) {
    struct Case {
        const char* name;
        std::optional<std::string> bytes; // none: no file
        bool logo;
    };
    // A solid 64×64 picture saved as PNG; its bytes are the case that must become the logo.
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(QColor(0, 123, 255));
    const auto good = dir / "good.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(good.string())));
    const Case cases[] = {
        {"missing", std::nullopt, false},
        {"not an image", "plain text", false},
        {"png", read_bytes(good), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file name, so the "missing" case finds no file.
        icon_path = dir / (std::string(c.name) + ".icon");
        if (c.bytes) write_bytes(icon_path, *c.bytes);
        auto window = make_window();
        QLabel* logo = window->header()->logo();
        EXPECT_EQ(logo != nullptr, c.logo);
        // The window icon comes from the same file: it is null exactly when there is no logo.
        EXPECT_EQ(window->windowIcon().isNull(), !c.logo);
        if (logo) {
            EXPECT_EQ(logo->pixmap().size(), QSize(HEADER_LOGO_PIXELS, HEADER_LOGO_PIXELS));
        }
        EXPECT_EQ(text_of(window->header()->title()), "Cellora");
    }
}

TEST_F(MainWindowTest, TheFirstRunGreetsOnceAndLeadsToTheSettingsTab) {
    auto window = make_window(); // no config.json yet: a first run
    // Without config.json this is a first run: the welcome window is made and the main window
    // stays hidden until it is left.
    ASSERT_NE(window->welcome(), nullptr);
    // Stored before anyone touched anything.
    EXPECT_FALSE(load_settings(dir / "config.json").first_run());
    EXPECT_FALSE(window->isVisible());

    window->welcome()->go_settings();
    EXPECT_TRUE(window->isVisible());
    // Leaving the welcome window destroys its top window and the dimmer.
    EXPECT_EQ(window->welcome()->top(), nullptr);
    EXPECT_EQ(window->welcome()->dimmer(), nullptr);
    // The tab strip slides to the page.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window->notebook()->current_index() == TAB_SETTINGS; }, 2000));
    window.reset();

    auto again = make_window();
    EXPECT_EQ(again->welcome(), nullptr);
}

TEST_F(MainWindowTest, TheSettingsPageWritesWhatTheWindowReads) {
    write_bytes(dir / "config.json", R"({"first_run": false})");
    auto window = make_window();
    // The switches are handles to the page's own variables, so setting one has the same effect as
    // a user's choice on the page.
    SettingsSwitches switches = window->settings_page()->switches(); // handles

    switches.startup_var.set(true);
    ASSERT_TRUE(autostart->command.has_value());
    // The autostart command written by the switch has no "--minimized".
    EXPECT_EQ(autostart->command->find("--minimized"), std::string::npos);

    // With close-to-tray off, closing the window ends the program with status 0.
    switches.close_to_tray_var.set(false);
    EXPECT_FALSE(window->settings().close_to_tray());
    EXPECT_FALSE(load_settings(dir / "config.json").close_to_tray());
    window->show();
    window->close();
    EXPECT_EQ(exit_statuses, std::vector<int>{0});
}

TEST_F(MainWindowTest, TheTrayStyleReachesTheTrayPictureAtTheNextRefresh) {
    write_bytes(dir / "config.json", R"({"first_run": false})");
    auto picture = [](MainWindow& window) {
        return window.tray()->icon().pixmap(32, 32).toImage();
    };
    auto window = make_window();
    ASSERT_NE(window->tray(), nullptr);
    // A refresh draws the tray picture in the stored style, the black digits by default.
    window->update_power();
    const QImage black_digits = picture(*window);

    SettingsSwitches switches = window->settings_page()->switches(); // handles
    switches.display_var.set(QString::fromUtf8(STYLE_WHITE_TEXT));
    EXPECT_EQ(load_settings(dir / "config.json").tray_icon_style(), TrayIconStyle::White);
    // The new style reaches the tray only at the next refresh, which is why the clock and
    // `update_power()` come before the second picture.
    clock.advance(1.0);
    window->update_power();
    const QImage white_digits = picture(*window);
    EXPECT_NE(white_digits, black_digits);
    window.reset();

    // The same picture as a start with the style already stored.
    auto restarted = make_window();
    restarted->update_power();
    EXPECT_EQ(picture(*restarted), white_digits);
}

TEST_F(MainWindowTest, ReminderLevelsChosenOnThePageApplyFromTheNextRefresh) {
    write_bytes(dir / "config.json", R"({"first_run": false})");
    // 25 % is above the default reminder level of 20 %, so the first refresh stays silent.
    battery.system = on_battery(25);
    battery.detailed.reset();
    auto window = make_window();
    SettingsSwitches switches = window->settings_page()->switches(); // handles
    window->update_power();
    EXPECT_TRUE(notices.empty()) << "above the default level of 20 %";

    switches.low_battery_display_var.set(QStringLiteral("30%"));
    EXPECT_EQ(load_settings(dir / "config.json").low_battery_percent(), LowBatteryLevel::Percent30);
    // Choosing 30 % stores the level but sends nothing until the next refresh.
    EXPECT_TRUE(notices.empty());
    tick(*window);
    EXPECT_EQ(notices, (std::vector<Balloon>{{"电量低", "当前电量 25.0%，请及时接通电源。"}}));

    notices.clear();
    switches.low_battery_display_var.set(QStringLiteral("关闭"));
    // With the reminder set to "关闭", even 4 % gives no notice.
    battery.system = on_battery(4);
    tick(*window);
    EXPECT_TRUE(notices.empty()) << "the reminder is off";

    // Back on power at 90 % with an 85 % limit: first the power-change notice, then the charge
    // reminder, in that order.
    battery.system = platform::SystemBatteryInfo{90, -1, true};
    switches.charge_limit_display_var.set(QStringLiteral("85%"));
    tick(*window);
    EXPECT_EQ(notices,
              (std::vector<Balloon>{{"电源状态变化", "已接通电源，当前电量 90.0%。"},
                                    {"充电提醒", "已充至 90.0%，可以拔下电源以减缓电池损耗。"}}));
}

// Each notice shows the tray picture of the charge it speaks of: the red
// digits of a low charge beside "电量低", never the logo's full battery.
TEST_F(MainWindowTest, EachNoticeCarriesTheTrayPictureOfItsCharge) {
    write_bytes(dir / "config.json", R"({"first_run": false})");
    // The first refresh is on power; the tick after it switches to battery at 12 %, which raises
    // both the switch notice and the low notice.
    battery.system = platform::SystemBatteryInfo{12, -1, true};
    battery.detailed.reset();
    auto window = make_window();
    window->update_power();
    battery.system = on_battery(12);
    tick(*window);
    ASSERT_EQ(notices, (std::vector<Balloon>{{"电源状态变化", "已切换为使用电池，当前电量 12.0%。"},
                                             {"电量低", "当前电量 12.0%，请及时接通电源。"}}));
    ASSERT_EQ(notice_images.size(), 2u);
    // Both notices carry the default-style tray picture of 12 %, converted to the same format
    // before comparing.
    const QImage low = create_tray_image(12.0, false, "default");
    for (const QImage& image : notice_images) {
        EXPECT_EQ(image.size(), QSize(TRAY_IMAGE_SIZE, TRAY_IMAGE_SIZE));
        EXPECT_EQ(image.convertToFormat(low.format()), low);
    }
    int red = 0;
    for (int y = 0; y < low.height(); ++y)
        for (int x = 0; x < low.width(); ++x) {
            const QColor c = low.pixelColor(x, y);
            // Strong, opaque red pixels; more than 20 of them mark the low charge's digits as red.
            if (c.alpha() > 200 && c.red() > 180 && c.green() < 90 && c.blue() < 90) ++red;
        }
    EXPECT_GT(red, 20) << "the low charge's digits are not red";

    // The white style chosen on the page is the notices' style too.
    SettingsSwitches switches = window->settings_page()->switches();
    switches.display_var.set(QString::fromUtf8(STYLE_WHITE_TEXT));
    // Back on power, a single power-change notice, whose picture is drawn in the white style
    // chosen on the page.
    battery.system = platform::SystemBatteryInfo{12, -1, true};
    notices.clear();
    notice_images.clear();
    tick(*window);
    ASSERT_EQ(notice_images.size(), 1u);
    EXPECT_EQ(notice_images[0].convertToFormat(low.format()),
              create_tray_image(12.0, true, "white"));
}

} // namespace
} // namespace cellora
