/*
 * Turns message and input requests into modal Qt dialogs and their results back into the program's
 * own values. The shorthands fill a request and hand it to messages(), which picks the installed
 * service or, without one, the built-in dialogs. While a built-in dialog waits, two scope guards
 * look after the cursor and the owner window's activation.
 */
#include "platform/ui/messages.h"

#include <QApplication>
#include <QCursor>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>

namespace ui {

namespace {

// None becomes NoButton, which is zero and so adds nothing when show() ORs the buttons together.
QMessageBox::StandardButton toStandard(MsgButton b)
{
    switch (b) {
    case MsgButton::Ok: return QMessageBox::Ok;
    case MsgButton::Cancel: return QMessageBox::Cancel;
    case MsgButton::Yes: return QMessageBox::Yes;
    case MsgButton::No: return QMessageBox::No;
    case MsgButton::Abort: return QMessageBox::Abort;
    case MsgButton::Retry: return QMessageBox::Retry;
    case MsgButton::Ignore: return QMessageBox::Ignore;
    case MsgButton::YesToAll: return QMessageBox::YesToAll;
    case MsgButton::NoToAll: return QMessageBox::NoToAll;
    case MsgButton::Help: return QMessageBox::Help;
    case MsgButton::None: break;
    }
    return QMessageBox::NoButton;
}

// A box that waits for the user shows the pointer, not the hourglass of the work that raised it;
// the work's cursor comes back when the box closes.
class PointerWhileAsking
{
public:
    // Override cursors form a stack. The arrow is pushed only over an existing override, and
    // m_busy records that, so the destructor pops exactly what was pushed here.
    PointerWhileAsking() : m_busy(QApplication::overrideCursor() != nullptr)
    {
        if (m_busy)
            QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    ~PointerWhileAsking()
    {
        if (m_busy)
            QApplication::restoreOverrideCursor();
    }
    PointerWhileAsking(const PointerWhileAsking &) = delete;
    PointerWhileAsking &operator=(const PointerWhileAsking &) = delete;

private:
    bool m_busy;
};

// The window a box was asked over gets the keyboard back when the box closes. Without a window
// manager (and under some) nobody else gives it back: its controls still take typed letters, but
// no shortcut of it answers, and Alt+S types an "s" where it should press "&Save".
class GiveActivationBack
{
public:
    // Activation belongs to top-level windows, hence window(). The QPointer turns null if that
    // window is destroyed while the box is open.
    explicit GiveActivationBack(QWidget *owner) : m_owner(owner ? owner->window() : nullptr) {}
    ~GiveActivationBack()
    {
        // No activation is requested while a modal widget is still up, the owner itself included.
        if (m_owner && m_owner->isVisible() && !m_owner->isActiveWindow() && !QApplication::activeModalWidget())
            m_owner->activateWindow();
    }
    GiveActivationBack(const GiveActivationBack &) = delete;
    GiveActivationBack &operator=(const GiveActivationBack &) = delete;

private:
    QPointer<QWidget> m_owner;
};

// A value outside the table, 0 included, comes back as Cancel even if the box had no such button,
// so show() tests for 0 before using this.
MsgButton fromStandard(int b)
{
    switch (b) {
    case QMessageBox::Ok: return MsgButton::Ok;
    case QMessageBox::Cancel: return MsgButton::Cancel;
    case QMessageBox::Yes: return MsgButton::Yes;
    case QMessageBox::No: return MsgButton::No;
    case QMessageBox::Abort: return MsgButton::Abort;
    case QMessageBox::Retry: return MsgButton::Retry;
    case QMessageBox::Ignore: return MsgButton::Ignore;
    case QMessageBox::YesToAll: return MsgButton::YesToAll;
    case QMessageBox::NoToAll: return MsgButton::NoToAll;
    case QMessageBox::Help: return MsgButton::Help;
    default: return MsgButton::Cancel;
    }
}

class DialogMessageService final : public MessageService
{
public:
    MsgButton show(const MessageRequest &r) override
    {
        // With no parent given, the box goes over the active window, which may also be null.
        QMessageBox box(r.parent ? r.parent : QApplication::activeWindow());
        switch (r.kind) {
        case MsgKind::Error: box.setIcon(QMessageBox::Critical); break;
        case MsgKind::Warning: box.setIcon(QMessageBox::Warning); break;
        case MsgKind::Information: box.setIcon(QMessageBox::Information); break;
        case MsgKind::Confirmation: box.setIcon(QMessageBox::Question); break;
        case MsgKind::Plain: box.setIcon(QMessageBox::NoIcon); break;
        }
        box.setWindowTitle(r.caption.isEmpty() ? applicationTitle() : r.caption);
        box.setText(displayText(r.text));
        QMessageBox::StandardButtons buttons;
        // The effective list is kept, not just the flags, because the fallback answer below
        // depends on its order and the flags have none.
        const QList<MsgButton> list = r.buttons.isEmpty() ? QList<MsgButton>{MsgButton::Ok} : r.buttons;
        for (MsgButton b : list)
            buttons |= toStandard(b);
        box.setStandardButtons(buttons);
        // None leaves the choice of default button to QMessageBox.
        if (r.defaultButton != MsgButton::None)
            box.setDefaultButton(toStandard(r.defaultButton));
        // Both guards are declared after the box, so they run when exec() has returned but before
        // the box is destroyed: activation first, then the cursor.
        const PointerWhileAsking pointer;
        const GiveActivationBack activation(box.parentWidget());
        // A result of 0 is answered from the list: {Yes, No, Cancel} gives Cancel, while {Yes, No}
        // has no Cancel and gives its last entry, No. Button order therefore matters to callers.
        const int result = box.exec();
        // Closing the box with Escape or the frame answers its cancelling button.
        if (result == 0 || toStandard(fromStandard(result)) == QMessageBox::NoButton)
            return list.contains(MsgButton::Cancel) ? MsgButton::Cancel : list.last();
        return fromStandard(result);
    }

    // The ok flag, not the text, decides the outcome: confirming an empty line returns an empty
    // string, while cancelling returns nullopt.
    std::optional<QString> input(const InputRequest &r) override
    {
        bool ok = false;
        const PointerWhileAsking pointer;
        // Resolved once, before the dialog opens, so that the dialog and the activation guard use
        // the same window.
        QWidget *owner = r.parent ? r.parent : QApplication::activeWindow();
        const GiveActivationBack activation(owner);
        const QString text = QInputDialog::getText(owner, r.caption,
                                                   displayText(r.prompt),
                                                   r.password ? QLineEdit::Password : QLineEdit::Normal, r.value, &ok);
        if (!ok)
            return std::nullopt;
        return text;
    }
};

// The service keeps no state between calls, so one static object serves every request and needs no
// QApplication to be constructed.
DialogMessageService g_dialogs;
QString g_title;
MessageService *g_service = nullptr;

// Every shorthand message passes through here. An empty button list is left for the service to
// interpret; the built-in one shows OK alone.
MsgButton showKind(MsgKind kind, const QString &text, QWidget *parent, const QString &caption,
                   QList<MsgButton> buttons = {}, MsgButton def = MsgButton::None)
{
    MessageRequest r;
    r.kind = kind;
    r.text = text;
    r.parent = parent;
    r.caption = caption;
    r.buttons = std::move(buttons);
    r.defaultButton = def;
    return messages().show(r);
}

} // namespace

// The choice is made on each call, so a newly installed service answers the very next message. The
// installed object must outlive its use, as only its address is kept.
MessageService &messages()
{
    return g_service ? *g_service : g_dialogs;
}

void setMessageService(MessageService *service)
{
    g_service = service;
}

void showError(const QString &text, QWidget *parent, const QString &caption)
{
    showKind(MsgKind::Error, text, parent, caption);
}

void showWarning(const QString &text, QWidget *parent, const QString &caption)
{
    showKind(MsgKind::Warning, text, parent, caption);
}

void showInformation(const QString &text, QWidget *parent, const QString &caption)
{
    showKind(MsgKind::Information, text, parent, caption);
}

void showMessage(const QString &text, QWidget *parent, const QString &caption)
{
    showKind(MsgKind::Plain, text, parent, caption);
}

bool askYesNo(const QString &text, QWidget *parent, const QString &caption, MsgButton defaultButton)
{
    // Anything but Yes counts as a refusal, including the No that the built-in service returns for
    // a result of 0.
    return showKind(MsgKind::Confirmation, text, parent, caption, {MsgButton::Yes, MsgButton::No}, defaultButton)
           == MsgButton::Yes;
}

MsgButton askYesNoCancel(const QString &text, QWidget *parent, const QString &caption)
{
    return showKind(MsgKind::Confirmation, text, parent, caption,
                    {MsgButton::Yes, MsgButton::No, MsgButton::Cancel}, MsgButton::Yes);
}

bool inputQuery(const QString &caption, const QString &prompt, QString &value, QWidget *parent, bool password)
{
    InputRequest r;
    r.caption = caption;
    r.prompt = prompt;
    r.value = value;
    r.password = password;
    r.parent = parent;
    const std::optional<QString> answer = messages().input(r);
    if (!answer)
        return false;
    // Written only after confirmation, so a cancelled query leaves the caller's text as it was.
    value = *answer;
    return true;
}

void setApplicationTitle(const QString &title)
{
    g_title = title;
}

QString applicationTitle()
{
    return g_title.isEmpty() ? QApplication::applicationName() : g_title;
}

QString displayText(const QString &text)
{
    QString t = text;
    // Pairs go first: "a\r\nb" becomes "a\nb". Replacing single "\r" first would turn it into
    // "a\n\nb", with an extra blank line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

} // namespace ui
