#pragma once

// Answers the program's message boxes in tests and records what they said.
//
//   testsupport::ScriptedMessages msgs;          // installed for the life of the object
//   msgs.answerNext(ui::MsgButton::No);          // answers are used in order
//   ... press a button ...
//   EXPECT_EQ(msgs.lastText(), "Close all open windows first then retry");
//
// A message with no scripted answer gets its default (OK, or the default button, or Yes), so a
// test that does not care about a box does not hang on it.

#include <deque>
#include <optional>

#include <QList>
#include <QString>

#include "platform/ui/messages.h"

namespace testsupport {

class ScriptedMessages final : public ui::MessageService
{
public:
    ScriptedMessages();
    ~ScriptedMessages() override;

    void answerNext(ui::MsgButton button) { m_buttons.push_back(button); }
    // Answers the next input box with `text` (nullopt: the user cancels).
    void answerNextInput(std::optional<QString> text) { m_inputs.push_back(std::move(text)); }

    const QList<ui::MessageRequest> &shown() const { return m_shown; }
    const QList<ui::InputRequest> &inputsShown() const { return m_inputsShown; }
    QStringList texts() const;
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    std::optional<ui::MsgKind> lastKind() const;
    int count() const { return int(m_shown.size()); }
    void clear() { m_shown.clear(); m_inputsShown.clear(); }
    // True when every scripted answer was used.
    bool allAnswersUsed() const { return m_buttons.empty() && m_inputs.empty(); }

    ui::MsgButton show(const ui::MessageRequest &request) override;
    std::optional<QString> input(const ui::InputRequest &request) override;

private:
    std::deque<ui::MsgButton> m_buttons;
    std::deque<std::optional<QString>> m_inputs;
    QList<ui::MessageRequest> m_shown;
    QList<ui::InputRequest> m_inputsShown;
};

} // namespace testsupport
