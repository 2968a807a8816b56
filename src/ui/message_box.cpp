#include "ui/message_box.h"

#include <QMessageBox>

#include <cassert>

namespace cellora {

namespace {

ScriptedMessageBoxes* active_script = nullptr;

} // namespace

ScriptedMessageBoxes::ScriptedMessageBoxes() {
    assert(active_script == nullptr && "one message box script at a time");
    active_script = this;
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() {
    active_script = nullptr;
}

bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) {
    if (ScriptedMessageBoxes* script = active_script) {
        script->shown_.push_back({MessageKind::Question, title, text});
        if (script->answers_.empty()) return false;
        const bool yes = script->answers_.front();
        script->answers_.pop_front();
        return yes;
    }
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void show_info(QWidget* parent, const QString& title, const QString& text) {
    if (ScriptedMessageBoxes* script = active_script) {
        script->shown_.push_back({MessageKind::Information, title, text});
        return;
    }
    QMessageBox::information(parent, title, text);
}

void show_error(QWidget* parent, const QString& title, const QString& text) {
    if (ScriptedMessageBoxes* script = active_script) {
        script->shown_.push_back({MessageKind::Error, title, text});
        return;
    }
    QMessageBox::critical(parent, title, text);
}

} // namespace cellora
