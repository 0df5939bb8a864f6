/*
 * Edits the import service settings on two tabs and writes them back to the user's configuration
 * file. The constructor builds the fields and then calls FormShow, which reads the settings into
 * them. SaveBtnClick takes the opposite way, from the fields into a fresh settings object and on
 * to the file. The two methods mirror each other, so a setting added to one has to be added to the
 * other.
 */
#include "funddata/fmsetup.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "funddata/accesspassword.h"
#include "funddata/vyksettings.h"
#include "platform/config/inifile.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "shell/core/storedpassword.h"

namespace funddata {

namespace {

// A masked field shows placeholder characters, but its text() still returns what was typed.
QLineEdit *lineEdit(QWidget *parent, const QString &hint = {}, bool masked = false)
{
    auto *edit = new QLineEdit(parent);
    edit->setToolTip(hint);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

TfmSetup::TfmSetup(config::IniFile &userIni, QWidget *parent) : QDialog(parent), m_ini(userIni)
{
    setWindowTitle(QStringLiteral("Vyk Tide Post Setup"));
    PageControl1 = new QTabWidget(this);

    // The pages are created without a parent; addTab hands them to the tab widget, which then owns
    // them.
    auto *locations = new QWidget;
    ArchiveFolder = lineEdit(locations);
    ImportFolder = lineEdit(locations);
    DatabaseFolder = lineEdit(locations);
    LogFilesFolder = lineEdit(locations);
    auto *locationsForm = new QFormLayout(locations);
    locationsForm->addRow(QStringLiteral("&Archive Folder"), ArchiveFolder);
    locationsForm->addRow(QStringLiteral("&Import Folder"), ImportFolder);
    locationsForm->addRow(QStringLiteral("&Database Folder"), DatabaseFolder);
    locationsForm->addRow(QStringLiteral("&Log Files Folder"), LogFilesFolder);
    PageControl1->addTab(locations, QStringLiteral("File &Locations"));

    auto *account = new QWidget;
    HostName = lineEdit(account, QStringLiteral("Host where the file is located"));
    UserName = lineEdit(account, QStringLiteral("User name used to log on the host"));
    Password = lineEdit(account, QStringLiteral("Password used to validate user access"), true);
    Port = lineEdit(account);
    BinaryMode = new QCheckBox(QStringLiteral("Binary Mode"), account);
    BinaryMode->setToolTip(QStringLiteral("Select to use binary mode file transfer"));
    PassiveMode = new QCheckBox(QStringLiteral("&Passive Mode"), account);
    TidePostFolder = lineEdit(account, QStringLiteral("Enter the host directory where the file is located"));
    ZipPassword = lineEdit(account, {}, true);
    ClientID = lineEdit(account);
    auto *accountForm = new QFormLayout(account);
    accountForm->addRow(QStringLiteral("Host Name"), HostName);
    accountForm->addRow(QStringLiteral("User Name"), UserName);
    accountForm->addRow(QStringLiteral("Password"), Password);
    accountForm->addRow(QStringLiteral("Port"), Port);
    // The check boxes carry their own captions, so each takes a whole row without a separate
    // label.
    accountForm->addRow(BinaryMode);
    accountForm->addRow(PassiveMode);
    accountForm->addRow(QStringLiteral("Tide Post Folder"), TidePostFolder);
    accountForm->addRow(QStringLiteral("ZIP Password"), ZipPassword);
    accountForm->addRow(QStringLiteral("Client ID"), ClientID);
    PageControl1->addTab(account, QStringLiteral("&Account Setup"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    std::tie(SaveBtn, CancelBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("&Save"));
    connect(SaveBtn, &QPushButton::clicked, this, &TfmSetup::SaveBtnClick);

    // Comes last because FormShow writes to every field, and the header gives those pointers no
    // initial value.
    FormShow();
}

void TfmSetup::FormShow()
{
    VykSettings s = readVykSettings(m_ini);
    // A stored password that cannot be read is asked for again, before the dialog itself is on
    // screen. The answer goes into the masked field and reaches the file only when the user saves.
    if (s.ftpPasswordUnreadable)
        s.ftpPassword = AskAgainForStoredPassword(QStringLiteral("Password"), this);
    if (s.zipPasswordUnreadable)
        s.zipPassword = AskAgainForStoredPassword(QStringLiteral("ZIP Password"), this);
    // Several settings have other names than their fields: the archive folder is zip, the import
    // folder is work, the client ID is tidepost, and the Tide Post folder is hostDir. SaveBtnClick
    // must use the same pairs, or a save would swap values.
    ArchiveFolder->setText(s.zip);
    ImportFolder->setText(s.work);
    DatabaseFolder->setText(s.vykDB);
    LogFilesFolder->setText(s.log);
    HostName->setText(s.hostName);
    UserName->setText(s.userName);
    Password->setText(s.ftpPassword);
    Port->setText(s.port);
    BinaryMode->setChecked(s.binary);
    PassiveMode->setChecked(s.passiveMode);
    TidePostFolder->setText(s.hostDir);
    ZipPassword->setText(s.zipPassword);
    ClientID->setText(s.tidepost);
}

void TfmSetup::SaveBtnClick()
{
    // Starts from a new object and not from the settings read earlier, so a member of VykSettings
    // that is not assigned below is written with whatever its default is.
    VykSettings s;
    s.zip = ArchiveFolder->text();
    s.work = ImportFolder->text();
    s.vykDB = DatabaseFolder->text();
    s.log = LogFilesFolder->text();
    s.hostName = HostName->text();
    s.userName = UserName->text();
    s.ftpPassword = Password->text();
    // The port is passed on as typed; it is not turned into a number here in either direction.
    s.port = Port->text();
    s.binary = BinaryMode->isChecked();
    s.passiveMode = PassiveMode->isChecked();
    s.hostDir = TidePostFolder->text();
    s.zipPassword = ZipPassword->text();
    s.tidepost = ClientID->text();
    if (!writeVykSettings(m_ini, s)) {
        // Closing as if saved would leave the user believing settings that are not on disk.
        ui::showError(QStringLiteral("Unable to save the settings in %1").arg(m_ini.fileName()), this);
        return;
    }
    // Reached only after a successful write, so an accepted dialog means the settings were stored.
    accept();
}

} // namespace funddata
