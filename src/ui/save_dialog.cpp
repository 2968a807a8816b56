/*
 * Asks for a save path through Qt's save-file dialog or, while a ScriptedSaveDialogs lives,
 * records the request and takes its next queued answer. Both routes end in the same check, where
 * an empty path becomes no result.
 */
#include "ui/save_dialog.h"

#include <QFileDialog>

#include <cassert>

namespace cellora {

namespace {

ScriptedSaveDialogs* active_script = nullptr;

} // namespace

ScriptedSaveDialogs::ScriptedSaveDialogs() {
    assert(active_script == nullptr && "one save dialog script at a time");
    active_script = this;
}

ScriptedSaveDialogs::~ScriptedSaveDialogs() {
    active_script = nullptr;
}

std::optional<QString> ask_save_path(QWidget* parent, const QString& title,
                                     const QString& suggested, const QString& filter) {
    QString chosen;
    if (ScriptedSaveDialogs* script = active_script) {
        script->asked_.push_back({title, suggested, filter});
        // An empty queue leaves chosen empty, which is read below as a cancel.
        if (!script->answers_.empty()) {
            chosen = script->answers_.front();
            script->answers_.pop_front();
        }
    } else {
        chosen = QFileDialog::getSaveFileName(parent, title, suggested, filter);
    }
    // Qt returns an empty string on cancel, and answer_next stores "none" as an empty string, so
    // both come out as nullopt.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

} // namespace cellora
