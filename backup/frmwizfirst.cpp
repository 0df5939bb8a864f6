/*
 * A three-page dialog that packs chosen files from one folder into a password-protected ZIP and
 * sends it to an FTP server. The constructor reads the configuration, builds the pages and
 * restores the remembered fields. A send then runs through cmdSendClick, BuildFileList,
 * CreateArchive and StartUpload, which pass folder, file names and archive name along in globals.
 * All of this happens on the GUI thread, with processEvents keeping the window alive, so SendBusy
 * and CancelRequested carry a Cancel click into the running work. Closing goes through done, which
 * saves the fields.
 */
#include "backup/frmwizfirst.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>

#include "platform/archive/ziparchive.h"
#include "platform/config/inifile.h"
#include "platform/config/registry.h"
#include "platform/net/ftp.h"
#include "platform/os/paths.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/core/storedpassword.h"

namespace backup {

namespace {

// Section of the user's INI file that holds the server, the upload account and the stored
// passwords.
const char *const kSettings = "Upload";
// One request kind: the whole transfer (connect, log in, change folder, store, quit).
const int kTransmitRequest = 1;

// Word wrap lets the label break long text over several lines, so that the text does not dictate
// the width of the page.
QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The order matters: the INI files come first because later steps use their values, the signals
// are connected once all widgets exist, and the stored fields are restored after that so that
// their change handlers run.
TfrmWizFirst::TfrmWizFirst(const QString &programFolder, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("ZIP Data To Quorvin FTP Server"));
    // The wizard finds its configuration itself, through STARTUP.INI beside the program.
    const config::IniFile startup(os::joinPath(programFolder, QStringLiteral("STARTUP.INI")));
    const QString userFolder = os::toLocalPath(startup.readString(QStringLiteral("Directories"), QStringLiteral("User")).trimmed(), programFolder);
    m_userIni = std::make_unique<config::IniFile>(os::joinPath(userFolder, QStringLiteral("PELKW.INI")));
    globals.ArchiveFolder = os::toLocalPath(m_userIni->readString(QStringLiteral("Directories"), QStringLiteral("DataBackup")).trimmed(), programFolder);
    // setting() reads through m_userIni, so this has to follow the creation of that object.
    m_makerHost = setting("UploadServerHost");

    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl, 1);

    // Page 1
    auto *what = new QWidget(PageControl);
    auto *whatLayout = new QVBoxLayout(what);
    whatLayout->addWidget(new QLabel(QStringLiteral("Location of files to send"), what));
    auto *dirRow = new QHBoxLayout;
    DirEdit = new QLineEdit(what);
    DirEdit->setReadOnly(true);   // chosen through the browse dialog only
    DirEdit->setToolTip(QStringLiteral("The directory path to the files you want to send"));
    dirRow->addWidget(DirEdit, 1);
    DirBrowseBtn = new QPushButton(QStringLiteral("..."), what);
    DirBrowseBtn->setToolTip(DirEdit->toolTip());
    dirRow->addWidget(DirBrowseBtn);
    whatLayout->addLayout(dirRow);
    auto *select = new QGroupBox(QStringLiteral("Select Files"), what);
    auto *selectLayout = new QVBoxLayout(select);
    selectLayout->addWidget(new QLabel(QStringLiteral("Select the files you wish to transfer"), select));
    lstFiles = new QListWidget(select);
    lstFiles->setFlow(QListView::TopToBottom);
    lstFiles->setWrapping(true);
    lstFiles->setResizeMode(QListView::Adjust);
    lstFiles->setUniformItemSizes(true);
    selectLayout->addWidget(lstFiles, 1);
    auto *selectRow = new QHBoxLayout;
    cmdSelectAll = new QPushButton(QStringLiteral("&Select All"), select);
    cmdUnselect = new QPushButton(QStringLiteral("&Unselect All"), select);
    selectRow->addWidget(cmdSelectAll);
    selectRow->addWidget(cmdUnselect);
    selectRow->addStretch();
    selectLayout->addLayout(selectRow);
    whatLayout->addWidget(select, 1);
    PageControl->addTab(what, QStringLiteral("&1 What To Send"));

    // Page 2
    auto *where = new QWidget(PageControl);
    auto *whereLayout = new QVBoxLayout(where);
    whereLayout->addWidget(wrapped(QStringLiteral("Enter the compressed file name using your lastname-firstname.zip.\n\n"
                                                  "You may extend or change the destination folder; on the Quorvin server it must begin with \"remote/\"."),
                                   where));
    auto *names = new QFormLayout;
    EditZipFilename = new QLineEdit(QStringLiteral("your-name.zip"), where);
    EditZipFilename->setToolTip(QStringLiteral("Enter the file to use for the ZIP compatible Archive file."));
    names->addRow(QStringLiteral("Compressed File Name"), EditZipFilename);
    txtFolderName = new QLineEdit(QStringLiteral("htdocs/remote/"), where);
    names->addRow(QStringLiteral("Destination FTP Folder Name"), txtFolderName);
    whereLayout->addLayout(names);
    auto *server = new QGroupBox(QStringLiteral("FTP Server Settings"), where);
    auto *serverLayout = new QFormLayout(server);
    EditFtpServer = new QLineEdit(server);
    serverLayout->addRow(QStringLiteral("Server Name or IP Address"), EditFtpServer);
    EditUserName = new QLineEdit(server);
    EditUserName->setEchoMode(QLineEdit::Password);
    serverLayout->addRow(QStringLiteral("User Name"), EditUserName);
    EditPassword = new QLineEdit(server);
    EditPassword->setEchoMode(QLineEdit::Password);
    serverLayout->addRow(QStringLiteral("Password"), EditPassword);
    EditPort = new QLineEdit(QStringLiteral("21"), server);
    // The validator limits what can be typed to port numbers from 1 to 65535; text put in by
    // setText is not checked by it.
    EditPort->setValidator(new QIntValidator(1, 65535, EditPort));
    EditPort->setMaximumWidth(80);
    serverLayout->addRow(QStringLiteral("Port"), EditPort);
    UsePassive = new QCheckBox(QStringLiteral("Use Passive FTP"), server);
    UsePassive->setChecked(true);
    serverLayout->addRow(QString(), UsePassive);
    whereLayout->addWidget(server);
    whereLayout->addStretch();
    PageControl->addTab(where, QStringLiteral("&2 Where To Send"));

    // Page 3
    auto *send = new QWidget(PageControl);
    auto *sendLayout = new QVBoxLayout(send);
    auto *status = new QGroupBox(QStringLiteral("Status"), send);
    auto *statusLayout = new QVBoxLayout(status);
    Animate = new QProgressBar(status);
    // A range of 0 to 0 turns the bar into a moving busy indicator without a percentage.
    Animate->setRange(0, 0);
    Animate->setTextVisible(false);
    Animate->setMaximumHeight(8);
    PanelStatus = new QLabel(QStringLiteral("Click Send to begin transmitting your files"), status);
    PanelStatus->setFrameShape(QFrame::StyledPanel);
    PanelStatus->setAlignment(Qt::AlignCenter);
    LabelBytesSent = new QLabel(status);
    ProgressBar1 = new QProgressBar(status);
    ProgressBar2 = new QProgressBar(status);
    statusLayout->addWidget(Animate);
    statusLayout->addWidget(PanelStatus);
    statusLayout->addWidget(LabelBytesSent);
    statusLayout->addWidget(ProgressBar1);
    statusLayout->addWidget(ProgressBar2);
    // These four stay hidden until cmdSendClick starts a send, so the page first shows just the
    // invitation to click Send.
    for (QWidget *w : {static_cast<QWidget *>(Animate), static_cast<QWidget *>(LabelBytesSent), static_cast<QWidget *>(ProgressBar1),
                       static_cast<QWidget *>(ProgressBar2)})
        w->setVisible(false);
    sendLayout->addWidget(status);
    Memo1 = new QPlainTextEdit(send);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    sendLayout->addWidget(Memo1, 1);
    PageControl->addTab(send, QStringLiteral("&3 Send"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdSend = new QPushButton(QStringLiteral("&Next"), this);
    cmdSend->setDefault(true);
    // Both buttons are sized for the caption "Done!" plus a margin, because cmdCancel gets that
    // caption and an icon after a successful upload.
    const int width = cmdSend->fontMetrics().horizontalAdvance(QStringLiteral("Done!")) + 60;
    cmdCancel->setMinimumWidth(width);
    cmdSend->setMinimumWidth(width);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdSend);
    layout->addLayout(buttons);

    connect(DirBrowseBtn, &QPushButton::clicked, this, [this] {
        QString start = DirEdit->text();
        // A network path starts the dialog at the top of the first drive instead.
        if (start.startsWith(QLatin1String("\\\\")) || start.startsWith(QLatin1String("//"))) {
            start = os::toLocalPath(QStringLiteral("C:\\"));
            DirEdit->setText(start);
        }
        // An empty result means the browse dialog was cancelled; the file list, with its check
        // marks, then stays as it was.
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Location of files to send"), start);
        if (!folder.isEmpty()) {
            DirEdit->setText(QDir::toNativeSeparators(folder) + QDir::separator());
            UpdateListBox(folder);
        }
    });
    connect(cmdSelectAll, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < lstFiles->count(); ++i)
            lstFiles->item(i)->setCheckState(Qt::Checked);
    });
    connect(cmdUnselect, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < lstFiles->count(); ++i)
            lstFiles->item(i)->setCheckState(Qt::Unchecked);
    });
    connect(EditFtpServer, &QLineEdit::textChanged, this, &TfrmWizFirst::EditFtpServerChange);
    // Connected after the pages are added, since adding the first tab already emits
    // currentChanged, and pageShown needs cmdSend, which did not exist at that point.
    connect(PageControl, &QTabWidget::currentChanged, this, &TfrmWizFirst::pageShown);
    connect(cmdSend, &QPushButton::clicked, this, &TfrmWizFirst::cmdSendClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmWizFirst::cmdCancelClick);

    // Kept in the registry whether or not the program runs from a USB drive.
    m_registry = std::make_unique<config::Registry>(config::Registry::defaultStoreFile());
    m_storage = new ui::FormStorage(this, QStringLiteral("Zip2FtpWindow"));
    m_storage->useRegistry(m_registry.get());
    m_storage->activate();
    // The present text is passed as the fallback, so on a first run the defaults set above, such
    // as port 21, remain. The keys must match those written in done().
    txtFolderName->setText(m_storage->readString(QStringLiteral("txtFolderName.Text"), txtFolderName->text()));
    EditPort->setText(m_storage->readString(QStringLiteral("EditPort.Text"), EditPort->text()));
    EditUserName->setText(m_storage->readString(QStringLiteral("EditUserName.Text"), EditUserName->text()));
    EditZipFilename->setText(m_storage->readString(QStringLiteral("EditZipFilename.Text"), EditZipFilename->text()));
    EditFtpServer->setText(m_storage->readString(QStringLiteral("EditFtpServer.Text"), EditFtpServer->text()));
    // Called directly because textChanged is not emitted when the restored server equals the
    // present text, for example when both are empty. Coming after the folder name is restored, it
    // also lets the fixed folder win over a stored one when the configured server is in use.
    EditFtpServerChange();

    PageControl->setCurrentIndex(0);
    // Any trailing separator is removed before one is added, so the path ends in one separator
    // whether or not programFolder came with one.
    DirEdit->setText(QDir::toNativeSeparators(os::withoutTrailingSeparator(programFolder)) + QDir::separator());
    UpdateListBox(programFolder);
    resize(600, 460);
}

// Defined here, where the INI and registry headers are included, because the unique_ptr members
// need complete types to delete their objects.
TfrmWizFirst::~TfrmWizFirst() = default;

// Surrounding blanks are dropped, so an entry made of spaces counts as not set for callers that
// test isEmpty().
QString TfrmWizFirst::setting(const char *key) const
{
    return m_userIni->readString(QString::fromLatin1(kSettings), QString::fromLatin1(key)).trimmed();
}

// Returns the stored password for key, or asks for it and stores the answer for the next time. A
// cancelled or empty prompt gives an empty string and writes nothing; CreateArchive treats that as
// a reason to stop.
QString TfrmWizFirst::storedPassword(const char *key, const QString &prompt)
{
    bool unreadable = false;
    QString value = ReadStoredPassword(*m_userIni, QString::fromLatin1(kSettings), QString::fromLatin1(key), &unreadable);
    if (!value.isEmpty())
        return value;
    // Not set up yet, or protected for another account: asked once and kept protected.
    if (!ui::inputQuery(windowTitle(), prompt, value, this, true) || value.isEmpty())
        return {};
    WriteStoredPassword(*m_userIni, QString::fromLatin1(kSettings), QString::fromLatin1(key), value);
    return value;
}

// Refills the list with the plain files directly inside folder, sorted without regard to case and
// all unchecked. Subfolders are not entered, and hidden files are left out because QDir::Hidden is
// not requested. Items carry bare names, so the folder has to be joined on again before a file is
// opened.
void TfrmWizFirst::UpdateListBox(const QString &folder)
{
    ui::WaitCursor hourglass;
    lstFiles->clear();
    const QDir dir(os::toLocalPath(folder));
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        auto *item = new QListWidgetItem(name, lstFiles);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// Locks the account and folder fields while the server is the one configured as UploadServerHost.
// The enabled state of EditUserName is more than display: StartUpload reads it to decide whether
// the account comes from these fields or from the configuration.
void TfrmWizFirst::EditFtpServerChange()
{
    // The comparison ignores case and surrounding blanks. The first test keeps an unconfigured
    // host from matching an empty server field, which would lock the fields with no account behind
    // them.
    const bool maker = !m_makerHost.isEmpty() && EditFtpServer->text().trimmed().compare(m_makerHost, Qt::CaseInsensitive) == 0;
    EditUserName->setEnabled(!maker);
    EditPassword->setEnabled(!maker);
    txtFolderName->setEnabled(!maker);
    if (maker)
        txtFolderName->setText(QStringLiteral("remote/"));
}

// Runs on every page change, by tab or by button. Page index 2 is the sending page, matching the
// test in cmdSendClick, so the caption says what the next click will do.
void TfrmWizFirst::pageShown(int index)
{
    cmdSend->setText(index == 2 ? QStringLiteral("&Send") : QStringLiteral("&Next"));
    if (index == 1) {
        // The configured host is offered just when the field is empty, so a server typed or
        // restored earlier is kept. Setting the text triggers EditFtpServerChange, which locks the
        // account fields.
        if (EditFtpServer->text().isEmpty())
            EditFtpServer->setText(m_makerHost);
        EditZipFilename->setFocus();
    }
}

// Takes a snapshot of the folder and the checked names, so that CreateArchive works from fixed
// values even if the list is changed while events are processed. The list is cleared first,
// otherwise a second send would repeat the names of the first.
void TfrmWizFirst::BuildFileList()
{
    globals.SendFolder = os::toLocalPath(DirEdit->text());
    globals.SendFiles.clear();
    for (int i = 0; i < lstFiles->count(); ++i)
        if (lstFiles->item(i)->checkState() == Qt::Checked)
            globals.SendFiles << lstFiles->item(i)->text();
}

// Adds one line of the FTP dialogue to the log, replacing it by an empty line if it contains any
// of the hidden texts. The "PASS" entry is what keeps the password out of Memo1. The match is
// case-sensitive and applies anywhere in the line, not just at its start.
void TfrmWizFirst::display(const QString &message)
{
    // The log-in lines and the routine replies (passive mode, logged in, password wanted, folder
    // changed) show as empty lines.
    static const char *const hidden[] = {"PASS", "USER", "227", "230", "331", "250"};
    for (const char *h : hidden)
        if (message.contains(QLatin1String(h))) {
            Memo1->appendPlainText(QString());
            return;
        }
    Memo1->appendPlainText(message);
}

// Serves as both Next and Send: on the first two pages it moves one page on, on the third it runs
// the whole transfer and returns when that has ended.
void TfrmWizFirst::cmdSendClick()
{
    if (PageControl->currentIndex() < 2) {
        PageControl->setCurrentIndex(PageControl->currentIndex() + 1);
        return;
    }
    const QString archiveName = EditZipFilename->text().trimmed();
    // The name is used both for the local file inside ArchiveFolder and as the remote name, so a
    // folder part is refused here before anything is written.
    if (!archive::isBareName(archiveName)) {
        ui::showError(QStringLiteral("The compressed file name must be a file name without a folder."), this);
        PageControl->setCurrentIndex(1);
        EditZipFilename->setFocus();
        return;
    }
    std::optional<ui::WaitCursor> hourglass(std::in_place);
    // A flag left over from an earlier cancelled send would stop the new upload at its first
    // progress report.
    CancelRequested = false;
    SendBusy = true;
    PanelStatus->clear();
    for (QWidget *w : {static_cast<QWidget *>(Animate), static_cast<QWidget *>(LabelBytesSent), static_cast<QWidget *>(ProgressBar1),
                       static_cast<QWidget *>(ProgressBar2)})
        w->setVisible(true);
    BuildFileList();
    globals.ArchiveName = archiveName;
    globals.HostFolder = txtFolderName->text().trimmed();
    // The work below calls processEvents, so without this a second click would enter this method
    // again while the first send is still running.
    cmdSend->setEnabled(false);
    Memo1->clear();
    Memo1->appendPlainText(QStringLiteral("Creating Encrypted Archive File:") + globals.ArchiveName);
    Memo1->appendPlainText(QString());
    const bool built = CreateArchive();
    ProgressBar2->setVisible(false);
    // A Cancel during packing takes effect here: CreateArchive finishes the file first, and then
    // the upload is skipped.
    if (built && !CancelRequested)
        StartUpload();
}

// Packs globals.SendFiles into an AES-256 encrypted ZIP in ArchiveFolder. It returns false, after
// showing the failure, when there is no password or the archive code throws an ArchiveError; the
// caller then skips the upload.
bool TfrmWizFirst::CreateArchive()
{
    if (globals.ArchiveFolder.isEmpty()) {
        // No backup folder set up: the user's own data folder rather than the top of a drive.
        globals.ArchiveFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Pelkw7");
    }
    // Asked for before the folder is created or the archive opened, so a refused prompt leaves
    // nothing on disk.
    const QString password = storedPassword("UploadArchivePassword", QStringLiteral("Password of the uploaded archive:"));
    if (password.isEmpty()) {
        Memo1->appendPlainText(QStringLiteral("No archive password is set up; nothing was sent."));
        PanelStatus->setText(QStringLiteral("Data Transmission Failed"));
        Animate->setVisible(false);
        return false;
    }
    QDir().mkpath(globals.ArchiveFolder);
    const QString path = os::joinPath(globals.ArchiveFolder, globals.ArchiveName);
    try {
        archive::ZipWriter zipper(path);
        zipper.setPassword(password.toUtf8(), archive::Encryption::Aes256);
        for (const QString &name : std::as_const(globals.SendFiles)) {
            LabelBytesSent->setText(QDir::toNativeSeparators(os::joinPath(globals.SendFolder, name)));
            QCoreApplication::processEvents();
            // The bare name is passed as the entry name beside the full path, so the archive does
            // not reveal or recreate the sender's folder structure.
            zipper.addFile(name, os::joinPath(globals.SendFolder, name));
        }
        LabelBytesSent->setText(QStringLiteral("%1 Files").arg(globals.SendFiles.size()));
        // Installed after the files are added, so it reports on the work of close(). The value is
        // a fraction: 0.425 shows as 42 on bars that start with Qt's default range of 0 to 100. It
        // returns true even after a Cancel, which cmdSendClick checks later.
        zipper.setProgress([this](double done) {
            ProgressBar1->setValue(int(done * 100));
            ProgressBar2->setValue(int(done * 100));
            QCoreApplication::processEvents();
            return true;
        });
        zipper.close();
    } catch (const archive::ArchiveError &e) {
        Memo1->appendPlainText(e.message());
        PanelStatus->setText(QStringLiteral("Data Transmission Failed"));
        Animate->setVisible(false);
        return false;
    }
    return true;
}

// Fills in the FTP job, runs it to its end and reports the outcome in Memo1 and PanelStatus. It
// relies on CreateArchive having written the archive, and on globals.ArchiveFolder, which that
// method may have replaced by a fallback.
void TfrmWizFirst::StartUpload()
{
    const QString local = os::joinPath(globals.ArchiveFolder, globals.ArchiveName);
    const qint64 size = QFileInfo(local).size();
    net::FtpUpload job;
    job.host = EditFtpServer->text().trimmed().toStdString();
    // toUInt gives 0 for text that is not a number, so an empty port field leads to port 0, not to
    // 21.
    job.port = quint16(EditPort->text().trimmed().toUInt());
    // An enabled user field means a server of the user's own, with the account typed on page 2.
    // Otherwise the configured account is used, and whatever is missing from it is asked for and
    // stored.
    if (EditUserName->isEnabled()) {
        job.user = EditUserName->text().toStdString();
        job.password = EditPassword->text().toStdString();
    } else {
        QString user = setting("UploadServerUser");
        if (user.isEmpty() && ui::inputQuery(windowTitle(), QStringLiteral("User name of the upload account:"), user, this)
            && !user.isEmpty())
            m_userIni->writeString(QString::fromLatin1(kSettings), QStringLiteral("UploadServerUser"), user);
        job.user = user.toStdString();
        job.password = storedPassword("UploadServerPassword", QStringLiteral("Password of the upload account:")).toStdString();
    }
    job.folder = globals.HostFolder.toStdString();
    job.remoteName = globals.ArchiveName.toStdString();
    // encodeName converts to the encoding the file system uses, whereas toStdString, used for the
    // other fields, gives UTF-8.
    job.localFile = QFile::encodeName(local).toStdString();
    job.passive = UsePassive->isChecked();

    // Thousandths give a finer movement than percent and match the calculation in the progress
    // callback.
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setValue(0);
    QElapsedTimer labelTimer;
    labelTimer.start();
    net::FtpUploader client;
    bool connected = false;
    // The rfind call with position 0 is a starts-with test. The first line marked "< " counts as
    // proof that the connection stands, and the flag makes sure this is logged once. The locals
    // captured by reference stay valid because upload() returns before this method does.
    client.setDisplay([this, &connected](const std::string &line) {
        if (!connected && line.rfind("< ", 0) == 0) {
            connected = true;
            Memo1->appendPlainText(QStringLiteral("Session Connected, error = 0"));
        }
        display(QString::fromStdString(line));
        QCoreApplication::processEvents();
    });
    // Returning false asks the uploader to stop; this is where a Cancel click reaches a running
    // upload.
    client.setProgress([this, size, &labelTimer](std::int64_t sent) {
        if (CancelRequested) {
            SendBusy = false;
            return false;
        }
        // With a size of 2,000,000 and 500,000 bytes sent this gives 250 of 1000. The cap holds if
        // more is reported than the file size, and an empty file shows 0 instead of dividing by
        // zero.
        ProgressBar1->setValue(size > 0 ? int(std::min<qint64>(1000, sent * 1000 / size)) : 0);
        // The text is renewed at most about once a second, while the bar moves with each report.
        if (labelTimer.elapsed() >= 1000) {
            labelTimer.restart();
            LabelBytesSent->setText(QDir::toNativeSeparators(os::joinPath(globals.SendFolder, globals.ArchiveName)) + QLatin1Char(':')
                                    + QString::number(sent));
        }
        // Lets the window repaint and delivers a Cancel click, which the next call of this
        // callback then sees.
        QCoreApplication::processEvents();
        return true;
    });
    const net::FtpResult result = client.upload(job);
    // Without any reply line the display callback never logged the connection, so the line is
    // written here with the client's error number instead of 0.
    if (!connected)
        Memo1->appendPlainText(QStringLiteral("Session Connected, error = %1").arg(result.clientError));
    Memo1->appendPlainText(QStringLiteral("Session Closed, error = %1").arg(result.clientError));
    Memo1->appendPlainText(QStringLiteral("Request %1 Done.").arg(kTransmitRequest));
    Memo1->appendPlainText(QStringLiteral("StatusCode = %1").arg(result.statusCode));
    Memo1->appendPlainText(QStringLiteral("LastResponse was : '") + QString::fromStdString(result.lastResponse) + QLatin1Char('\''));
    if (result.clientError == 0)
        Memo1->appendPlainText(QStringLiteral("No error"));
    else
        Memo1->appendPlainText(QString::fromStdString(result.message));
    Animate->setVisible(false);
    // Success needs both the client's own verdict and a last reply containing 226, the FTP code
    // for a completed transfer. Just then is the local archive deleted; after a failure it stays
    // in ArchiveFolder.
    if (result.ok && QString::fromStdString(result.lastResponse).contains(QLatin1String("226"))) {
        QFile::remove(local);
        cmdCancel->setText(QStringLiteral("Done!"));
        cmdCancel->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
        cmdSend->setEnabled(true);
        LabelBytesSent->setVisible(false);
        ProgressBar1->setValue(ProgressBar1->maximum());
        PanelStatus->setText(QStringLiteral("Data Transmission Successful"));
        // Must be cleared so that the button now labelled "Done!" closes the dialog instead of
        // being taken as a request to stop.
        SendBusy = false;
    } else {
        PanelStatus->setText(QStringLiteral("Data Transmission Failed"));
    }
}

// While a send is marked as busy, this raises CancelRequested and leaves the window open; the
// running code looks at the flag at its next check. Otherwise it closes the dialog.
void TfrmWizFirst::cmdCancelClick()
{
    if (SendBusy) {
        CancelRequested = true;
        SendBusy = false;
        return;
    }
    globals.SendFiles.clear();
    // The base class is named on purpose: the overridden reject() calls this method, so an
    // unqualified call would recurse without end. QDialog::reject goes on to the virtual done(),
    // which saves the fields.
    QDialog::reject();
}

void TfrmWizFirst::reject()
{
    // Escape and the window's close button act as Cancel does: during a send they only stop it.
    cmdCancelClick();
}

// Saves the fields for the next opening, also when the dialog is cancelled, since rejecting passes
// through here too. EditPassword is not among them, so a typed password has to be entered again.
// The values are read from the widgets before the base class closes the dialog.
void TfrmWizFirst::done(int result)
{
    m_storage->writeString(QStringLiteral("txtFolderName.Text"), txtFolderName->text());
    m_storage->writeString(QStringLiteral("EditPort.Text"), EditPort->text());
    m_storage->writeString(QStringLiteral("EditUserName.Text"), EditUserName->text());
    m_storage->writeString(QStringLiteral("EditZipFilename.Text"), EditZipFilename->text());
    m_storage->writeString(QStringLiteral("EditFtpServer.Text"), EditFtpServer->text());
    m_storage->savePlacement();
    QDialog::done(result);
}

} // namespace backup
