#include "ui/message_box.h"

#include <QIcon>
#include <QMessageBox>
#include <QPushButton>

#include <cassert>

namespace cellora {

namespace {

ScriptedMessageBoxes* active_script = nullptr;

QPushButton* add_button(QMessageBox& box, QMessageBox::StandardButton which, const char* text) {
    QPushButton* button = box.addButton(which);
    // The program's own words on every system, whatever translation of
    // Qt's standard texts is installed, and no stock picture beside them.
    button->setText(QString::fromUtf8(text));
    button->setIcon(QIcon());
    return button;
}

} // namespace

std::unique_ptr<QMessageBox> make_message_box(QWidget* parent, MessageKind kind,
                                              const QString& title, const QString& text) {
    const QMessageBox::Icon icon = kind == MessageKind::Question      ? QMessageBox::Question
                                   : kind == MessageKind::Information ? QMessageBox::Information
                                                                      : QMessageBox::Critical;
    auto box = std::make_unique<QMessageBox>(icon, title, text, QMessageBox::NoButton, parent);
    if (kind == MessageKind::Question) {
        add_button(*box, QMessageBox::Yes, MESSAGE_YES_TEXT);
        QPushButton* no = add_button(*box, QMessageBox::No, MESSAGE_NO_TEXT);
        box->setDefaultButton(no);
        box->setEscapeButton(no);
    } else {
        QPushButton* ok = add_button(*box, QMessageBox::Ok, MESSAGE_OK_TEXT);
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
    }
    return box;
}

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
    return make_message_box(parent, MessageKind::Question, title, text)->exec() == QMessageBox::Yes;
}

void show_info(QWidget* parent, const QString& title, const QString& text) {
    if (ScriptedMessageBoxes* script = active_script) {
        script->shown_.push_back({MessageKind::Information, title, text});
        return;
    }
    make_message_box(parent, MessageKind::Information, title, text)->exec();
}

void show_error(QWidget* parent, const QString& title, const QString& text) {
    if (ScriptedMessageBoxes* script = active_script) {
        script->shown_.push_back({MessageKind::Error, title, text});
        return;
    }
    make_message_box(parent, MessageKind::Error, title, text)->exec();
}

} // namespace cellora
