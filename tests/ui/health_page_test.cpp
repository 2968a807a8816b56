// The "电池健康" page over a fixture health log and a few sessions: the chart
// or its empty text, the cards, when it reads its sources, and the report
// export with its dialog, notice and error box scripted.
#include "ui/health_page.h"

#include <QDir>
#include <QImage>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifndef _WIN32
#include "support/scoped_env.h"
#endif
#include "support/temp_dir.h"
#include "ui/health_chart_view.h"
#include "ui/message_box.h"
#include "ui/save_dialog.h"
#include "widgets/ui_scale.h"

namespace cellora {
namespace {

#ifndef _WIN32
using testing::ScopedEnv;
#endif
using testing::TempDir;

LocalTime at(int month, int day, int hour, int minute = 0) {
    return from_civil({2025, month, day, hour, minute, 0, 0});
}

// `count` days up to 2025-05-31 of a battery that loses 50 mWh of 50000 a
// day, 0.1 health points: 3.0 points per 30 days.
std::vector<HealthRow> wearing_days(int count) {
    std::vector<HealthRow> rows;
    for (int i = 0; i < count; ++i) {
        const CivilTime day = to_civil(add_seconds(at(5, 31, 0), (i - count + 1) * 86400.0));
        rows.push_back({{day.year, day.month, day.day}, 45000 - 50 * i, 50000, 300 + i / 3});
    }
    return rows;
}

HistorySession on_battery(LocalTime start, std::int64_t minutes, double from, double to) {
    return {start, add_seconds(start, minutes * 60.0), from, to, STATE_ON_BATTERY, minutes * 60};
}

struct Counts {
    int blue = 0; // the full-charge line
    int grey = 0; // neutral grey text on the page's ground
    int darkest_grey = 255;
};

Counts count_pixels(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    Counts counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 200 && c.red() < 110 && c.green() < 180) ++counts.blue;
            const int high = std::max({c.red(), c.green(), c.blue()});
            const int low = std::min({c.red(), c.green(), c.blue()});
            if (high - low <= 10 && high < 0xe0) {
                ++counts.grey;
                counts.darkest_grey = std::min(counts.darkest_grey, low);
            }
        }
    return counts;
}

class HealthPageTest : public ::testing::Test {
protected:
    std::unique_ptr<HealthPage> make_page() {
        HealthPageSource source{[this] { return std::span<const HealthRow>(rows); },
                                [this] {
                                    ++live_reads;
                                    return live;
                                },
                                [this] {
                                    ++session_reads;
                                    return sessions;
                                },
                                [this] { return now; }};
        HealthPageActions actions{[this](const std::filesystem::path& path) {
                                      if (write_error)
                                          throw std::filesystem::filesystem_error("replace", path,
                                                                                  *write_error);
                                      std::ofstream(path) << "report";
                                      written.push_back(path);
                                  },
                                  [this](const std::string& title, const std::string& message) {
                                      notices.emplace_back(title, message);
                                  }};
        auto page = std::make_unique<HealthPage>(std::move(source), std::move(actions));
        page->resize(s(590), s(390));
        return page;
    }

    std::vector<std::string> shown_cards(const HealthPage& page) {
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < 4; ++i)
            shown.push_back(page.card(i)->shown_value().toStdString());
        return shown;
    }

    std::vector<HealthRow> rows;
    LiveCapacities live;
    std::vector<HistorySession> sessions;
    LocalTime now = at(5, 31, 18);
    int live_reads = 0;
    int session_reads = 0;
    std::optional<std::error_code> write_error;
    std::vector<std::filesystem::path> written;
    std::vector<std::pair<std::string, std::string>> notices;
};

// No day, one day: the chart area only says so, in the muted colour. Two
// days or more: the line, and no such text.
TEST_F(HealthPageTest, TheChartNeedsTwoDaysAndSaysSoUntilThen) {
    for (const int days : {0, 1, 2, 90}) {
        SCOPED_TRACE(days);
        rows = wearing_days(days);
        auto page = make_page();
        page->refresh_rows();
        HealthChartView& chart = *page->chart();
        const Counts counts = count_pixels(chart);
        if (days < 2) {
            EXPECT_FALSE(chart.chart().has_value());
            // The text, in the muted grey: none of it darker.
            EXPECT_GT(counts.grey, 100);
            EXPECT_GE(counts.darkest_grey,
                      QColor(QString::fromLatin1(HEALTH_CHART_EMPTY_COLOR)).red() - 8);
            EXPECT_EQ(counts.blue, 0);
        } else {
            ASSERT_TRUE(chart.chart().has_value());
            EXPECT_EQ(chart.chart()->full.size(), static_cast<std::size_t>(days));
            EXPECT_GT(counts.blue, chart.width() / 2);
            // The design line and every day lie within the axis.
            ASSERT_TRUE(chart.last_axis().has_value());
            EXPECT_LE(chart.last_axis()->low, 45000 - 50 * (days - 1));
            EXPECT_GT(chart.last_axis()->high, 50000);
        }
    }
}

TEST_F(HealthPageTest, CardsShowTheFixturesNumbers) {
    rows = wearing_days(40);
    // Speeds of 10, 20 and 8 points an hour: the median lasts 10 hours.
    sessions = {on_battery(at(5, 30, 9), 120, 90, 70), on_battery(at(5, 29, 9), 30, 90, 80),
                on_battery(at(5, 28, 9), 150, 90, 70)};
    auto page = make_page();
    const char* titles[] = {"当前健康度", "循环次数", "每月损耗", "满电续航"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(page->card(i)->title().toStdString(), titles[i]);
    // 45000 − 50 × 39 = 43050 of 50000; cycles 300 + 39 / 3.
    EXPECT_EQ(shown_cards(*page), (std::vector<std::string>{"86.1%", "313", "3.0%", "10小时0分"}));

    // The latest reading's capacities stand for the newest day's.
    live = {40000, 50000};
    page->refresh_rows();
    EXPECT_EQ(page->card(0)->shown_value().toStdString(), "80.0%");

    rows.clear();
    live = {};
    sessions.clear();
    page->refresh();
    EXPECT_EQ(shown_cards(*page), (std::vector<std::string>{"-", "-", "-", "-"}));
}

// The page reads the sessions when it is shown and once a minute while it
// shows; hidden, it reads nothing and no timer runs.
TEST_F(HealthPageTest, ReadsOnShowAndOnlyWhileShown) {
    auto page = make_page();
    EXPECT_FALSE(page->refresh_timer_armed());
    const int before = session_reads;
    page->show();
    EXPECT_EQ(session_reads, before + 1);
    EXPECT_TRUE(page->refresh_timer_armed());
    page->hide();
    EXPECT_FALSE(page->refresh_timer_armed());

    // A new day in the log reaches the chart at the rows' refresh, without
    // reading the sessions.
    rows = wearing_days(2);
    const int sessions_then = session_reads;
    page->refresh_rows();
    EXPECT_TRUE(page->chart()->chart().has_value());
    EXPECT_EQ(session_reads, sessions_then);
}

TEST_F(HealthPageTest, ExportAsksWhereWritesAndTellsHowItWent) {
    TempDir home;
    // The dialog starts in the user's documents folder: on Linux the test
    // names it through the XDG files, elsewhere it is the system's own.
#ifdef _WIN32
    const std::filesystem::path documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdWString();
#else
    std::filesystem::create_directories(home / "config");
    std::filesystem::create_directories(home / "Papiere");
    std::ofstream(home / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n";
    const ScopedEnv home_env("HOME", home.path().c_str());
    const ScopedEnv config_env("XDG_CONFIG_HOME", (home / "config").c_str());
    const std::filesystem::path documents = home / "Papiere";
#endif
    const QString target = QString::fromStdString((home / "电池.html").string());

    auto page = make_page();
    page->show();
    ScriptedSaveDialogs dialogs;
    ScriptedMessageBoxes boxes;

    // Cancelled: nothing written, nothing said.
    QTest::mouseClick(page->export_button(), Qt::LeftButton);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].title.toStdString(), "导出电池报告");
    // Compared as paths: Windows takes either slash.
    EXPECT_EQ(QDir::cleanPath(dialogs.asked()[0].suggested),
              QDir::cleanPath(QString::fromStdWString(
                  (documents / "cellora-report-2025-05-31.html").wstring())));
    EXPECT_TRUE(written.empty());
    EXPECT_TRUE(notices.empty());

    dialogs.answer_next(target);
    QTest::mouseClick(page->export_button(), Qt::LeftButton);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], home / "电池.html");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, "报告已保存");
    EXPECT_EQ(notices[0].second, target.toStdString());
    EXPECT_TRUE(boxes.shown().empty());

    write_error = std::make_error_code(std::errc::permission_denied);
    dialogs.answer_next(target);
    page->export_report();
    EXPECT_EQ(notices.size(), 1u);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0], (ShownMessage{MessageKind::Error, QStringLiteral("导出电池报告"),
                                              QStringLiteral("无法写入报告: Permission denied")}));
}

TEST(ReportFileName, DatedWithLeadingZeros) {
    EXPECT_EQ(report_file_name({2025, 5, 3}), "cellora-report-2025-05-03.html");
    EXPECT_EQ(report_file_name({2026, 12, 31}), "cellora-report-2026-12-31.html");
}

} // namespace
} // namespace cellora
