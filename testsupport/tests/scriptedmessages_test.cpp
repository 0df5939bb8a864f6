/*
 * Checks ScriptedMessages through the ui functions that program code calls, so the installed
 * service and the conversion of its answers are tested together.
 */
#include <gtest/gtest.h>

#include "testsupport/support/scriptedmessages.h"

TEST(ScriptedMessages, AnswersInOrderThenDefaultsAndRecordsTexts)
{
    testsupport::ScriptedMessages msgs;
    msgs.answerNext(ui::MsgButton::No);
    // Uses up the only scripted answer.
    EXPECT_FALSE(ui::askYesNo("Delete this client?"));
    EXPECT_TRUE(ui::askYesNo("Again?"));  // no answer left: Yes
    ui::showError("Line one\rLine two");
    EXPECT_EQ(msgs.count(), 3);
    EXPECT_EQ(msgs.lastText(), "Line one\rLine two");
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    // The recorded text keeps its "\r"; displayText turns it into a line break.
    EXPECT_EQ(ui::displayText(msgs.lastText()), "Line one\nLine two");
    EXPECT_TRUE(msgs.allAnswersUsed());
}

TEST(ScriptedMessages, InputCanBeCancelled)
{
    testsupport::ScriptedMessages msgs;
    msgs.answerNextInput(QString("secret"));
    msgs.answerNextInput(std::nullopt);
    QString v = "old";
    EXPECT_TRUE(ui::inputQuery("Password", "Enter it", v, nullptr, true));
    EXPECT_EQ(v, "secret");
    EXPECT_FALSE(ui::inputQuery("Password", "Enter it", v));
    // Still the first call's answer: cancelling leaves the variable alone.
    EXPECT_EQ(v, "secret");
    ASSERT_EQ(msgs.inputsShown().size(), 2);
    // The first call passed true as its last argument.
    EXPECT_TRUE(msgs.inputsShown().first().password);
}
