#pragma once
// The save dialog of the window. A test replaces it with a script, as it does
// the message boxes: while a ScriptedSaveDialogs lives no dialog is shown;
// each call is recorded and takes the next queued answer.
#include <QString>

#include <deque>
#include <optional>
#include <vector>

class QWidget;

namespace cellora {

// The path the user chose, or none when the dialog was cancelled.
// `suggested` is the file it opens at (folder and name), `filter` its file
// types in Qt's "Name (*.ext);;…" form.
std::optional<QString> ask_save_path(QWidget* parent, const QString& title,
                                     const QString& suggested, const QString& filter);

struct AskedSave {
    QString title;
    QString suggested;
    QString filter;
    bool operator==(const AskedSave&) const = default;
};

// One script at a time; the real dialog returns when it is destroyed.
class ScriptedSaveDialogs {
public:
    ScriptedSaveDialogs();
    ~ScriptedSaveDialogs();
    ScriptedSaveDialogs(const ScriptedSaveDialogs&) = delete;
    ScriptedSaveDialogs& operator=(const ScriptedSaveDialogs&) = delete;

    // The answer of the next dialog; a dialog with nothing queued is
    // cancelled, the answer that writes nothing.
    void answer_next(const std::optional<QString>& path) {
        answers_.push_back(path ? *path : QString());
    }
    const std::vector<AskedSave>& asked() const { return asked_; }

private:
    friend std::optional<QString> ask_save_path(QWidget*, const QString&, const QString&,
                                                const QString&);

    // An empty path stands for a cancelled dialog, as Qt's own answers.
    std::deque<QString> answers_;
    std::vector<AskedSave> asked_;
};

} // namespace cellora
