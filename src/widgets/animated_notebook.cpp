/*
 * A tab strip whose switches are animated frame by frame. Pure helpers compute each frame: the
 * eased progress, the slide directions, the page positions, the indicator line's span and the tab
 * colours blended between idle and active. AnimatedNotebook keeps one Tab record per page, places
 * each page by a relative x offset inside the page area and hides it once it is unplaced. A switch
 * captures its starting state once in a Switch, then run_step reschedules itself through the
 * scheduler for SWITCH_STEPS frames plus a finishing step. The line's first placement waits,
 * retries or parks until its tab has real geometry, and a generation counter lets a switch cancel
 * a placement still pending.
 */
#include "widgets/animated_notebook.h"

#include "widgets/fill_background.h"

#include "widgets/ui_scale.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace cellora {

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

int hex_pair(std::string_view text) {
    int value = 0;
    // Both digits must be consumed: a hex digit followed by a non-hex character stops the parse
    // early and is rejected.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("not a hex colour");
    return value;
}

Rgb parse_color(std::string_view color) {
    std::string full(color);
    // Short form doubles each digit, so "#abc" becomes "#aabbcc".
    if (full.size() == 4 && full[0] == '#')
        full = std::string{'#', full[1], full[1], full[2], full[2], full[3], full[3]};
    // Colour names and any other length, such as eight-digit "#rrggbbaa", throw here.
    if (full.size() != 7 || full[0] != '#')
        throw std::invalid_argument("not a hex colour: " + std::string(color));
    const std::string_view digits(full);
    return {hex_pair(digits.substr(1, 2)), hex_pair(digits.substr(3, 2)),
            hex_pair(digits.substr(5, 2))};
}

void set_text_color(QLabel* label, const std::string& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(QString::fromStdString(color)));
    label->setPalette(palette);
}

int round_px(double value) {
    return static_cast<int>(std::lround(value));
}

} // namespace

// Example: step 5 gives p = 1/3 and 1 − (2/3)³ ≈ 0.704, so a third of the steps covers about 70 %
// of the way; step 15 gives exactly 1.
double switch_ease(int step) {
    const double p = static_cast<double>(step) / SWITCH_STEPS;
    return 1.0 - std::pow(1.0 - p, 3);
}

std::string interpolate_color(std::string_view c1, std::string_view c2, double t) {
    const Rgb a = parse_color(c1);
    const Rgb b = parse_color(c2);
    const auto channel = [t](int from, int to) {
        // Truncation toward zero: from 0 to 255 at t = 0.5 gives 127.5, hence 127, written "7f".
        return static_cast<int>(std::trunc(from + (to - from) * t));
    };
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out = "#";
    for (int value : {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)}) {
        // High nibble first, lowercase digits, two characters per channel.
        out += DIGITS[(value >> 4) & 0xf];
        out += DIGITS[value & 0xf];
    }
    return out;
}

SlideOffsets slide_offsets(int old_index, int new_index) {
    // Higher index: the new page enters from one width to the right and the old one leaves one
    // width to the left; otherwise the mirror image.
    if (new_index > old_index) return {1.0, -1.0};
    return {-1.0, 1.0};
}

SwitchFrame switch_frame(int step, SlideOffsets offsets, TabSpan from, TabSpan to) {
    const double e = switch_ease(step);
    SwitchFrame frame;
    // With e ≈ 0.704 at step 5 and new_start 1.0, the new page stands at 0.296 widths; at the last
    // step it reaches 0 and the old page reaches old_end, fully out of sight.
    frame.new_page_x = offsets.new_start * (1.0 - e);
    frame.old_page_x = offsets.old_end * e;
    frame.line_x = from.x + (to.x - from.x) * e;
    frame.line_width = from.width + (to.width - from.width) * e;
    // The two labels cross-fade: the old tab goes from active to idle while the new one goes the
    // other way.
    frame.old_tab_color = interpolate_color(TAB_ACTIVE_COLOR, TAB_IDLE_COLOR, e);
    frame.new_tab_color = interpolate_color(TAB_IDLE_COLOR, TAB_ACTIVE_COLOR, e);
    return frame;
}

AnimatedNotebook::AnimatedNotebook(QWidget* parent) : QFrame(parent) {
    fill_background(this, NOTEBOOK_BACKGROUND);
    // The timer has the notebook as its context object, so a pending step is dropped if the
    // notebook is destroyed first.
    scheduler_ = [this](int delay_ms, std::function<void()> run) {
        QTimer::singleShot(delay_ms, this, std::move(run));
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tab_bar_ = new QWidget(this);
    fill_background(tab_bar_, NOTEBOOK_BACKGROUND);
    auto* bar_layout = new QHBoxLayout(tab_bar_);
    bar_layout->setContentsMargins(0, 0, 0, 0);
    bar_layout->setSpacing(0);
    // The stretch stays the bar's last item; add() inserts each tab in front of it.
    bar_layout->addStretch(1);
    layout->addWidget(tab_bar_);
    layout->addSpacing(s(10));

    // Not in the bar's layout: it is placed by hand over the active tab's
    // spacer, and starts with no width so nothing shows before the first tab
    // is laid out.
    sliding_indicator_ = new QWidget(tab_bar_);
    fill_background(sliding_indicator_, TAB_ACTIVE_COLOR);
    // Zero width and s(3) high: it is invisible until move_indicator_to or a switch gives it a
    // width.
    sliding_indicator_->setGeometry(0, 0, 0, s(3));

    container_ = new QWidget(this);
    fill_background(container_, NOTEBOOK_BACKGROUND);
    // Only Resize is handled for the page area; tab presses arrive through the filters installed
    // in add().
    container_->installEventFilter(this);
    layout->addWidget(container_, 1);
}

void AnimatedNotebook::add(QWidget* child, const QString& text) {
    // A null page is ignored: no tab is created.
    if (child == nullptr) return;
    Tab tab;
    tab.page = child;
    // Pages live in the page area so that a sliding page is clipped at its
    // edges; a page is visible only while it is placed.
    child->setParent(container_);
    child->hide();

    tab.frame = new QFrame(tab_bar_);
    fill_background(tab.frame, NOTEBOOK_BACKGROUND);
    tab.frame->setCursor(Qt::PointingHandCursor);
    auto* frame_layout = new QVBoxLayout(tab.frame);
    frame_layout->setContentsMargins(0, 0, 0, 0);
    frame_layout->setSpacing(0);
    tab.label = new QLabel(text, tab.frame);
    tab.label->setFont(FontConfig::font(FontConfig::SIZE_M));
    tab.label->setContentsMargins(s(10), s(5), s(10), s(5));
    // Every tab starts idle; update_tabs colours and bolds the current one once it is selected.
    set_text_color(tab.label, std::string(TAB_IDLE_COLOR));
    frame_layout->addWidget(tab.label);
    tab.spacer = new QWidget(tab.frame);
    tab.spacer->setFixedHeight(s(3));
    frame_layout->addWidget(tab.spacer);
    // The filter sits on the frame, the label and the spacer, so a left press anywhere on the tab
    // reaches eventFilter whichever child is under the cursor.
    for (QObject* target : {static_cast<QObject*>(tab.frame), static_cast<QObject*>(tab.label),
                            static_cast<QObject*>(tab.spacer)})
        target->installEventFilter(this);

    // Before the stretch that keeps the tabs packed to the left.
    auto* bar_layout = static_cast<QHBoxLayout*>(tab_bar_->layout());
    // `at` is the stretch's position. Example: an empty bar holds only the stretch, so at = 0 and
    // the items become gap, frame, gap, stretch; the next tab sees count 4 and inserts at 3.
    const int at = bar_layout->count() - 1;
    bar_layout->insertSpacing(at, s(5));
    bar_layout->insertWidget(at + 1, tab.frame);
    bar_layout->insertSpacing(at + 2, s(5));

    tabs_.push_back(tab);
    // Only the first page is selected here, without animation; later pages wait for a click or
    // select().
    if (count() == 1) select(0);
}

void AnimatedNotebook::select(int index) {
    if (!valid(index)) return;
    // First selection: no page is on show, so it is placed directly at 0, and the line is
    // scheduled after INDICATOR_FIRST_DELAY_MS because the tab may not be laid out yet.
    if (current_index_ == -1) {
        current_index_ = index;
        update_tabs();
        place_page(index, 0.0);
        // The line is created before the tab frames, so later frames stack above it; raising keeps
        // it on top.
        sliding_indicator_->raise();
        schedule_indicator(index, INDICATOR_FIRST_DELAY_MS);
        return;
    }
    if (index == current_index_) return;
    animate_switch(index);
}

void AnimatedNotebook::schedule_indicator(int index, int delay_ms) {
    // A fresh schedule supersedes a parked request, so at most one placement waits at a time.
    parked_indicator_.reset();
    const int generation = indicator_generation_;
    scheduler_(delay_ms, [this, index, generation] {
        // A switch started after this was scheduled has bumped the generation, and this stale
        // placement does nothing.
        if (generation != indicator_generation_) return;
        move_indicator_to(index);
    });
}

void AnimatedNotebook::move_indicator_to(int index) {
    if (!valid(index)) return;
    const QFrame* frame = tabs_[index].frame;
    // A visible window is retried every INDICATOR_RETRY_MS until the tab has geometry; a hidden
    // one parks the index for showEvent instead of polling.
    if (!laid_out(index)) {
        if (isVisible())
            schedule_indicator(index, INDICATOR_RETRY_MS);
        else
            parked_indicator_ = index;
        return;
    }
    sliding_indicator_->raise();
    // The line lies along the frame's bottom s(3) pixels, over the tab's spacer.
    place_line(frame->x(), frame->y() + frame->height() - s(3), frame->width());
}

void AnimatedNotebook::update_tabs() {
    for (int i = 0; i < count(); ++i) {
        const bool active = i == current_index_;
        set_text_color(tabs_[i].label, std::string(active ? TAB_ACTIVE_COLOR : TAB_IDLE_COLOR));
        tabs_[i].label->setFont(
            FontConfig::font(FontConfig::SIZE_M, active ? FontWeight::Bold : FontWeight::Normal));
    }
}

void AnimatedNotebook::on_tab_click(int index) {
    // A click during a switch is dropped, not queued.
    if (index == current_index_ || animation_running_) return;
    animate_switch(index);
}

void AnimatedNotebook::animate_switch(int new_index) {
    if (animation_running_) return;
    // Before the first selection current_index_ is -1, so no switch can start.
    if (!valid(new_index) || !valid(current_index_) || new_index == current_index_) return;
    animation_running_ = true;
    // Cancels any first-page line placement still pending.
    ++indicator_generation_;
    sliding_indicator_->raise();

    Switch sw;
    sw.old_index = current_index_;
    sw.new_index = new_index;
    sw.offsets = slide_offsets(sw.old_index, new_index);
    sw.from = span_of(sw.old_index);
    sw.to = span_of(new_index);
    const QFrame* old_frame = tabs_[sw.old_index].frame;
    // Taken once from the old tab; the line keeps this height for the whole switch.
    sw.y_pos = old_frame->y() + old_frame->height() - s(3);
    sw.laid_out = laid_out(sw.old_index) && laid_out(new_index);

    // The new page starts one width off to the side and is raised above the old one before the
    // first frame.
    place_page(new_index, sw.offsets.new_start);
    tabs_[new_index].page->raise();
    // Step 1 runs at once; later steps go through the scheduler.
    run_step(sw, 1);
}

void AnimatedNotebook::run_step(const Switch& sw, int step) {
    // Step SWITCH_STEPS + 1 is the finishing step: it commits the index, restores colours and
    // fonts through update_tabs, hides the old page and pins the new one at exactly 0.
    if (step > SWITCH_STEPS) {
        current_index_ = sw.new_index;
        update_tabs();
        unplace_page(sw.old_index);
        place_page(sw.new_index, 0.0);
        animation_running_ = false;
        // A window that was hidden during the whole switch (the welcome
        // sheet can pick the settings tab of a window started hidden) gets
        // its line once the tab has a real place, as the first page does.
        if (sw.laid_out)
            place_line(sw.to.x, sw.y_pos, sw.to.width);
        else
            move_indicator_to(sw.new_index);
        return;
    }
    const SwitchFrame frame = switch_frame(step, sw.offsets, sw.from, sw.to);
    place_page(sw.new_index, frame.new_page_x);
    place_page(sw.old_index, frame.old_page_x);
    place_line(frame.line_x, sw.y_pos, frame.line_width);
    set_text_color(tabs_[sw.old_index].label, frame.old_tab_color);
    set_text_color(tabs_[sw.new_index].label, frame.new_tab_color);
    // The Switch is copied into the lambda, so each frame works from the state captured at the
    // start. The interval is 250 / 15 = 16 ms by integer division.
    scheduler_(SWITCH_INTERVAL_MS, [this, sw, step] { run_step(sw, step + 1); });
}

void AnimatedNotebook::preload_page(int index) {
    // A page that already has an offset is placed, shown or sliding, and is left untouched.
    if (!valid(index) || tabs_[index].offset) return;
    place_page(index, 2.0);
    // Flushes pending layout requests so the page's layouts run now at the page area's size,
    // before it is hidden again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    unplace_page(index);
}

bool AnimatedNotebook::laid_out(int index) const {
    // A tab of a window that was never shown has Qt's default geometry, not a
    // laid-out one; it counts as having no width yet.
    const QFrame* frame = tabs_[index].frame;
    return frame->isVisible() && frame->width() > 1;
}

TabSpan AnimatedNotebook::span_of(int index) const {
    const QFrame* frame = tabs_[index].frame;
    return {frame->x(), frame->width()};
}

void AnimatedNotebook::place_page(int index, double offset) {
    Tab& tab = tabs_[index];
    tab.offset = offset;
    const int width = container_->width();
    // Example: width 800 and offset 0.296 give x = 236.8, rounded to 237; the page always has the
    // page area's full size.
    tab.page->setGeometry(round_px(offset * width), 0, width, container_->height());
    tab.page->show();
}

void AnimatedNotebook::unplace_page(int index) {
    tabs_[index].offset.reset();
    tabs_[index].page->hide();
}

void AnimatedNotebook::place_line(double x, int y, double width) {
    sliding_indicator_->setGeometry(round_px(x), y, round_px(width), s(3));
}

QFrame* AnimatedNotebook::tab_frame(int index) const {
    return valid(index) ? tabs_[index].frame : nullptr;
}

QLabel* AnimatedNotebook::tab_label(int index) const {
    return valid(index) ? tabs_[index].label : nullptr;
}

QWidget* AnimatedNotebook::tab_spacer(int index) const {
    return valid(index) ? tabs_[index].spacer : nullptr;
}

QWidget* AnimatedNotebook::page(int index) const {
    return valid(index) ? tabs_[index].page : nullptr;
}

std::optional<double> AnimatedNotebook::page_offset(int index) const {
    return valid(index) ? tabs_[index].offset : std::nullopt;
}

void AnimatedNotebook::set_scheduler(Scheduler scheduler) {
    scheduler_ = std::move(scheduler);
}

void AnimatedNotebook::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // Layouts run before the window maps; the retry finds the tab laid out.
    if (parked_indicator_) schedule_indicator(*parked_indicator_, INDICATOR_RETRY_MS);
}

bool AnimatedNotebook::eventFilter(QObject* watched, QEvent* event) {
    // Pages are re-placed at their stored fractions; returning false lets the page area handle its
    // own resize as usual.
    if (watched == container_ && event->type() == QEvent::Resize) {
        // Placements are relative to the page area, so they follow its size.
        for (int i = 0; i < count(); ++i)
            if (tabs_[i].offset) place_page(i, *tabs_[i].offset);
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < count(); ++i) {
            const Tab& tab = tabs_[i];
            if (watched == tab.frame || watched == tab.label || watched == tab.spacer) {
                on_tab_click(i);
                // Returning true consumes the press, so the label and frame never see it; other
                // buttons and events fall through to the base filter.
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace cellora
