// The boxes of the data reset as a person meets them: Chinese buttons without
// stock pictures, and a question whose default (Enter) and escape answer no.
#include "ui/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/about_window.h"
#include "widgets/ui_scale.h"

namespace cellora {
namespace {

std::vector<std::string> button_texts(const QMessageBox& box) {
    std::vector<std::string> texts;
    for (const QAbstractButton* button : box.buttons()) {
        EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
        texts.push_back(button->text().toStdString());
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST(MessageBoxes, ChineseButtonsAndNoAsTheQuestionsDefault) {
    struct Case {
        MessageKind kind;
        QMessageBox::Icon icon;
        std::vector<std::string> buttons; // sorted
        std::string default_text;
    };
    const Case cases[] = {
        {MessageKind::Question, QMessageBox::Question, {"否", "是"}, "否"},
        {MessageKind::Information, QMessageBox::Information, {"确定"}, "确定"},
        {MessageKind::Error, QMessageBox::Critical, {"确定"}, "确定"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.default_text);
        const auto box =
            make_message_box(nullptr, c.kind, QStringLiteral("标题"), QStringLiteral("正文"));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("标题"));
        EXPECT_EQ(box->text(), QStringLiteral("正文"));
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(button_texts(*box), c.buttons);
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text().toStdString(), c.default_text);
        ASSERT_NE(box->escapeButton(), nullptr);
        EXPECT_EQ(box->escapeButton()->text().toStdString(), c.default_text);
    }
}

TEST(MessageBoxes, EnterAndEscapeAnswerTheDeleteQuestionWithNo) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        const auto box = make_message_box(nullptr, MessageKind::Question, QStringLiteral("确认"),
                                          QStringLiteral("确定要清空所有历史数据吗？"));
        QTimer::singleShot(0, box.get(), [&box, key] { QTest::keyClick(box.get(), key); });
        EXPECT_EQ(box->exec(), QMessageBox::No) << key;
    }
}

// The About card stays on top: a box under it leaves the program looking
// frozen (its modality blocks the card's close button). With the card open,
// every box comes up owned by it and staying on top itself; without it, the
// box belongs to the window that asks.
TEST(MessageBoxes, ComeUpAboveTheAboutCardThatStaysOnTop) {
    QWidget main_window;
    main_window.resize(620, 600);
    main_window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main_window));
    {
        const auto box = make_message_box(&main_window, MessageKind::Question,
                                          QStringLiteral("确认"), QStringLiteral("正文"));
        EXPECT_EQ(box->parentWidget(), &main_window);
        EXPECT_FALSE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    auto* about = new AboutWindow(&main_window, {});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    for (const MessageKind kind :
         {MessageKind::Question, MessageKind::Information, MessageKind::Error}) {
        const auto box =
            make_message_box(&main_window, kind, QStringLiteral("标题"), QStringLiteral("正文"));
        EXPECT_EQ(box->parentWidget(), about);
        EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    // The question of "清空数据" as it is asked: the box that shows is the
    // one above the card, and its answer comes back.
    QWidget* owner = nullptr;
    bool on_top = false;
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        owner = shown->parentWidget();
        on_top = shown->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        for (QAbstractButton* button : shown->buttons())
            if (button->text() == QString::fromUtf8(MESSAGE_YES_TEXT)) button->click();
    });
    EXPECT_TRUE(ask_yes_no(&main_window, QStringLiteral("确认"),
                           QStringLiteral("确定要清空所有历史数据吗？")));
    EXPECT_EQ(owner, about);
    EXPECT_TRUE(on_top);

    // Closed, the card owns no more boxes.
    about->close();
    QCoreApplication::processEvents();
    const auto box = make_message_box(&main_window, MessageKind::Information,
                                      QStringLiteral("成功"), QStringLiteral("数据已清空"));
    EXPECT_EQ(box->parentWidget(), &main_window);
    EXPECT_FALSE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// A box as narrow as its text ("成功" came up 133 pixels wide) leaves the
// window manager room for "成…" of its title: every box is wide enough for
// its bold title beside the title bar's buttons, and for its text.
TEST(MessageBoxes, WideEnoughForTheirTitleAndText) {
    struct Case {
        MessageKind kind;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {MessageKind::Information, "成功", "数据已清空"},
        {MessageKind::Question, "确认", "确定要清空所有历史数据吗？"},
        {MessageKind::Error, "错误", "无法打开 battery_log.csv"},
    };
    QFont bold = QApplication::font();
    bold.setBold(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const QString title = QString::fromUtf8(c.title);
        const QString text = QString::fromUtf8(c.text);
        const auto box = make_message_box(nullptr, c.kind, title, text);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        const int title_width = QFontMetrics(bold, box.get()).horizontalAdvance(title);
        EXPECT_GE(box->width(), title_width + s(TITLE_BAR_ROOM));
        EXPECT_GE(box->width(), s(MESSAGE_BOX_MIN_WIDTH));
        // The text on one line, whole, inside the box.
        const QLabel* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(text));
        EXPECT_LE(label->geometry().right(), box->width());
        box->hide();
    }
}

} // namespace
} // namespace cellora
