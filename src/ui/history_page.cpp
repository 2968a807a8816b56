/*
 * Builds the history page and moves it between the chart and the session list. The constructor
 * lays out a fixed-height toolbar above a content area. The view switcher and range chooser on the
 * toolbar, and the two views in the content area, are all placed by hand from a resize filter. A
 * switch stores the new mode and rebuilds the two icon buttons. It then slides the incoming view
 * (the list itself, or a still picture of the chart) up into place in steps run through the
 * replaceable scheduler, and finish settles the real views. The list is rebuilt from the source
 * when it comes on show, when the range changes in list mode, and when a sampling run finds a
 * refresh due.
 */
#include "ui/history_page.h"

#include "core/palette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>

#include "analysis/chart_range.h"
#include "ui/range_chooser.h"
#include "ui/session_list.h"
#include "widgets/chart_widget.h"
#include "widgets/fill_background.h"
#include "widgets/ui_scale.h"

namespace cellora {

namespace {

const QColor PAGE_BACKGROUND(palette::PAGE);

// Every panel is filled with the page colour, the same colour the chart snapshot is filled with
// before rendering, so the sliding picture's empty parts match the panels around it.
QWidget* make_panel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    fill_background(panel, PAGE_BACKGROUND);
    return panel;
}

} // namespace

// With no span (the All range) the vector comes back untouched. Otherwise a session is dropped
// only when it ends before the start, so one ending exactly at the start, 0.0 seconds apart,
// stays.
std::vector<HistorySession> sessions_in_range(std::vector<HistorySession> sessions,
                                              ChartRange range, LocalTime now) {
    const std::optional<double> span = range_seconds(range);
    if (!span) return sessions;
    const LocalTime start = add_seconds(now, -*span);
    std::erase_if(sessions, [start](const HistorySession& session) {
        return seconds_between(start, session.end_time) < 0.0;
    });
    return sessions;
}

// p runs from 0.1 to 1.0 over the steps. With distance 40, step 1 gives ease 0.19 and offset 32.4,
// step 5 gives ease 0.75 and offset 10, and step 10 gives offset 0, the final place: fast at
// first, slowing at the end.
double slide_offset(int step, int distance) {
    const double p = static_cast<double>(step) / HIST_SLIDE_STEPS;
    const double ease = 1.0 - (1.0 - p) * (1.0 - p);
    return distance * (1.0 - ease);
}

HistoryPage::HistoryPage(HistoryListSource source, QWidget* parent)
    : QWidget(parent), source_(std::move(source)) {
    // Qt drops a single-shot call whose context object is gone, so the steps scheduled here stop
    // if the page is destroyed mid-slide.
    scheduler_ = [this](int delay_ms, std::function<void()> run) {
        QTimer::singleShot(delay_ms, this, std::move(run));
    };
    snapshot_maker_ = &HistoryPage::render_chart_snapshot;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The toolbar keeps its height whatever it holds: the switcher is placed
    // on it, not laid out in it.
    hist_toolbar_ = make_panel(this);
    hist_toolbar_->setFixedHeight(s(HIST_TOOLBAR_HEIGHT));
    // The page filters the toolbar's resizes to re-place the switcher and chooser, which no layout
    // moves.
    hist_toolbar_->installEventFilter(this);
    auto* toolbar_row = new QHBoxLayout;
    toolbar_row->setContentsMargins(10, 5, 10, 0);
    toolbar_row->addWidget(hist_toolbar_);
    column->addLayout(toolbar_row);

    hist_view_switcher_ = make_panel(hist_toolbar_);
    auto* buttons = new QHBoxLayout(hist_view_switcher_);
    buttons->setContentsMargins(5, 0, 5, 0);
    buttons->setSpacing(10);
    // Two buttons, plus the 10-pixel spacing and the two 5-pixel margins of the row.
    hist_view_switcher_->setFixedSize(2 * s(ICON_BUTTON_SIZE) + 20, s(ICON_BUTTON_SIZE));

    QStringList range_labels;
    // The index of the All segment, the chooser's starting choice, matching the initial value of
    // chart_range_.
    int all = 0;
    for (const RangeEntry& entry : RANGE_ENTRIES) {
        if (entry.range == ChartRange::All) all = static_cast<int>(range_labels.size());
        range_labels << QString::fromUtf8(entry.label);
    }
    // A press only reports the range to range_command_. chart_range_ changes when show_chart_range
    // is called back, and with no command set a press does nothing.
    range_chooser_ = new RangeChooser(hist_toolbar_, range_labels, all, [this](int index) {
        if (range_command_) range_command_(RANGE_ENTRIES.at(static_cast<std::size_t>(index)).range);
    });

    // The views are placed by hand (they slide), so the content area takes
    // its size from the page alone.
    hist_content_container_ = make_panel(this);
    hist_content_container_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    hist_content_container_->installEventFilter(this);
    column->addWidget(hist_content_container_, 1);

    hist_chart_container_ = make_panel(hist_content_container_);
    auto* chart_layout = new QVBoxLayout(hist_chart_container_);
    chart_layout->setContentsMargins(0, 0, 0, 0);
    chart_ = new ChartWidget(hist_chart_container_);
    chart_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    chart_layout->addWidget(chart_);

    // The list starts hidden because the mode starts as Chart.
    hist_list_view_container_ = new SessionList(hist_content_container_);
    hist_list_view_container_->hide();

    update_hist_view();
}

void HistoryPage::set_scheduler(Scheduler scheduler) {
    scheduler_ = std::move(scheduler);
}

void HistoryPage::set_snapshot_maker(SnapshotMaker maker) {
    snapshot_maker_ = std::move(maker);
}

// The margins are plain pixels, not scaled: a content area of 600 by 400 gives a rectangle at (10,
// 5) sized 580 by 390.
QRect HistoryPage::view_place() const {
    const QSize area = hist_content_container_->size();
    return QRect(HIST_VIEW_MARGIN_X, HIST_VIEW_MARGIN_Y, area.width() - 2 * HIST_VIEW_MARGIN_X,
                 area.height() - 2 * HIST_VIEW_MARGIN_Y);
}

void HistoryPage::place_switcher() {
    // Its right-middle point at 95 % of the toolbar's width, half its height;
    // the range chooser at its left, as high.
    const int right = static_cast<int>(0.95 * hist_toolbar_->width());
    // For example, a toolbar 800 pixels wide puts the switcher's right edge at 760.
    hist_view_switcher_->move(right - hist_view_switcher_->width(),
                              (hist_toolbar_->height() - hist_view_switcher_->height()) / 2);
    range_chooser_->move(hist_view_switcher_->x() - s(RANGE_CHOOSER_GAP) - range_chooser_->width(),
                         (hist_toolbar_->height() - range_chooser_->height()) / 2);
}

void HistoryPage::show_chart_range(ChartRange range) {
    // The chooser follows even when the range is unchanged; a range missing from RANGE_ENTRIES
    // leaves the segment as it was.
    for (std::size_t i = 0; i < RANGE_ENTRIES.size(); ++i)
        if (RANGE_ENTRIES[i].range == range) range_chooser_->set_current(static_cast<int>(i));
    if (range == chart_range_) return;
    chart_range_ = range;
    // In chart mode the range is only stored; show_now builds the list from it once the list is
    // shown.
    if (hist_view_mode_ != HistView::List) return;
    try {
        update_hist_list_data();
    } catch (const std::exception&) {
        // The list keeps what it showed until the next refresh.
    }
}

void HistoryPage::set_range_command(std::function<void(ChartRange)> command) {
    range_command_ = std::move(command);
}

bool HistoryPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == hist_toolbar_) place_switcher();
        if (watched == hist_content_container_) {
            // A sliding view is moved again by its next step.
            hist_chart_container_->setGeometry(view_place());
            hist_list_view_container_->setGeometry(view_place());
        }
    }
    // Resizes are only observed here; the base filter decides, so the watched widgets still
    // receive the event.
    return QWidget::eventFilter(watched, event);
}

void HistoryPage::update_hist_view(bool animate) {
    auto* row = static_cast<QHBoxLayout*>(hist_view_switcher_->layout());
    // The old buttons go later: one of them may be running the command that
    // brought us here.
    for (IconButton* old : {chart_button_, list_button_}) {
        if (old == nullptr) continue;
        row->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    const bool chart_active = hist_view_mode_ == HistView::Chart;
    chart_button_ = create_icon_btn(hist_view_switcher_, IconType::Chart, chart_active,
                                    [this] { set_hist_view(HistView::Chart); });
    list_button_ = create_icon_btn(hist_view_switcher_, IconType::List, !chart_active,
                                   [this] { set_hist_view(HistView::List); });
    row->addWidget(chart_button_);
    row->addWidget(list_button_);
    // A layout shows a new child of a visible parent only later; the
    // buttons must turn at once.
    chart_button_->show();
    list_button_->show();
    // During a switch, animate_hist_switch places the views itself.
    if (!animate) show_now(hist_view_mode_);
}

void HistoryPage::show_now(HistView mode) {
    if (mode == HistView::Chart) {
        hist_list_view_container_->hide();
        hist_chart_container_->setGeometry(view_place());
        hist_chart_container_->show();
    } else {
        hist_chart_container_->hide();
        hist_list_view_container_->setGeometry(view_place());
        hist_list_view_container_->show();
        // Rebuilt each time it comes on show, so it reflects the current range and sessions.
        update_hist_list_data();
    }
}

void HistoryPage::set_hist_view(HistView mode) {
    animate_hist_switch(mode);
}

void HistoryPage::animate_hist_switch(HistView target_mode) {
    // Pressing the button of the current mode does nothing.
    if (target_mode == hist_view_mode_) return;
    hist_view_mode_ = target_mode;
    // With nothing stored, list_refresh_due is due, so the next refresh_list_if_due rebuilds the
    // list.
    last_list_update_info_.reset();
    update_hist_view(true);

    // A hidden page, or one never laid out, switches at once: there is no
    // picture to slide.
    const QSize area =
        hist_content_container_->isVisible() ? hist_content_container_->size() : QSize();
    if (area.width() < HIST_MIN_ANIMATED_SIZE || area.height() < HIST_MIN_ANIMATED_SIZE) {
        show_now(target_mode);
        return;
    }

    const QRect place = view_place();
    const int distance = s(HIST_SLIDE_DISTANCE);
    // Shared, so every scheduled step and finish see the same slide after this function has
    // returned.
    auto slide = std::make_shared<Slide>();
    slide->target = target_mode;
    if (target_mode == HistView::Chart) {
        // Only a still picture of the chart slides, rendered once at the
        // size the chart is about to have.
        try {
            const QImage image = snapshot_maker_(*chart_, place.size());
            if (image.isNull()) throw std::runtime_error("the chart gave no image");
            auto* label = new QLabel(hist_content_container_);
            label->setFrameShape(QFrame::NoFrame);
            label->setStyleSheet(
                QStringLiteral("background: %1; border: none;").arg(QLatin1String(palette::PAGE)));
            label->setPixmap(QPixmap::fromImage(image));
            // It starts one slide distance below its place, raised above the list, and the list is
            // hidden at once.
            label->setGeometry(place.translated(0, distance));
            label->raise();
            label->show();
            hist_list_view_container_->hide();
            // A QPointer, so it turns null once finish deletes the label.
            snapshot_label_ = label;
            slide->item = label;
        } catch (const std::exception& e) {
            std::cout << "Animation prep error: " << e.what() << std::endl;
            // The mode is already Chart, so a failed snapshot only skips the slide.
            show_now(HistView::Chart);
            return;
        }
    } else {
        // The list is rebuilt before it moves, and the chart stays visible beneath it until finish
        // hides the chart.
        update_hist_list_data();
        hist_list_view_container_->setGeometry(place.translated(0, distance));
        hist_list_view_container_->raise();
        hist_list_view_container_->show();
        slide->item = hist_list_view_container_;
    }
    // Step 1 runs now and each later step follows HIST_SLIDE_STEP_MS after the last, so with 10
    // steps of 15 ms, finish comes 150 ms later.
    run_step(slide, 1);
}

void HistoryPage::run_step(const std::shared_ptr<Slide>& slide, int step) {
    // Reached at step 11, after the last move has set the offset to 0.
    if (step > HIST_SLIDE_STEPS) {
        finish(*slide);
        return;
    }
    // If the item is deleted mid-slide, the steps still run but move nothing.
    if (slide->item) {
        // The place is read again at each step, so a resize during the slide is followed.
        const QRect place = view_place();
        const double above = slide_offset(step, s(HIST_SLIDE_DISTANCE));
        slide->item->move(place.left(), place.top() + static_cast<int>(std::lround(above)));
    }
    scheduler_(HIST_SLIDE_STEP_MS, [this, slide, step] { run_step(slide, step + 1); });
}

void HistoryPage::finish(const Slide& slide) {
    if (slide.target == HistView::Chart) {
        hist_list_view_container_->hide();
        // Deleting the label also clears snapshot_label_ through its QPointer; a null item makes
        // this a no-op.
        delete slide.item.data();
        hist_chart_container_->setGeometry(view_place());
        hist_chart_container_->show();
    } else {
        // The chart was left under the sliding list and is hidden only now.
        hist_chart_container_->hide();
        hist_list_view_container_->setGeometry(view_place());
        hist_list_view_container_->show();
    }
}

QImage HistoryPage::render_chart_snapshot(ChartWidget& chart, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A zero-sized or unallocatable image is null, and the throw makes animate_hist_switch skip
    // the slide.
    if (image.isNull())
        throw std::runtime_error("no image of " + std::to_string(size.width()) + " x " +
                                 std::to_string(size.height()) + " pixels");
    // Resized first, so the chart lays itself out at the size it takes once finish places it.
    chart.resize(size);
    // Parts of the chart left transparent show the page colour.
    image.fill(PAGE_BACKGROUND);
    chart.render(&image);
    return image;
}

void HistoryPage::update_hist_list_data() {
    SessionListData data;
    // Without a now function, no range filter applies and every session is listed.
    data.sessions = source_.now ? sessions_in_range(source_.sessions(), chart_range_, source_.now())
                                : source_.sessions();
    data.full_capacity_mwh = source_.full_capacity_mwh();
    data.today = source_.today();
    // The source functions are called at every rebuild; a throw from them reaches the caller, and
    // show_chart_range and refresh_list_if_due catch it.
    hist_list_view_container_->rebuild(std::move(data));
}

void HistoryPage::refresh_list_if_due(const PlotPoints& plot) {
    if (hist_view_mode_ != HistView::List) return;
    if (!list_refresh_due(last_list_update_info_, plot)) return;
    // The key first: a rebuild that fails waits for the next change.
    last_list_update_info_ = list_refresh_key(plot);
    try {
        update_hist_list_data();
    } catch (const std::exception&) {
        // The list keeps what it showed; the charts are redrawn regardless.
    }
}

} // namespace cellora
