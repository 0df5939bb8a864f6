/*
 * Fills a small form from two stores on opening and writes it back on Ok: the e-mail settings go
 * to the ini file at the given path, the password to the user configuration. Ok saves the settings
 * first and the password second, and closes the dialog only when neither step fails. The password
 * is written only after the user has typed in its field, which m_passwordEdited records.
 */
#include "reportcenter/frmemailsettings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/os/privatefiles.h"
#include "platform/ui/messages.h"
#include "reportcenter/reportmail.h"

namespace reportcenter {

TfrmEmailSettings::TfrmEmailSettings(const QString &iniPath, config::IniFile *userIni, QWidget *parent)
    : QDialog(parent), m_iniPath(iniPath), m_userIni(userIni)
{
    setWindowTitle(QStringLiteral("Email Settings"));
    txtEmailAddress = new QLineEdit;
    txtSMTP = new QLineEdit;
    txtPort = new QSpinBox;
    // Set before the stored port is filled in: a spin box ends at 99 by default and would cut 587
    // down to 99.
    txtPort->setRange(1, 65535);
    txtPort->setToolTip(QStringLiteral("25 or 587: protected by STARTTLS when the server offers it; 465: protected from the start"));
    txtUserName = new QLineEdit;
    txtPassword = new QLineEdit;
    txtPassword->setEchoMode(QLineEdit::Password);
    chkTaxIdsUnprotected = new QCheckBox(QStringLiteral("Send reports with tax ids over an unprotected connection"));
    for (QLineEdit *e : {txtEmailAddress, txtSMTP, txtUserName, txtPassword})
        e->setMinimumWidth(260);

    auto *group = new QGroupBox(QStringLiteral("Settings"));
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("Email Address"), txtEmailAddress);
    form->addRow(QStringLiteral("Outgoing Mail Server (SMTP)"), txtSMTP);
    form->addRow(QStringLiteral("Port"), txtPort);
    form->addRow(QStringLiteral("User Name"), txtUserName);
    form->addRow(QStringLiteral("Password"), txtPassword);
    form->addRow(chkTaxIdsUnprotected);

    cmdOK = new QPushButton(QStringLiteral("&Ok"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmEmailSettings::cmdOKClick);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(cmdOK, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const EmailSettings s = ReadEmailSettings(iniPath);
    txtEmailAddress->setText(s.Address);
    txtSMTP->setText(s.HostName);
    txtPort->setValue(s.Port);
    txtUserName->setText(s.UserName);
    chkTaxIdsUnprotected->setChecked(s.SendTaxIdsUnprotected);
    txtPassword->setText(ReadEmailPassword(userIni));
    // Without a user configuration there is nowhere to keep a password. The disabled field cannot
    // be typed in, so m_passwordEdited stays false and Ok does not call WriteEmailPassword with a
    // null file.
    txtPassword->setEnabled(userIni != nullptr);
    // textEdited reports typing but not setText, so filling the field above does not count as an
    // edit.
    connect(txtPassword, &QLineEdit::textEdited, this, [this] { m_passwordEdited = true; });
}

void TfrmEmailSettings::cmdOKClick()
{
    EmailSettings s;
    s.Address = txtEmailAddress->text().trimmed();
    s.HostName = txtSMTP->text().trimmed();
    s.Port = txtPort->value();
    s.UserName = txtUserName->text().trimmed();
    s.SendTaxIdsUnprotected = chkTaxIdsUnprotected->isChecked();
    // A failure here keeps the dialog open with the password untouched. If the password fails
    // afterwards, these settings are already stored and the next Ok writes them again.
    if (!WriteEmailSettings(m_iniPath, s)) {
        ui::showError(QStringLiteral("The e-mail settings cannot be written to %1.").arg(os::nameForMessage(m_iniPath)), this);
        return;
    }
    // A password kept for another account reads as empty here; it is replaced only when typed.
    if (m_passwordEdited && !WriteEmailPassword(m_userIni, txtPassword->text())) {
        ui::showError(QStringLiteral("The password cannot be kept in the user configuration file."), this);
        return;
    }
    accept();
}

} // namespace reportcenter
