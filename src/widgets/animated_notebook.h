// The main window's tab strip: text tabs with a sliding blue line, and a page
// area in which the old page slides out while the new one slides in.
#pragma once

#include <QFrame>

#include "core/palette.h"
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;

namespace cellora {

// A switch draws SWITCH_STEPS frames, the first at once and the rest
// SWITCH_INTERVAL_MS apart, then one finishing step. It counts steps, not
// elapsed time: late timers make it slower, never skip a frame.
inline constexpr int SWITCH_STEPS = 15;
inline constexpr int SWITCH_DURATION_MS = 250;
inline constexpr int SWITCH_INTERVAL_MS = SWITCH_DURATION_MS / SWITCH_STEPS;
// The first page's line waits for the tab to be laid out.
inline constexpr int INDICATOR_FIRST_DELAY_MS = 100;
inline constexpr int INDICATOR_RETRY_MS = 50;

inline constexpr std::string_view TAB_ACTIVE_COLOR = palette::ACCENT;
inline constexpr std::string_view TAB_IDLE_COLOR = "#666666";
inline constexpr std::string_view NOTEBOOK_BACKGROUND = palette::PAGE;

// Cubic ease-out of a step: 1 − (1 − step / SWITCH_STEPS)³; exactly 1 at the
// last step.
double switch_ease(int step);

// The colour between c1 (t = 0) and c2 (t = 1) as "#rrggbb" in lowercase; each
// channel is truncated, not rounded. Accepts "#rgb" and "#rrggbb"; throws
// std::invalid_argument for anything else.
std::string interpolate_color(std::string_view c1, std::string_view c2, double t);

// Where the pages slide, in widths of the page area: the new page starts at
// new_start and the old one ends at old_end. Moving to a higher index slides
// both to the left, to a lower one both to the right.
struct SlideOffsets {
    double new_start = 0.0;
    double old_end = 0.0;
};
SlideOffsets slide_offsets(int old_index, int new_index);

// A tab frame's horizontal place in the tab bar.
struct TabSpan {
    int x = 0;
    int width = 0;
};

// Everything that one animation step (1 to SWITCH_STEPS) moves and recolours.
struct SwitchFrame {
    double new_page_x = 0.0; // relative x of the incoming page
    double old_page_x = 0.0; // relative x of the outgoing page
    double line_x = 0.0;
    double line_width = 0.0;
    std::string old_tab_color;
    std::string new_tab_color;
};
SwitchFrame switch_frame(int step, SlideOffsets offsets, TabSpan from, TabSpan to);

class AnimatedNotebook : public QFrame {
    Q_OBJECT

public:
    // Runs `run` on the UI thread after `delay_ms`; tests replace it to step
    // the animation themselves.
    using Scheduler = std::function<void(int delay_ms, std::function<void()> run)>;

    explicit AnimatedNotebook(QWidget* parent = nullptr);

    // Appends a page (the caller keeps filling it) with its tab text; the
    // first page added is shown at once.
    void add(QWidget* child, const QString& text);
    // Shows page `index`, animated unless no page is shown yet. Asking for the
    // page already shown does nothing; so does any call during a switch.
    void select(int index);
    void on_tab_click(int index);
    void update_tabs();
    void move_indicator_to(int index);
    void animate_switch(int new_index);
    // Lays a page out at the page area's size while keeping it out of sight
    // (two widths to the right), so that its first showing finds it ready.
    // A page that is placed, shown or sliding, is left as it is.
    void preload_page(int index);

    int count() const { return static_cast<int>(tabs_.size()); }
    int current_index() const { return current_index_; }
    bool animation_running() const { return animation_running_; }
    QWidget* tab_bar() const { return tab_bar_; }
    QWidget* sliding_indicator() const { return sliding_indicator_; }
    QWidget* container() const { return container_; }
    QFrame* tab_frame(int index) const;
    QLabel* tab_label(int index) const;
    QWidget* tab_spacer(int index) const;
    QWidget* page(int index) const;
    // The relative x at which a page is placed over the page area; nothing
    // while it is not placed (and therefore hidden).
    std::optional<double> page_offset(int index) const;

    void set_scheduler(Scheduler scheduler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Tab {
        QWidget* page = nullptr;
        QFrame* frame = nullptr;
        QLabel* label = nullptr;
        QWidget* spacer = nullptr;
        std::optional<double> offset;
    };
    // What a switch captures once when it starts.
    struct Switch {
        int old_index = 0;
        int new_index = 0;
        SlideOffsets offsets;
        TabSpan from;
        TabSpan to;
        int y_pos = 0;
        // False when the switch starts in a window that was never shown: its
        // tabs then have no real geometry to glide between.
        bool laid_out = true;
    };

    bool valid(int index) const { return index >= 0 && index < count(); }
    bool laid_out(int index) const;
    TabSpan span_of(int index) const;
    void place_page(int index, double offset);
    void unplace_page(int index);
    void place_line(double x, int y, double width);
    void run_step(const Switch& sw, int step);
    void schedule_indicator(int index, int delay_ms);

    QWidget* tab_bar_ = nullptr;
    QWidget* sliding_indicator_ = nullptr;
    QWidget* container_ = nullptr;
    std::vector<Tab> tabs_;
    int current_index_ = -1;
    bool animation_running_ = false;
    // Bumped by every switch, so that a pending first-page line placement
    // cannot move the line after a switch has taken it over.
    int indicator_generation_ = 0;
    // The tab whose line waits for the window to be shown: a hidden window
    // lays nothing out, and polling it would wake the program all day when
    // it starts in the tray.
    std::optional<int> parked_indicator_;
    Scheduler scheduler_;
};

} // namespace cellora
