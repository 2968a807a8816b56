#pragma once
// The modal question, information and error boxes of the main window. A test
// replaces them with a script: while a ScriptedMessageBoxes lives, no box is
// shown; each call is recorded and a question takes the next queued answer.
#include <QString>

#include <deque>
#include <vector>

class QWidget;

namespace cellora {

// True when the user answered yes.
bool ask_yes_no(QWidget* parent, const QString& title, const QString& text);
void show_info(QWidget* parent, const QString& title, const QString& text);
void show_error(QWidget* parent, const QString& title, const QString& text);

enum class MessageKind { Question, Information, Error };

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
