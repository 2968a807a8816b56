// The boxes of the data reset as a person meets them: Chinese buttons without
// stock pictures, and a question whose default (Enter) and escape answer no.
#include "ui/message_box.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

} // namespace
} // namespace cellora
