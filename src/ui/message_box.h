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
// delete), the others one "确定". The buttons carry no pictures.
std::unique_ptr<QMessageBox> make_message_box(QWidget* parent, MessageKind kind,
                                              const QString& title, const QString& text);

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
