#pragma once
// The "电池记录" page: a toolbar with the range chooser (of both charts and
// the list) and two icon buttons, and below it either the history chart or
// the list of history sessions. Switching slides the incoming view up into place.
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/history_sessions.h"
#include "analysis/plot_view.h"
#include "analysis/session_card.h"
#include "core/settings.h"
#include "ui/history_refresh.h"
#include "ui/icon_button.h"

class QLabel;

namespace cellora {

class ChartWidget;
class RangeChooser;
class SessionList;

enum class HistView { Chart, List };

// Where the list gets what it shows, read at every rebuild.
struct HistoryListSource {
    std::function<std::vector<HistorySession>()> sessions;
    std::function<std::optional<std::int64_t>()> full_capacity_mwh;
    std::function<CalendarDate()> today;
    // The moment the chosen range reaches back from.
    std::function<LocalTime()> now;
};

// The sessions of the chosen range, in the order given: those that end at or
// after `now` less the range (a stretch that began before the range and ran
// into it counts, as the chart shows its part); every one for "全部".
std::vector<HistorySession> sessions_in_range(std::vector<HistorySession> sessions,
                                              ChartRange range, LocalTime now);

inline constexpr int HIST_TOOLBAR_HEIGHT = 40;

// The range chooser's segments, left to right.
struct RangeEntry {
    const char* label;
    ChartRange range;
};
inline constexpr std::array<RangeEntry, 4> RANGE_ENTRIES{{
    {"24小时", ChartRange::Day},
    {"7天", ChartRange::Week},
    {"30天", ChartRange::Month},
    {"全部", ChartRange::All},
}};
// Design pixels between the range chooser and the view buttons.
inline constexpr int RANGE_CHOOSER_GAP = 10;
// The switch animation: slide distance (design pixels), steps and their pace.
inline constexpr int HIST_SLIDE_DISTANCE = 40;
inline constexpr int HIST_SLIDE_STEPS = 10;
inline constexpr int HIST_SLIDE_STEP_MS = 15;
// A content area narrower or lower than this has never been laid out; a
// switch there skips the animation.
inline constexpr int HIST_MIN_ANIMATED_SIZE = 10;
// The views' plain-pixel margins inside the content area.
inline constexpr int HIST_VIEW_MARGIN_X = 10;
inline constexpr int HIST_VIEW_MARGIN_Y = 5;

// How far above its final place the sliding view stands at `step` (1 to 10)
// of a slide over `distance` pixels: distance × (1 − ease), ease = 1 − (1 − p)².
double slide_offset(int step, int distance);

class HistoryPage : public QWidget {
public:
    // Runs `run` on the UI thread after `delay_ms`; tests replace it to step
    // the animation themselves.
    using Scheduler = std::function<void(int delay_ms, std::function<void()> run)>;
    // Renders the chart at the given size for the slide; throws on failure.
    using SnapshotMaker = std::function<QImage(ChartWidget& chart, QSize size)>;

    explicit HistoryPage(HistoryListSource source, QWidget* parent = nullptr);

    HistView hist_view_mode() const { return hist_view_mode_; }
    const std::optional<ListRefreshKey>& last_list_update_info() const {
        return last_list_update_info_;
    }

    // The range the chooser shows and the list holds; a press on a segment
    // goes to `command` (which stores the choice, and the store's notice
    // shows it here). A list on show is rebuilt for the new range at once.
    void show_chart_range(ChartRange range);
    ChartRange chart_range() const { return chart_range_; }
    void set_range_command(std::function<void(ChartRange)> command);
    RangeChooser* range_chooser() const { return range_chooser_; }

    // The buttons' command: switches when `mode` is not the current one.
    void set_hist_view(HistView mode);
    // Rebuilds both buttons for the current mode; without `animate` also shows
    // the current mode's view at once.
    void update_hist_view(bool animate = false);
    void animate_hist_switch(HistView target_mode);
    // Rebuilds the list from the source.
    void update_hist_list_data();
    // The list part of a sampling run's redraw: in list mode, rebuilds the
    // list when the refresh rule says so. A failing rebuild is ignored.
    void refresh_list_if_due(const PlotPoints& plot);

    ChartWidget* chart() const { return chart_; }
    QWidget* toolbar() const { return hist_toolbar_; }
    QWidget* view_switcher() const { return hist_view_switcher_; }
    QWidget* content() const { return hist_content_container_; }
    QWidget* chart_holder() const { return hist_chart_container_; }
    SessionList* list_holder() const { return hist_list_view_container_; }
    IconButton* chart_button() const { return chart_button_; }
    IconButton* list_button() const { return list_button_; }
    // The still image of the chart that slides in; only during a switch to
    // the chart.
    QLabel* snapshot_label() const { return snapshot_label_; }

    void set_scheduler(Scheduler scheduler);
    void set_snapshot_maker(SnapshotMaker maker);
    // The default snapshot: the chart resized to `size` and rendered.
    static QImage render_chart_snapshot(ChartWidget& chart, QSize size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Slide {
        HistView target = HistView::Chart;
        QPointer<QWidget> item;
    };

    QRect view_place() const;
    void place_switcher();
    void show_now(HistView mode);
    void run_step(const std::shared_ptr<Slide>& slide, int step);
    void finish(const Slide& slide);

    HistoryListSource source_;
    HistView hist_view_mode_ = HistView::Chart;
    ChartRange chart_range_ = ChartRange::All;
    std::optional<ListRefreshKey> last_list_update_info_;

    QWidget* hist_toolbar_ = nullptr;
    QWidget* hist_view_switcher_ = nullptr;
    RangeChooser* range_chooser_ = nullptr;
    std::function<void(ChartRange)> range_command_;
    QWidget* hist_content_container_ = nullptr;
    QWidget* hist_chart_container_ = nullptr;
    SessionList* hist_list_view_container_ = nullptr;
    ChartWidget* chart_ = nullptr;
    IconButton* chart_button_ = nullptr;
    IconButton* list_button_ = nullptr;
    QPointer<QLabel> snapshot_label_;

    Scheduler scheduler_;
    SnapshotMaker snapshot_maker_;
};

} // namespace cellora
