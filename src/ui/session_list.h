#pragma once
// The scrollable list of history sessions: one card per session, newest at
// the top, with the slim scrollbar at its right.
//
// A year of history holds about ten thousand sessions and the list may be
// rebuilt every second, so the cards are not widgets: the canvas lays them out
// by arithmetic (each takes one fixed pitch) and paints only those in view,
// and a card's texts are worked out the first time it comes into view.
#include <QColor>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "analysis/history_sessions.h"
#include "analysis/session_card.h"

class QPainter;

namespace cellora {

class ModernScrollbar;

inline constexpr const char* EMPTY_LIST_TEXT = "暂无数据";

// Design sizes of one card and the space around it.
inline constexpr int CARD_HEIGHT = 80;
inline constexpr int CARD_MARGIN_Y = 4;
inline constexpr int CARD_MARGIN_X = 5;
inline constexpr int CARD_RADIUS = 12;

// Device pixels from the top of one card's slot to the next.
int card_pitch();

// The cards that a view of `view_height` pixels from `offset` down touches:
// [first, last).
struct CardRange {
    std::size_t first = 0;
    std::size_t last = 0;
    bool operator==(const CardRange&) const = default;
};
CardRange visible_cards(int offset, int view_height, std::size_t count);

// What one rebuild shows: the sessions, and what their cards' texts depend
// on, both fixed when the list is built.
struct SessionListData {
    std::vector<HistorySession> sessions;
    std::optional<std::int64_t> full_capacity_mwh;
    CalendarDate today;
};

class SessionCanvas;

// The list holder: the card canvas at the left, the scrollbar at the right.
class SessionList : public QWidget {
public:
    explicit SessionList(QWidget* parent = nullptr);

    // Replaces every card; the view keeps its offset as far as the new
    // content allows.
    void rebuild(SessionListData data);

    void yview_moveto(double fraction);
    void yview_scroll(int units);

    int y_offset() const { return offset_; }
    int content_height() const { return content_height_; }
    std::size_t session_count() const { return data_.sessions.size(); }

    SessionCanvas* canvas() const { return canvas_; }
    ModernScrollbar* scrollbar() const { return scrollbar_; }

    // For tests and benchmarks: how many rebuilds ran, and what the last paint
    // did.
    int rebuild_count() const { return rebuild_count_; }
    CardRange last_painted() const { return last_painted_; }
    std::size_t texts_computed() const { return texts_.size(); }

private:
    friend class SessionCanvas;

    // One card's texts, turned into what the painter takes.
    struct CardTexts {
        QString percent;
        QString state_word;
        QColor color;
        QString rate;
        QString rate_label;
        QString time_range;
        QString duration;
    };

    const CardTexts& texts_of(std::size_t index);
    void paint(QPainter& painter, const QRect& exposed);
    void paint_card(QPainter& painter, const QRect& card, const CardTexts& texts) const;
    void paint_empty(QPainter& painter) const;
    int empty_content_height() const;
    void update_scroll_region();
    void apply_offset(int offset);

    SessionCanvas* canvas_ = nullptr;
    ModernScrollbar* scrollbar_ = nullptr;
    SessionListData data_;
    std::unordered_map<std::size_t, CardTexts> texts_;
    int offset_ = 0;
    int content_height_ = 0;
    int rebuild_count_ = 0;
    CardRange last_painted_;
};

// The drawing surface of the list; scrolls with the wheel while the pointer
// is over it (not over the scrollbar).
class SessionCanvas : public QWidget {
public:
    explicit SessionCanvas(SessionList& list);
    ~SessionCanvas() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SessionList& list_;
};

} // namespace cellora
