#pragma once
// The segmented control of the history toolbar that picks how much recent
// history both charts show: a grey rounded track with one segment a choice,
// the chosen one a blue rounded pill with white text, as the view buttons
// beside it are drawn.
#include <QStringList>
#include <QWidget>

#include <functional>

namespace cellora {

class RangeChooser : public QWidget {
public:
    // `on_pick` hears the index of a segment the user presses, also of the
    // one already chosen; the control shows a choice only once told.
    RangeChooser(QWidget* parent, QStringList labels, int current,
                 std::function<void(int index)> on_pick);

    int current() const { return current_; }
    void set_current(int index);
    // The segment's place in the control, for a press (and a test's click).
    QRect segment_rect(int index) const;
    int segments() const { return static_cast<int>(labels_.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QStringList labels_;
    int current_;
    std::function<void(int)> on_pick_;
    int segment_width_ = 0;
};

} // namespace cellora
