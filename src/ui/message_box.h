#pragma once
// The modal question, information and error boxes of the main window. A test
// replaces them with a script: while a ScriptedMessageBoxes lives, no box is
// shown; each call is recorded and a question takes the next queued answer.
#include <QString>

#include <deque>
#include <memory>
#include <vector>

class QMessageBox;
class QWidget;

namespace cellora {

inline constexpr const char* MESSAGE_YES_TEXT = "是";
inline constexpr const char* MESSAGE_NO_TEXT = "否";
inline constexpr const char* MESSAGE_OK_TEXT = "确定";

// True when the user answered yes.
bool ask_yes_no(QWidget* parent, const QString& title, const QString& text);
void show_info(QWidget* parent, const QString& title, const QString& text);
void show_error(QWidget* parent, const QString& title, const QString& text);

enum class MessageKind { Question, Information, Error };

// The box that each of the three shows, not yet shown: a question has "是"
// and "否" with "否" the default (the question before an irreversible
// delete), the others one "确定". The buttons carry no pictures. It stands
// over every window of ours (see dialog_owner) and is wide enough for its
// title and its text to stand whole.
std::unique_ptr<QMessageBox> make_message_box(QWidget* parent, MessageKind kind,
                                              const QString& title, const QString& text);

// The window a modal box or dialog of ours must belong to so that nothing of
// ours covers it: a window of ours that stays on top (an About card) when
// one shows, the active one of them first; else `parent`'s window. A box under a card that stays on
// top would leave the program looking frozen, its modality blocking the card's close button.
QWidget* dialog_owner(QWidget* parent);
// Whether some visible window of ours stays on top; a box must then stay on
// top too, or the window manager keeps it below that layer.
bool our_window_stays_on_top();
// Gives a dialog that has not been shown yet what keeps it above our
// windows: stays on top while one of ours does.
void keep_above_our_windows(QWidget* dialog);

// Design pixels a window manager's title bar takes beside its title: the
// window's icon and its buttons, with the margins between them.
inline constexpr int TITLE_BAR_ROOM = 140;
// No box is narrower than this (design pixels).
inline constexpr int MESSAGE_BOX_MIN_WIDTH = 260;
// The width at which a box's title (drawn by the window manager, in its own
// bold face, here estimated with `title_advance`, the bold title's pixel
// width) stands whole beside the title bar's buttons.
int message_box_min_width(int title_advance, double factor);

struct ShownMessage {
    MessageKind kind = MessageKind::Information;
    QString title;
    QString text;
    bool operator==(const ShownMessage&) const = default;
};

// One script at a time; the real boxes return when it is destroyed.
class ScriptedMessageBoxes {
public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes();
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    // The answer of the next question; a question with nothing queued is
    // answered no, the answer that changes nothing.
    void answer_next(bool yes) { answers_.push_back(yes); }
    const std::vector<ShownMessage>& shown() const { return shown_; }

private:
    friend bool ask_yes_no(QWidget*, const QString&, const QString&);
    friend void show_info(QWidget*, const QString&, const QString&);
    friend void show_error(QWidget*, const QString&, const QString&);

    std::deque<bool> answers_;
    std::vector<ShownMessage> shown_;
};

} // namespace cellora
