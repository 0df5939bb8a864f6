/*
 * Runs one modem call from a small dialog: the constructor configures the modem, the first show
 * opens the port, Dial starts the call and closing the dialog releases the port. Progress comes
 * back as modem signals, which end up as text in StatusLine. A busy signal can start RetryTimer,
 * whose timeout dials again.
 */
#include "clients/dialerform.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "clients/dialing.h"
#include "platform/config/inifile.h"
#include "platform/serial/modem.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "shell/core/appcontext.h"

TDialerForm::TDialerForm(AppContext &ctx, QWidget *parent) : QDialog(parent), Modem(new serial::Modem(this))
{
    setObjectName(QStringLiteral("DialerForm"));
    setWindowTitle(QStringLiteral("Quick Dialer"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    EditNumber = new QLineEdit(this);
    auto *label = new QLabel(QStringLiteral("&Number to Dial"), this);
    label->setBuddy(EditNumber);
    row->addWidget(label);
    row->addWidget(EditNumber, 1);
    layout->addLayout(row);
    CheckBoxRetry = new QCheckBox(QStringLiteral(" &Retry if busy"), this);
    layout->addWidget(CheckBoxRetry);
    StatusLine = new QLabel(this);
    StatusLine->setMinimumWidth(StatusLine->fontMetrics().horizontalAdvance(QStringLiteral("Busy...Retrying in 10 seconds")) + 20);
    layout->addWidget(StatusLine);
    std::tie(DialBtn, CancelBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("&Dial"), QStringLiteral("&Cancel"));
    // Drops whatever connections the helper made from the two buttons to this dialog, so that a
    // click runs only the handlers connected next. It has to come before those connects, or it
    // would remove them too.
    disconnect(DialBtn, nullptr, this, nullptr);
    disconnect(CancelBtn, nullptr, this, nullptr);
    connect(DialBtn, &QPushButton::clicked, this, &TDialerForm::DialClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TDialerForm::CancelClick);
    // Stays disabled until showEvent has opened the port.
    DialBtn->setEnabled(false);

    RetryTimer = new QTimer(this);
    RetryTimer->setInterval(RetryInterval);
    // Stopping the timer first makes each wait a single shot; another busy signal has to start it
    // again for a further try.
    connect(RetryTimer, &QTimer::timeout, this, [this] {
        RetryTimer->stop();
        // The number may have been changed meanwhile.
        Modem->dial(numberToDial());
    });

    const QString section = QString::fromLatin1(DialerSection);
    const config::IniFile *ini = ctx.UserIni.get();
    // Without a configuration, port 1 and the default initialization string apply. A string stored
    // as empty adds nothing to the modem's own configuration; any other is appended after a "|".
    const int port = ini ? ini->readInteger(section, QStringLiteral("Port"), 1) : 1;
    Modem->setDevice(SerialDeviceOfPort(ini, port));
    const QString init = ini ? ini->readString(section, QStringLiteral("Initialization String"), QString::fromLatin1(DefaultInitString))
                             : QString::fromLatin1(DefaultInitString);
    if (!init.isEmpty())
        Modem->setConfiguration(Modem->configuration() + QLatin1Char('|') + init);

    connect(Modem, &serial::Modem::countdown, this, [this](int left) {
        setStatus(QStringLiteral("Dialing...") + QString::number(left) + QStringLiteral(" seconds remaining."));
    });
    connect(Modem, &serial::Modem::timedOut, this, [this] { setStatus(QStringLiteral("Time out")); });
    connect(Modem, &serial::Modem::noDialtone, this, [this] { setStatus(QStringLiteral("No dialtone.  Check cables.")); });
    connect(Modem, &serial::Modem::modemError, this, [this] { setStatus(QStringLiteral("The modem returned an error")); });
    connect(Modem, &serial::Modem::dialled, this, [this] { setStatus(QString()); });
    // The line is hung up before the wait, so that the next attempt starts from a free line.
    // Without the tick the status just reports the busy line and no new attempt is scheduled.
    connect(Modem, &serial::Modem::busy, this, [this] {
        if (CheckBoxRetry->isChecked()) {
            setStatus(QStringLiteral("Busy...Retrying in 10 seconds"));
            Modem->hangUp();
            RetryTimer->start();
        } else {
            setStatus(QStringLiteral("Busy..."));
        }
    });
}

TDialerForm::~TDialerForm() = default;

// Letters must become digits before the filter runs, because the filter drops most letters:
// "555-HELP" turns into "555-4357" and passes whole.
QString TDialerForm::numberToDial() const
{
    return DialableText(KeypadToDigits(EditNumber->text()));
}

void TDialerForm::setStatus(const QString &text)
{
    StatusLine->setText(text);
}

// The port is opened on the first show only; m_shown keeps a later show event from opening it
// again. If opening fails, Dial stays disabled and the dialog can only be closed.
void TDialerForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    setStatus(QStringLiteral("Opening COM Port..."));
    if (Modem->openPort())
        DialBtn->setEnabled(true);
    else
        ui::showError(QStringLiteral("Unable to open COM Port"), this);
    setStatus(QString());
}

// The second button turns into "Talk" and takes the focus, so Enter or a blank hands over the
// call. Dial is not enabled again after this; repeated attempts come from RetryTimer.
void TDialerForm::DialClick()
{
    if (!Modem->isPortOpen())
        return;
    CancelBtn->setText(QStringLiteral("&Talk"));
    CancelBtn->setFocus();
    setStatus(QStringLiteral(" Dialing..."));
    DialBtn->setEnabled(false);
    Modem->dial(numberToDial());
}

// Handles both "Cancel" and "Talk": the modem leaves the line, and reject then leads to done,
// which closes the port.
void TDialerForm::CancelClick()
{
    setStatus(QStringLiteral(" Disconnecting..."));
    RetryTimer->stop();
    Modem->hangUp();
    reject();
}

// Accepting and rejecting both pass through here. The timer is stopped before the port closes, so
// no pending retry dials on a closed port.
void TDialerForm::done(int result)
{
    RetryTimer->stop();
    Modem->closePort();
    QDialog::done(result);
}
