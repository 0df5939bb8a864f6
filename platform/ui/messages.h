#pragma once

// Every message box of the program goes through one service, so that tests can answer it
// and read its text. Texts are passed exactly as the program words them; "\r" in a text is a
// line break when it is shown.

#include <optional>

#include <QList>
#include <QString>

class QWidget;

namespace ui {

// Plain: a message box without an icon.
enum class MsgKind { Error, Warning, Information, Confirmation, Plain };

enum class MsgButton { None, Ok, Cancel, Yes, No, Abort, Retry, Ignore, YesToAll, NoToAll, Help };

struct MessageRequest
{
    MsgKind kind = MsgKind::Information;
    QString caption;              // empty: the application's title
    QString text;                 // as worded by the program ("\r" breaks lines)
    QList<MsgButton> buttons;     // empty: OK alone
    MsgButton defaultButton = MsgButton::None;
    QWidget *parent = nullptr;
};

struct InputRequest
{
    QString caption;
    QString prompt;
    QString value;                // the initial text
    bool password = false;        // typed masked
    QWidget *parent = nullptr;
};

class MessageService
{
public:
    virtual ~MessageService() = default;
    // Shows the message and returns the button pressed (Cancel or the last button when closed).
    virtual MsgButton show(const MessageRequest &request) = 0;
    // Asks for one line of text; nullopt when cancelled.
    virtual std::optional<QString> input(const InputRequest &request) = 0;
};

// The service in use: the real dialogs unless a test installed its own.
MessageService &messages();
// Installs `service` (not owned); nullptr restores the real dialogs.
void setMessageService(MessageService *service);

// Shorthands for the common shapes. Each returns what the user pressed.
void showError(const QString &text, QWidget *parent = nullptr, const QString &caption = {});
void showWarning(const QString &text, QWidget *parent = nullptr, const QString &caption = {});
void showInformation(const QString &text, QWidget *parent = nullptr, const QString &caption = {});
void showMessage(const QString &text, QWidget *parent = nullptr, const QString &caption = {});
// Confirmation with Yes and No; true for Yes.
bool askYesNo(const QString &text, QWidget *parent = nullptr, const QString &caption = {},
              MsgButton defaultButton = MsgButton::Yes);
// Confirmation with Yes, No and Cancel.
MsgButton askYesNoCancel(const QString &text, QWidget *parent = nullptr, const QString &caption = {});
// One line of input; true when confirmed, with `value` replaced by what was typed.
bool inputQuery(const QString &caption, const QString &prompt, QString &value, QWidget *parent = nullptr,
                bool password = false);

// The application's title: the caption of message boxes that name none. Until set, the
// application's name.
void setApplicationTitle(const QString &title);
QString applicationTitle();

// The text as a message box shows it ("\r\n" and "\r" become line breaks).
QString displayText(const QString &text);

} // namespace ui
