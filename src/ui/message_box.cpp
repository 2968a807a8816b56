/*
 * Builds and runs the program's modal question, information and error boxes or, while a
 * ScriptedMessageBoxes lives, records each call and shows nothing. make_message_box takes its
 * owner from dialog_owner and keeps the box on top when one of our visible windows stays on top.
 * It then widens the layout so the bold title fits beside the title bar's buttons and adds buttons
 * that carry the program's own texts. ask_yes_no, show_info and show_error first read
 * active_script, which only the script's constructor and destructor change. Only when it is null
 * do they build a box and run exec.
 */
#include "ui/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <algorithm>
#include <cassert>

#include "widgets/ui_scale.h"

namespace cellora {

namespace {

// Points at the one live script, or is null when real boxes are shown.
ScriptedMessageBoxes* active_script = nullptr;

QPushButton* add_button(QMessageBox& box, QMessageBox::StandardButton which, const char* text) {
    // Adding by standard button keeps that button's role, so exec still returns `which` after the
    // text is replaced, and ask_yes_no's comparison with QMessageBox::Yes depends on that.
    QPushButton* button = box.addButton(which);
    // The program's own words on every system, whatever translation of
    // Qt's standard texts is installed, and no stock picture beside them.
    button->setText(QString::fromUtf8(text));
    button->setIcon(QIcon());
    return button;
}

bool shows_on_top(const QWidget* window) {
    // A window counts only when it is shown, is top-level, asks to stay on top and is not a popup.
    return window->isVisible() && window->isWindow() &&
           window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
           window->windowType() != Qt::Popup;
}

// QMessageBox sizes itself from its layout's minimum width when it shows,
// whatever minimum the box is given: a spacer across the layout's new last
// row is what widens it.
void widen_to(QMessageBox& box, int width) {
    // A layout that is not a grid is left alone, and the box keeps the width Qt gives it.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    // The spacer has zero height and spans every column of a new last row, so it adds width but no
    // height.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

// The result is the larger of the scaled floor and the title plus the scaled title-bar room. If
// the factor leaves sizes unchanged, a 200-pixel title needs 200 + 140 = 340, which beats 260,
// while a 90-pixel title gives 230 and the floor of 260 applies.
int message_box_min_width(int title_advance, double factor) {
    return std::max(scale_size(MESSAGE_BOX_MIN_WIDTH, factor),
                    title_advance + scale_size(TITLE_BAR_ROOM, factor));
}

bool our_window_stays_on_top() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), shows_on_top);
}

QWidget* dialog_owner(QWidget* parent) {
    QWidget* owner = nullptr;
    // Among normal windows that show on top, the first one found is kept unless a later one is
    // active, so the active one wins whenever it qualifies.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Tool windows (the tray popup, a dropdown list) close and delete
        // themselves when they lose the focus, as they do to the box: they
        // would take it with them. An earlier box is no owner either.
        if (window->windowType() != Qt::Window || qobject_cast<QMessageBox*>(window)) continue;
        if (!shows_on_top(window)) continue;
        if (owner == nullptr || window->isActiveWindow()) owner = window;
    }
    // With no such window the box belongs to the parent's top-level window, or to none when parent
    // is null.
    if (owner != nullptr) return owner;
    return parent != nullptr ? parent->window() : nullptr;
}

void keep_above_our_windows(QWidget* dialog) {
    // In Qt, changing the window flags of a shown widget hides it, so this is for dialogs not yet
    // shown. The flag is only ever added here.
    if (our_window_stays_on_top()) dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

std::unique_ptr<QMessageBox> make_message_box(QWidget* parent, MessageKind kind,
                                              const QString& title, const QString& text) {
    // Every kind that is neither Question nor Information, that is Error, gets the critical icon.
    const QMessageBox::Icon icon = kind == MessageKind::Question      ? QMessageBox::Question
                                   : kind == MessageKind::Information ? QMessageBox::Information
                                                                      : QMessageBox::Critical;
    // The box starts with NoButton because the buttons are added below with their own texts.
    auto box = std::make_unique<QMessageBox>(icon, title, text, QMessageBox::NoButton,
                                             dialog_owner(parent));
    keep_above_our_windows(box.get());
    // The title is measured in the application font made bold, as an estimate of the face the
    // window manager draws it in.
    QFont title_font = QApplication::font();
    title_font.setBold(true);
    widen_to(*box,
             message_box_min_width(QFontMetrics(title_font, box.get()).horizontalAdvance(title),
                                   ui_scale_factor()));
    if (kind == MessageKind::Question) {
        add_button(*box, QMessageBox::Yes, MESSAGE_YES_TEXT);
        QPushButton* no = add_button(*box, QMessageBox::No, MESSAGE_NO_TEXT);
        box->setDefaultButton(no);
        // With No as the escape button, Escape or closing the box also ends exec without Yes, so
        // ask_yes_no reports false.
        box->setEscapeButton(no);
    } else {
        // The single button serves for both Enter and Escape.
        QPushButton* ok = add_button(*box, QMessageBox::Ok, MESSAGE_OK_TEXT);
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
    }
    return box;
}

ScriptedMessageBoxes::ScriptedMessageBoxes() {
    // The assert checks the one-script rule only in builds where asserts are enabled.
    assert(active_script == nullptr && "one message box script at a time");
    active_script = this;
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() {
    // Clearing the pointer sends every later call back to real boxes.
    active_script = nullptr;
}

bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) {
    if (ScriptedMessageBoxes* script = active_script) {
        script->shown_.push_back({MessageKind::Question, title, text});
        // The question is recorded before the queue is read, so an unanswered question still shows
        // up in shown().
        if (script->answers_.empty()) return false;
        // Answers are used in the order answer_next queued them.
        const bool yes = script->answers_.front();
        script->answers_.pop_front();
        return yes;
    }
    // The box lives in a temporary unique_ptr and is destroyed once exec returns.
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
