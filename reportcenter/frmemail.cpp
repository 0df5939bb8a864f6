/*
 * Composes one e-mail with the report files attached and sends it by SMTP, or opens or saves the
 * first attachment instead. The constructor builds the form and reads the settings, and send makes
 * its account from that copy. The click handler around send keeps the button, status text and
 * gauge in step and shows the outcome, while send itself only returns success or an error text.
 * Opening a file and asking for a file name go through replaceable functions, so a caller can do
 * without the desktop and the file dialog.
 */
#include "reportcenter/frmemail.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/net/mailfile.h"
#include "platform/net/smtp.h"
#include "platform/report/sinks.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "reportcenter/frmemailsettings.h"
#include "shell/core/storedpassword.h"

namespace reportcenter {

namespace {

// Long enough for a server on the far side of a slow line, short enough that a wrong name does
// not leave the user waiting.
constexpr long ConnectTimeoutMs = 15000;

// Each line is escaped before the breaks are added, so typed markup shows as text while the breaks
// stay real. Breaks go only between lines: "Hi" and "Bob" on two lines become Hi<br>Bob, and an
// empty message gives an empty body.
QString messageHtml(const QString &text)
{
    QString html = QStringLiteral("<html><body>");
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            html += QStringLiteral("<br>\r\n");
        html += report::escapeHtml(lines.at(i));
    }
    return html + QStringLiteral("</body></html>");
}

} // namespace

// The ini pointer is kept and used again when sending, so it must stay valid as long as the dialog
// does.
TfrmEmail::TfrmEmail(const QStringList &attachments, const QString &programDir, config::IniFile *userIni,
                     bool carriesTaxIds, QWidget *parent)
    : QDialog(parent), m_attachments(attachments), m_userIni(userIni), m_carriesTaxIds(carriesTaxIds)
{
    setWindowTitle(QStringLiteral("Email To"));
    OpenFile = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    AskSaveFileName = [](QWidget *parent) {
        QFileDialog dialog(parent, QStringLiteral("Save Report As"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("HTML Document (*.html)"));
        dialog.setDefaultSuffix(QStringLiteral("html"));
        // A cancelled dialog gives an empty name, which cmdSaveClick takes as the sign to stop.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first() : QString();
    };

    txtEmailAddress = new QLineEdit;
    cmdSend = new QPushButton(QStringLiteral("&Send"));
    cmdPreview = new QPushButton(QStringLiteral("&Preview Report"));
    cmdSave = new QPushButton(QStringLiteral("Save Report &As"));
    cmdClose = new QPushButton(QStringLiteral("&Close"));
    auto *toGroup = new QGroupBox(QStringLiteral("Email To:"));
    auto *toRow = new QHBoxLayout(toGroup);
    toRow->addWidget(txtEmailAddress, 1);
    for (QPushButton *b : {cmdSend, cmdPreview, cmdSave, cmdClose}) {
        // Buttons in a dialog are auto-default unless told otherwise, and Enter in the address
        // field would then press one of them, such as Send.
        b->setAutoDefault(false);
        toRow->addWidget(b);
    }
    txtEmailAddress->setMinimumWidth(220);

    txtSubject = new QLineEdit;
    auto *subjectGroup = new QGroupBox(QStringLiteral("Subject"));
    (new QVBoxLayout(subjectGroup))->addWidget(txtSubject);

    memEmail = new QPlainTextEdit;
    auto *messageGroup = new QGroupBox(QStringLiteral("Quick Message"));
    (new QVBoxLayout(messageGroup))->addWidget(memEmail);

    StatusBar1 = new QStatusBar;
    StatusBar1->setSizeGripEnabled(false);
    proGauge = new QProgressBar;
    proGauge->setTextVisible(false);
    proGauge->setFixedWidth(120);
    proGauge->setFixedHeight(14);
    sendState = new QLabel;
    sendState->setMinimumWidth(sendState->fontMetrics().horizontalAdvance(QStringLiteral("Sending...")) + 12);
    StatusBar1->addWidget(proGauge);
    StatusBar1->addWidget(sendState, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(toGroup);
    layout->addWidget(subjectGroup);
    layout->addWidget(messageGroup, 1);
    layout->addWidget(StatusBar1);
    resize(640, 380);

    connect(cmdSend, &QPushButton::clicked, this, &TfrmEmail::cmdSendClick);
    connect(cmdPreview, &QPushButton::clicked, this, &TfrmEmail::cmdPreviewClick);
    connect(cmdSave, &QPushButton::clicked, this, &TfrmEmail::cmdSaveClick);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);

    const QString iniPath = EmailIniPath(programDir);
    // This question comes up while the dialog is still being built, so it appears before the
    // dialog itself.
    if (!QFileInfo::exists(iniPath)) {
        ui::MessageRequest ask;
        ask.kind = ui::MsgKind::Warning;
        ask.text = QStringLiteral("Email Settings not found, would you like to set them now?");
        ask.buttons = {ui::MsgButton::Yes, ui::MsgButton::No};
        ask.parent = this;
        if (ui::messages().show(ask) == ui::MsgButton::Yes) {
            TfrmEmailSettings settings(iniPath, userIni, this);
            settings.exec();
        }
    }
    // Read only after the settings dialog has closed, so that what was saved there counts. If the
    // user declined, send still refuses an empty host name.
    m_settings = ReadEmailSettings(iniPath);
}

void TfrmEmail::showEvent(QShowEvent *event)
{
    proGauge->setValue(0);
    QDialog::showEvent(event);
}

void TfrmEmail::cmdSendClick()
{
    // Sending keeps handling events, so this can be called again before the first message is done;
    // the disabled button marks that state.
    if (!cmdSend->isEnabled())
        return;
    // Taken before sending, because the field can be edited meanwhile and the final message should
    // name the address as it stood at the click.
    const QString recipient = txtEmailAddress->text().trimmed();
    QString error;
    // The inner block ends the wait cursor before a message box opens.
    bool sent = false;
    {
        ui::WaitCursor wait;
        cmdSend->setEnabled(false);
        sendState->setText(QStringLiteral("Sending..."));
        sent = send(&error);
        proGauge->setValue(0);
        // A failed message can be mended and sent again at once.
        cmdSend->setEnabled(true);
    }
    if (sent) {
        sendState->setText(QStringLiteral("Mail Sent"));
        ui::showInformation(QStringLiteral("Email Sent to ") + recipient, this);
    } else {
        sendState->setText(QStringLiteral("Not Sent"));
        ui::showError(error, this);
    }
}

// Works in three steps: account, message, transfer. A missing host or an attachment that fails
// ends it before any connection is made. The error pointer is written to without a check, so it
// must not be null.
bool TfrmEmail::send(QString *error)
{
    net::SmtpAccount account;
    account.host = m_settings.HostName.toStdString();
    if (account.host.empty()) {
        *error = QStringLiteral("No SMTP server is set in the e-mail settings.");
        return false;
    }
    account.port = std::uint16_t(m_settings.Port);
    // On the SMTPS port TLS starts with the connection itself, before any SMTP command.
    account.implicitTls = account.port == net::smtpsPort;
    account.connectTimeoutMs = ConnectTimeoutMs;
    // True only when the report carries tax IDs and the settings do not allow sending them
    // unprotected; either condition failing leaves it off.
    account.requireTls = m_carriesTaxIds && !m_settings.SendTaxIdsUnprotected;
    // Without a user name no password is read or asked for, and the account keeps its default
    // credentials.
    if (!m_settings.UserName.isEmpty()) {
        bool unreadable = false;
        QString password = ReadEmailPassword(m_userIni, &unreadable);
        // A stored password that cannot be read is asked for again instead of being used as it
        // came back.
        if (unreadable)
            password = AskAgainForStoredPassword(QStringLiteral("Email Password"), this);
        account.user = m_settings.UserName.toStdString();
        account.password = password.toStdString();
    }

    net::MailMessage message;
    message.fromAddress = m_settings.Address.toStdString();
    message.to = {txtEmailAddress->text().trimmed().toStdString()};
    message.subject = txtSubject->text().toStdString();
    message.text = memEmail->toPlainText().toStdString();
    // Made from the same text as the plain part, so both forms of the message say the same.
    message.html = messageHtml(memEmail->toPlainText()).toStdString();
    // The first file that fails stops the whole message, so it never goes out with an attachment
    // missing.
    for (const QString &path : m_attachments)
        if (!net::attachFile(message, path, error))
            return false;

    net::SmtpSender sender;
    sender.setProgress([this](std::int64_t sentBytes, std::int64_t total) {
        // A total of zero is skipped, since a progress bar with both ends at 0 turns into a busy
        // indicator. Progress beyond the total is held at it: 2100 of 2000 bytes shows as 2000.
        if (total > 0) {
            proGauge->setMaximum(int(std::min<std::int64_t>(total, INT_MAX)));
            proGauge->setValue(int(std::min(sentBytes, total)));
        }
        // The window keeps answering while the server is waited for.
        QCoreApplication::processEvents();
    });
    const net::SmtpResult result = sender.send(account, message);
    if (!result.ok)
        *error = QString::fromStdString(result.message);
    return result.ok;
}

// Only the first attachment is opened; with no attachments or no OpenFile function the click does
// nothing.
void TfrmEmail::cmdPreviewClick()
{
    if (!m_attachments.isEmpty() && OpenFile)
        OpenFile(m_attachments.first());
}

void TfrmEmail::cmdSaveClick()
{
    if (m_attachments.isEmpty() || !AskSaveFileName)
        return;
    const QString target = AskSaveFileName(this);
    if (target.isEmpty())
        return;
    // Set only once a name is chosen, so the file dialog runs with the normal cursor.
    ui::WaitCursor wait;
    const QString source = m_attachments.first();
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        ui::showError(QStringLiteral("Cannot open file ") + source, this);
        return;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was. The conditions run in order, and commit is reached
    // only after a successful open and write.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(in.readAll()) < 0 || !out.commit()) {
        ui::showError(QStringLiteral("Cannot create file ") + target + QStringLiteral("\r") + out.errorString(), this);
        return;
    }
}

} // namespace reportcenter
