/*
 * Fills a form with the mail account's settings and writes them back when OK is pressed. The
 * constructor builds the widgets and calls load() last, because load() sets text on edits that
 * must already exist. OKBtnClick() is the only writer, and it closes the dialog only after every
 * write has succeeded. The user ID and password pass through the stored-password functions in both
 * directions, the other values through plain reads and writes. The settings file may be null: the
 * fields then stay empty and OK ends as a rejection.
 */
#include "shell/fmemailsetup.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/config/inifile.h"
#include "platform/os/paths.h"
#include "platform/ui/footbuttons.h"
#include "shell/settingsfile.h"
#include "shell/core/storedpassword.h"

TfmEmailSetup::TfmEmailSetup(QWidget *parent, config::IniFile *userIni)
    : QDialog(parent), m_ini(userIni)
{
    setWindowTitle(QStringLiteral("E-Mail Settings"));

    EditHostName = new QLineEdit(this);
    EditUserID = new QLineEdit(this);
    EditHostPassword = new QLineEdit(this);
    MaskWithStars(EditHostPassword);
    EditName = new QLineEdit(this);
    EditEmailAddress = new QLineEdit(this);
    EditReplyTo = new QLineEdit(this);
    EditPort = new QLineEdit(this);
    EditSignatureFile = new QLineEdit(this);
    SignatureFileBtn = new QToolButton(this);
    SignatureFileBtn->setText(QStringLiteral("..."));
    connect(SignatureFileBtn, &QToolButton::clicked, this, &TfmEmailSetup::SignatureFileBtnClick);

    auto *signature = new QHBoxLayout;
    signature->addWidget(EditSignatureFile);
    signature->addWidget(SignatureFileBtn);

    auto *form = new QFormLayout;
    auto addRow = [&](const QString &caption, QWidget *field, QLayout *layout = nullptr) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(field);
        if (layout)
            form->addRow(label, layout);
        else
            form->addRow(label, field);
    };
    addRow(QStringLiteral("SMTP Host Name"), EditHostName);
    addRow(QStringLiteral("Host User ID"), EditUserID);
    addRow(QStringLiteral("Host Password"), EditHostPassword);
    addRow(QStringLiteral("Name to use"), EditName);
    addRow(QStringLiteral("E-Mail Address"), EditEmailAddress);
    addRow(QStringLiteral("&Reply To  Address"), EditReplyTo);
    addRow(QStringLiteral("SMTP Port"), EditPort);
    addRow(QStringLiteral("S&ignature File"), EditSignatureFile, signature);
    AllowPlainLogin = new QCheckBox(QStringLiteral("Allow login without encryption"), this);
    AllowPlainLogin->setToolTip(QStringLiteral("Send the user ID and password even to a server that offers no protected "
                                               "connection"));
    form->addRow(QString(), AllowPlainLogin);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    connect(OKBtn, &QPushButton::clicked, this, &TfmEmailSetup::OKBtnClick);

    load();
}

void TfmEmailSetup::load()
{
    if (!m_ini)
        return;
    const QString s = QString::fromLatin1(Section);
    EditHostName->setText(m_ini->readString(s, QStringLiteral("HostName")));
    // A value that is present but can't be read is told apart from an empty one by the flag, and
    // only then is the user asked to type it again. As load() runs in the constructor, that
    // question can appear before the dialog itself does. The answer goes into the field only; OK
    // stores it.
    const auto readOrAsk = [&](const QString &key, const QString &prompt) {
        bool unreadable = false;
        const QString stored = ReadStoredPassword(*m_ini, s, key, &unreadable);
        return unreadable ? AskAgainForStoredPassword(prompt, this) : stored;
    };
    EditUserID->setText(readOrAsk(QStringLiteral("UserID"), QStringLiteral("Host User ID")));
    EditHostPassword->setText(readOrAsk(QStringLiteral("HostAuth"), QStringLiteral("Host Password")));
    EditName->setText(m_ini->readString(s, QStringLiteral("NameToUse")));
    EditEmailAddress->setText(m_ini->readString(s, QStringLiteral("Email")));
    EditReplyTo->setText(m_ini->readString(s, QStringLiteral("ReplyTo")));
    // A missing port shows as 25, and OK then stores that 25 like a typed value.
    EditPort->setText(m_ini->readString(s, QStringLiteral("SMTPPort"), QStringLiteral("25")));
    EditSignatureFile->setText(m_ini->readString(s, QStringLiteral("SignatureFile")));
    AllowPlainLogin->setChecked(m_ini->readBool(s, QStringLiteral("AllowPlainLogin"), false));
}

void TfmEmailSetup::OKBtnClick()
{
    if (!m_ini) {
        reject();
        return;
    }
    const QString s = QString::fromLatin1(Section);
    // Each write stands to the left of "&& ok", so it runs even after an earlier one failed. If
    // HostName fails, the other eight are still attempted and ok stays false to the end.
    bool ok = m_ini->writeString(s, QStringLiteral("HostName"), EditHostName->text());
    ok = WriteStoredPassword(*m_ini, s, QStringLiteral("UserID"), EditUserID->text()) && ok;
    ok = WriteStoredPassword(*m_ini, s, QStringLiteral("HostAuth"), EditHostPassword->text()) && ok;
    ok = m_ini->writeString(s, QStringLiteral("NameToUse"), EditName->text()) && ok;
    ok = m_ini->writeString(s, QStringLiteral("Email"), EditEmailAddress->text()) && ok;
    ok = m_ini->writeString(s, QStringLiteral("ReplyTo"), EditReplyTo->text()) && ok;
    ok = m_ini->writeString(s, QStringLiteral("SMTPPort"), EditPort->text()) && ok;
    ok = m_ini->writeString(s, QStringLiteral("SignatureFile"), EditSignatureFile->text()) && ok;
    ok = m_ini->writeBool(s, QStringLiteral("AllowPlainLogin"), AllowPlainLogin->isChecked()) && ok;
    // The dialog stays open with the typed values, so OK can be pressed again; that repeats all
    // nine writes.
    if (!ok) {
        ReportSettingsNotSaved(*m_ini, this);
        return;
    }
    accept();
}

void TfmEmailSetup::SignatureFileBtnClick()
{
    // Without a settings file this stays empty, and Qt then starts the file dialog in the current
    // working directory.
    QString start;
    if (m_ini)
        start = os::toLocalPath(m_ini->readString(QStringLiteral("Directories"), QStringLiteral("Document")));
    const QString file = QFileDialog::getOpenFileName(this, QString(), start,
                                                      QStringLiteral("Rich Text Files (*.RTF *.rtf);;"
                                                                     "Text Files (*.TXT *.txt)"));
    // A cancelled file dialog returns an empty string, which must not wipe the path already in the
    // field.
    if (!file.isEmpty())
        EditSignatureFile->setText(file);
}
