/*
 * Stands in as the message service while the object lives. Both show() and input() record the
 * request, then take the front of their own answer queue, or fall back on a default when it is
 * empty.
 */
#include "testsupport/support/scriptedmessages.h"

namespace testsupport {

ScriptedMessages::ScriptedMessages()
{
    ui::setMessageService(this);
}

ScriptedMessages::~ScriptedMessages()
{
    ui::setMessageService(nullptr);
}

QStringList ScriptedMessages::texts() const
{
    QStringList out;
    for (const ui::MessageRequest &r : m_shown)
        out << r.text;
    return out;
}

std::optional<ui::MsgKind> ScriptedMessages::lastKind() const
{
    if (m_shown.isEmpty())
        return std::nullopt;
    return m_shown.last().kind;
}

ui::MsgButton ScriptedMessages::show(const ui::MessageRequest &request)
{
    m_shown.push_back(request);
    // A scripted button is returned even if the request does not offer it.
    if (!m_buttons.empty()) {
        const ui::MsgButton b = m_buttons.front();
        m_buttons.pop_front();
        return b;
    }
    if (request.defaultButton != ui::MsgButton::None)
        return request.defaultButton;
    if (request.buttons.isEmpty())
        return ui::MsgButton::Ok;
    // With No and Yes offered and no default, this gives Yes, not the first button.
    if (request.buttons.contains(ui::MsgButton::Yes))
        return ui::MsgButton::Yes;
    return request.buttons.first();
}

std::optional<QString> ScriptedMessages::input(const ui::InputRequest &request)
{
    m_inputsShown.push_back(request);
    if (!m_inputs.empty()) {
        std::optional<QString> v = m_inputs.front();
        m_inputs.pop_front();
        // May be nullopt, which is a scripted cancel.
        return v;
    }
    return request.value;
}

} // namespace testsupport
