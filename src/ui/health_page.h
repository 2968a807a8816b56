#pragma once
// The "电池健康" page: a toolbar with the report export, four cards of the
// long view (health, cycle count, monthly loss, full-charge endurance) and
// the capacity chart of every logged day. It computes nothing itself: the
// numbers come from analysis/, read when something they depend on changed.
#include <QTimer>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "analysis/health_cards.h"
#include "analysis/history_sessions.h"
#include "core/health_log.h"
#include "core/local_time.h"

namespace cellora {

class HealthChartView;

inline constexpr const char* EXPORT_BUTTON_TEXT = "导出报告";
inline constexpr const char* EXPORT_DIALOG_TITLE = "导出电池报告";
inline constexpr const char* EXPORT_FILTER = "HTML (*.html);;JSON (*.json)";
inline constexpr const char* REPORT_SAVED_TITLE = "报告已保存";
inline constexpr const char* REPORT_FAILED_TEXT = "无法写入报告: {}";

// While the page shows, the endurance follows the sessions at this pace (and
// the monthly loss the calendar); a hidden page reads nothing at all.
inline constexpr int HEALTH_PAGE_REFRESH_MS = 60'000;

inline constexpr int HEALTH_CARD_HEIGHT = 72;
inline constexpr int HEALTH_CARD_GAP = 12;
inline constexpr int HEALTH_CARD_TEXT_LEFT = 16;
inline constexpr int HEALTH_CARD_TITLE_Y = 24;
inline constexpr int HEALTH_CARD_VALUE_Y = 50;
inline constexpr int HEALTH_TOOLBAR_HEIGHT = 40;
inline constexpr int EXPORT_BUTTON_PADDING = 12;

// Where the page reads what it shows, at every refresh.
struct HealthPageSource {
    std::function<std::span<const HealthRow>()> rows;
    std::function<LiveCapacities()> live;
    std::function<std::vector<HistorySession>()> sessions;
    std::function<LocalTime()> now;
};

struct HealthPageActions {
    // Writes the battery report to the path; throws std::exception whose
    // what() says why it could not.
    std::function<void(const std::filesystem::path&)> write_report;
    // A desktop notice.
    std::function<void(const std::string& title, const std::string& message)> notify;
};

// "cellora-report-YYYY-MM-DD.html".
std::string report_file_name(LocalDate day);

// One card in the look of the information cards, sized by its cell.
class HealthCard : public QWidget {
public:
    HealthCard(const QString& title, QWidget* parent = nullptr);

    QString title() const { return title_; }
    QString shown_value() const { return shown_; }
    void set_value(const std::string& text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QString shown_ = QStringLiteral("-");
};

// A text button in the look of the history toolbar's: grey at rest, in the
// accent colour under the pointer; a left press runs the command.
class TextButton : public QWidget {
public:
    TextButton(const QString& text, std::function<void()> command, QWidget* parent = nullptr);

    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString text_;
    std::function<void()> command_;
    bool hovered_ = false;
};

class HealthPage : public QWidget {
public:
    HealthPage(HealthPageSource source, HealthPageActions actions, QWidget* parent = nullptr);

    // The rows changed (a day was logged, the log was cleared): the chart
    // and the cards that follow the rows.
    void refresh_rows();
    // The sessions may have changed: the full-charge card.
    void refresh_sessions();
    void refresh();

    // The button's command: asks where, writes, and says how it went.
    void export_report();
    // The dialog's starting file: today's report in the documents folder.
    QString suggested_report_path() const;

    HealthCard* card(std::size_t index) const { return cards_.at(index); }
    HealthChartView* chart() const { return chart_; }
    TextButton* export_button() const { return export_button_; }
    QWidget* toolbar() const { return toolbar_; }
    bool refresh_timer_armed() const { return refresh_timer_.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place_button();

    HealthPageSource source_;
    HealthPageActions actions_;
    QWidget* toolbar_ = nullptr;
    TextButton* export_button_ = nullptr;
    std::array<HealthCard*, 4> cards_{};
    HealthChartView* chart_ = nullptr;
    QTimer refresh_timer_;
};

} // namespace cellora
