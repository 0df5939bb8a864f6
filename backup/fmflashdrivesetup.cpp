/*
 * Builds a portable copy of the program on a USB drive, part by part, as ticked by the user. The
 * create handler checks the program folder, makes the folders, copies program files, databases and
 * document folders, then rewrites the configuration on the drive to relative paths. Copies pass
 * through the copy method and mostly through a local helper that turns a copy error into
 * RunStopped, which ends the run. Three results are carried to the end: whether the configuration
 * was written, how many copies failed or were cancelled, and the message that stopped the run. The
 * connections are closed only for the database step and are reopened after the try block, however
 * that ended.
 */
#include "backup/fmflashdrivesetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/config/inifile.h"
#include "platform/os/paths.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"

namespace backup {

namespace {

// Folders of the portable copy, made in this order.
const char *const kBoxNames[] = {"cbFolders", "cbProgramFiles", "cbSkipCusip", "cbDatabases", "cbDocuments",
                                 "cbDataBackup", "cbQTool", "cbVykWork", "cbVykZip", "cbVykLog"};

// Single folder names, because each is made with one mkdir call directly under the root of the
// copy. The copying steps further down write into these folders without creating them.
const char *const kFolders[] = {"Data", "Shared", "Document", "DataBackup", "QueryTool", "Private",
                                "rcpriv", "vykpriv", "VYKWork", "VYKZip", "VYKLog"};

// A failed copy that ends the run (every copy but the client-data database's).
struct RunStopped
{
    // Text of the copy error that ended the run. The handler keeps it until the connections are
    // open again and the log is saved, and only then shows it.
    QString message;
};

} // namespace

// The names are looked up both in the program folder and in the root of the copy. A name with no
// file behind it is logged and skipped, so an entry may be listed even if some installations lack
// it. The cusip.csv entry is the one the Skip CUSIP box leaves out, and renaming it here would
// disconnect that box.
QStringList PortableProgramFiles()
{
    return {QStringLiteral("pelkw7"),         QStringLiteral("libvykhttpdl.so"), QStringLiteral("PELKW.INI"),
            QStringLiteral("STARTUP.INI"),    QStringLiteral("PELKW1.HLP"),      QStringLiteral("cusip.csv"),
            QStringLiteral("fundids.csv"),    QStringLiteral("zipcodeupdate.csv"), QStringLiteral("USERDCT.TXT"),
            QStringLiteral("CReport.rav"),    QStringLiteral("insurrpt.rav"),    QStringLiteral("Disclaim.txt"),
            QStringLiteral("email.ini"),      QStringLiteral("qvsplash1.jpg")};
}

// As in the restore window, the drive list, folder edit and log memo come ready from the base
// class. The check boxes are created ticked, and stored settings are applied last, so a first run
// starts with everything selected.
TfmFlashDriveSetup::TfmFlashDriveSetup(const PortableCopyContext &context, QWidget *owner) : PortableCopyWindow(context, owner)
{
    setWindowTitle(QStringLiteral("USB Flash Drive Setup"));
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Select a valid USB Flash Drive below"), this));
    left->addWidget(cbUSBDrives);
    left->addWidget(new QLabel(QStringLiteral("Select your QUORVIN program folder"), this));
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(deQuorvinFolder, 1);
    folderRow->addWidget(deQuorvinBrowse);
    left->addLayout(folderRow);
    ContentGroup = new QGroupBox(QStringLiteral("Select The Content For Your Flash Drive Setup"), this);
    auto *grid = new QGridLayout(ContentGroup);
    // Pointers to the members, so that one loop can create them. The order must match captions
    // here, kBoxNames above and the array in done, since the same index ties a box to its caption
    // and its stored key.
    QCheckBox **boxes[] = {&cbFolders, &cbProgramFiles, &cbSkipCusip, &cbDatabases, &cbDocuments,
                           &cbDataBackup, &cbQTool, &cbVykWork, &cbVykZip, &cbVykLog};
    const char *captions[] = {"Folder Structure", "Program Files", "Skip CUSIP.CSV", "Databases", "Documents Folder",
                              "Data Backup Folder", "Query Tool Folder", "VYK Work Folder", "VYK ZIP Folder", "VYK Log Folder"};
    for (int i = 0; i < 10; ++i) {
        *boxes[i] = new QCheckBox(QString::fromLatin1(captions[i]), ContentGroup);
        (*boxes[i])->setChecked(true);
        // Fills two columns of five from top to bottom: box 7 lands in row 7 % 5 = 2 and column 7
        // / 5 = 1.
        grid->addWidget(*boxes[i], i % 5, i / 5);
    }
    left->addWidget(ContentGroup);
    left->addStretch();
    const auto buttons = ui::addFootButtons(this, left, {.captions = {QStringLiteral("Create"), QStringLiteral("Cancel")}});
    btnCreate = buttons.at(0);
    btnCancel = buttons.at(1);
    layout->addLayout(left);
    PanelRight = new QWidget(this);
    auto *panelLayout = new QVBoxLayout(PanelRight);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(Memo1);
    Memo1->setMinimumWidth(360);
    // Shown when a run starts and hidden again when it ends.
    PanelRight->setVisible(false);
    layout->addWidget(PanelRight, 1);

    connect(btnCreate, &QPushButton::clicked, this, &TfmFlashDriveSetup::btnCreateClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    const bool any = fillDrives();
    btnCreate->setEnabled(any);

    m_storage = ui::attachPlacement(this, QStringLiteral("FlashDriveSetupWindow"));
    if (m_storage) {
        // The current state is passed as the default, so a box with no stored value keeps the tick
        // it was created with.
        for (int i = 0; i < 10; ++i)
            (*boxes[i])->setChecked(m_storage->readBool(QLatin1String(kBoxNames[i]) + QStringLiteral(".Checked"), (*boxes[i])->isChecked()));
        m_storage->activate();
    }
    adjustSize();
}

// Runs for Cancel as well as for a finished copy, so the ticks are remembered even when nothing
// was created.
void TfmFlashDriveSetup::done(int result)
{
    if (m_storage) {
        // Same order as kBoxNames; a box moved in one list only would be saved under another box's
        // key.
        const QCheckBox *boxes[] = {cbFolders, cbProgramFiles, cbSkipCusip, cbDatabases, cbDocuments,
                                    cbDataBackup, cbQTool, cbVykWork, cbVykZip, cbVykLog};
        for (int i = 0; i < 10; ++i)
            m_storage->writeBool(QLatin1String(kBoxNames[i]) + QStringLiteral(".Checked"), boxes[i]->isChecked());
        m_storage->savePlacement();
    }
    QDialog::done(result);
}

void TfmFlashDriveSetup::setControlsEnabled(bool enabled)
{
    // Disabling ContentGroup also disables the check boxes inside it, so they need no entries of
    // their own.
    for (QWidget *w : {static_cast<QWidget *>(btnCreate), static_cast<QWidget *>(btnCancel), static_cast<QWidget *>(ContentGroup),
                       static_cast<QWidget *>(deQuorvinFolder), static_cast<QWidget *>(deQuorvinBrowse),
                       static_cast<QWidget *>(cbUSBDrives)})
        w->setEnabled(enabled);
}

// Returns false for a cancelled copy and lets FileCopyError pass through. It writes nothing to the
// log; the callers do that, because they differ in whether an error ends the run.
bool TfmFlashDriveSetup::copy(const QString &source, const QString &destination)
{
    FileCopy.FileSource = source;
    FileCopy.FileDestination = destination;
    return FileCopy.Execute(this);
}

void TfmFlashDriveSetup::btnCreateClick()
{
    setControlsEnabled(false);
    PanelRight->setVisible(true);
    adjustSize();
    Memo1->clear();
    log(QStringLiteral("Verifying QUORVIN Program Folder"));
    const QString program = os::toLocalPath(deQuorvinFolder->text());
    const QString root = PortableRoot(selectedDrive());
    // These four outlive the try block, because the reconnecting and reporting after it depend on
    // how far the run came.
    bool configWritten = false;
    int failures = 0;
    bool closed = false;
    QString stopped;
    // This check comes before anything is closed or written, so leaving early only has to unlock
    // the controls. The log panel stays visible to show the reason.
    if (!QFileInfo::exists(os::toLocalPath(QStringLiteral("PELKW.INI"), program))) {
        log(QStringLiteral("Invalid QUORVIN Program Folder"));
        log(QStringLiteral("Flash Drive Creation Aborted"));
        setControlsEnabled(true);
        return;   // the window stays open
    }
    try {
        log(QStringLiteral(" "));
        log(QStringLiteral("Opening Configuration File"));
        log(QStringLiteral(" "));
        // Read from the installed configuration once, up front. The same paths serve as copy
        // sources and later supply the file names written into the drive's configuration.
        const QString dataDb = configured("Databases", "Data");
        const QString sharedDb = configured("Databases", "Shared");
        const QString massMailDb = configured("Databases", "MassMail");
        const QString vykDb = configured("Databases", "VykDB");

        // Without a root folder no later step has a place to write, so the box is ticked for the
        // user and the run continues by creating the folders.
        if (!cbFolders->isChecked() && !QFileInfo(root).isDir()) {
            ui::showError(QStringLiteral("No folder structure on flash drive"), this);
            cbFolders->setChecked(true);
        }
        if (cbFolders->isChecked()) {
            log(QStringLiteral("Creating destination folder structure"));
            log(QStringLiteral(" "));
            // Makes one level and merely returns false when the folder is already there, which
            // lets the same drive be refreshed.
            QDir().mkdir(root);
            for (const char *folder : kFolders)
                if (!QFileInfo(PortablePath(root, QString::fromLatin1(folder))).isDir())
                    QDir(root).mkdir(QString::fromLatin1(folder));
        }
        // Used for the copies that must not fail. A cancelled copy is counted and the run goes on,
        // while a copy error leaves the whole try block as RunStopped. The text in logged is what
        // the success line shows, as some callers report the source and others the destination.
        auto mustCopy = [this, &failures](const QString &source, const QString &destination, const QString &logged) {
            try {
                if (!copy(source, destination)) {
                    ++failures;
                    log(QDir::toNativeSeparators(destination) + QStringLiteral(" copy cancelled"));
                    return;
                }
            } catch (const FileCopyError &e) {
                throw RunStopped{e.message()};
            }
            log(logged + QStringLiteral(" copied successfully"));
        };
        if (cbProgramFiles->isChecked()) {
            log(QStringLiteral("Copying Program Files"));
            log(QStringLiteral(" "));
            for (const QString &name : PortableProgramFiles()) {
                // The comparison ignores case, so the file is left out however its name is
                // capitalised in the list.
                if (cbSkipCusip->isChecked() && name.compare(QLatin1String("cusip.csv"), Qt::CaseInsensitive) == 0)
                    continue;
                const QString target = PortablePath(root, name);
                const QString source = PortablePath(program, name);
                // A program file already on the drive is kept as it is, even if the installed one
                // is newer. Refreshing it means deleting it from the drive first. Databases and
                // documents have no such test.
                if (QFileInfo::exists(target)) {
                    log(QDir::toNativeSeparators(target) + QStringLiteral(" already exists, skipped"));
                } else if (!QFileInfo::exists(source)) {
                    // Not every installation has every file (help, samples); none is required here.
                    log(QDir::toNativeSeparators(source) + QStringLiteral(" not found, skipped"));
                } else {
                    mustCopy(source, os::joinPath(root, QFileInfo(source).fileName()), QDir::toNativeSeparators(source));
                }
            }
        }
        if (cbDatabases->isChecked()) {
            // Our own connections are closed while their files are copied, so that the copies are
            // whole databases rather than files caught between two writes.
            if (m_context.setConnected) {
                m_context.setConnected(false);
                // Set only after the call has returned, so the code after the try block reopens
                // just what was closed here.
                closed = true;
            }
            log(QStringLiteral("Copying system files"));
            log(QStringLiteral(" "));
            // This file goes to the root of the copy, beside the program files, and not into the
            // data folder with the other databases.
            const QString system = PortablePath(program, QStringLiteral("quorvin system.abs"));
            const QString systemTarget = os::joinPath(root, QFileInfo(system).fileName());
            mustCopy(system, systemTarget, QDir::toNativeSeparators(systemTarget));
            log(QStringLiteral("Copying databases"));
            log(QStringLiteral(" "));
            const QString dataFolder = PortablePath(root, QStringLiteral("data"));
            log(QDir::toNativeSeparators(QFileInfo(dataDb).absolutePath()));
            log(QDir::toNativeSeparators(dataFolder));
            const QString dataTarget = os::joinPath(dataFolder, QFileInfo(dataDb).fileName());
            // The client database is copied without the helper: an error here is logged and
            // counted, and the remaining databases are still attempted.
            try {
                if (copy(dataDb, dataTarget)) {
                    log(QDir::toNativeSeparators(dataTarget) + QStringLiteral(" copied successfully"));
                } else {
                    ++failures;
                    log(QDir::toNativeSeparators(dataTarget) + QStringLiteral(" copy cancelled"));
                }
            } catch (const FileCopyError &) {
                ++failures;
                log(QDir::toNativeSeparators(dataTarget) + QStringLiteral(" copy FAILED!"));
            }
            // An error on one of these three ends the run, so the document folders and the
            // configuration step are then not reached.
            for (const QString &db : {massMailDb, vykDb, sharedDb}) {
                const QString target = os::joinPath(dataFolder, QFileInfo(db).fileName());
                mustCopy(db, target, QDir::toNativeSeparators(target));
            }
        }
        struct FolderChoice
        {
            // Ties a check box to the section and key that hold the source folder, and to the
            // folder name on the drive.
            QCheckBox *box;
            const char *section, *key, *folder;
        };
        const FolderChoice folders[] = {{cbDocuments, "Directories", "Document", "document"},
                                        {cbDataBackup, "Directories", "DataBackup", "databackup"},
                                        {cbQTool, "Directories", "QueryTool", "querytool"},
                                        {cbVykWork, "VYK", "Work", "vykwork"},
                                        {cbVykZip, "VYK", "Zip", "vykzip"},
                                        {cbVykLog, "VYK", "Log", "vyklog"}};
        for (const FolderChoice &f : folders) {
            if (!f.box->isChecked())
                continue;
            const QString from = configured(f.section, f.key);
            const QString to = PortablePath(root, QString::fromLatin1(f.folder));
            // A ticked folder with no configured path is skipped without a log line and without
            // counting as a failure.
            if (from.isEmpty())
                continue;
            // Lists plain files only, sorted by name. Subfolders are not entered, so their
            // contents do not reach the drive.
            for (const QString &name : QDir(from).entryList(QDir::Files, QDir::Name)) {
                const QString source = QDir(from).filePath(name);
                mustCopy(source, os::joinPath(to, name), QDir::toNativeSeparators(source));
            }
        }

        log(QStringLiteral("Verifying configuration files"));
        log(QStringLiteral(" "));
        // Both files are the ones on the drive; the installed configuration is only read. This
        // step runs whichever boxes are ticked.
        config::IniFile startup(PortablePath(root, QStringLiteral("STARTUP.INI")));
        config::IniFile user(PortablePath(root, QStringLiteral("PELKW.INI")));
        // Keeps the file name and drops the folder: /srv/main/client.abs becomes
        // .\data\client.abs, which matches where the database step puts it.
        auto name = [](const QString &db) { return QStringLiteral(".\\data\\") + QFileInfo(db).fileName(); };
        // The left side packs section and key into one string split at the bar, so "VYK|Work"
        // means key Work in section VYK. The right side is relative to the copy's root, because
        // the drive may be mounted under another path on the next computer.
        const std::pair<QString, QString> keys[] = {
            {QStringLiteral("Directories|Document"), QStringLiteral(".\\document")},
            {QStringLiteral("Directories|DataBackup"), QStringLiteral(".\\databackup")},
            {QStringLiteral("Directories|QueryTool"), QStringLiteral(".\\querytool")},
            {QStringLiteral("Directories|Private"), QStringLiteral(".\\private")},
            {QStringLiteral("Directories|RCenterPrivate"), QStringLiteral(".\\rcpriv")},
            {QStringLiteral("Directories|VYKPrivate"), QStringLiteral(".\\vykpriv")},
            {QStringLiteral("VYK|Work"), QStringLiteral(".\\vykwork")},
            {QStringLiteral("VYK|Zip"), QStringLiteral(".\\vykzip")},
            {QStringLiteral("VYK|Log"), QStringLiteral(".\\vyklog")},
            {QStringLiteral("Databases|Data"), name(dataDb)},
            {QStringLiteral("Databases|MassMail"), name(massMailDb)},
            {QStringLiteral("Databases|VykDB"), name(vykDb)},
            {QStringLiteral("Databases|Shared"), name(sharedDb)},
        };
        bool written = startup.writeString(QStringLiteral("Directories"), QStringLiteral("User"), QStringLiteral(".\\"));
        // The write stands before the && on purpose: with the operands swapped, one failed write
        // would cause the remaining keys to be skipped.
        for (const auto &[where, value] : keys)
            written = user.writeString(where.section(u'|', 0, 0), where.section(u'|', 1), value) && written;
        if (written)
            configWritten = true;
        else
            log(QStringLiteral("Error updating configuration files"));
    } catch (const RunStopped &e) {
        stopped = e.message;
    }
    PanelRight->setVisible(false);
    adjustSize();
    log(QStringLiteral("Reconnecting Database"));
    // Nothing is reopened unless this run closed it, which excludes runs without the database
    // step.
    if (closed) {
        try {
            m_context.setConnected(true);
        } catch (const std::exception &e) {
            log(QStringLiteral("Error Reconnecting Databases"));
            // An earlier copy error wins over the reconnect error, since it is the one that ended
            // the run; the reconnect error is in the log either way.
            stopped = stopped.isEmpty() ? QString::fromStdString(e.what()) : stopped;
        }
    }
    setControlsEnabled(true);
    log(QString());
    // A run with a failed or cancelled copy is not reported as a success.
    const bool success = configWritten && stopped.isEmpty() && failures == 0;
    // A stopped run gets neither line. Its error text is shown in a message box further down
    // instead.
    if (success)
        log(QStringLiteral("Flash Drive Creation Completed Successfully"));
    else if (configWritten && stopped.isEmpty())
        log(QStringLiteral("Flash Drive Creation Completed With Errors"));
    saveLog(QStringLiteral("flash drive setup log.txt"));
    // After a stopped run the window stays open, so the user can change the selection and try
    // again. Runs that reached the end close it with accept, even when some copies failed.
    if (!stopped.isEmpty()) {
        ui::showError(stopped, this);
        return;
    }
    // The log panel is gone by now: the user is told how the run ended and where its log is.
    const QString text = (success ? QStringLiteral("Flash Drive Creation Completed Successfully")
                                  : configWritten ? QStringLiteral("Flash Drive Creation Completed With Errors")
                                                  : QStringLiteral("Error updating configuration files"))
                         + QStringLiteral("\r\rFor more information look at the\r\"flash drive setup log.txt\" located in your program folder");
    if (success)
        ui::showInformation(text, this);
    else
        ui::showError(text, this);
    accept();
}

} // namespace backup
