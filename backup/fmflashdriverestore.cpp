/*
 * Copies the databases on a chosen USB drive over the configured ones, after asking for the
 * program's own connections to be closed. A click on Restore locks the controls, disconnects, asks
 * for confirmation, checks the program folder, copies one database after another, then reconnects
 * and unlocks. Reconnecting is reached whether the user agrees or not, so a new branch in the
 * handler has to keep that order. Progress goes through log, and the count of failed copies
 * decides the closing message.
 */
#include "backup/fmflashdriverestore.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/os/paths.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"

namespace backup {

// Widgets such as cbUSBDrives, deQuorvinFolder and Memo1 are only placed in layouts here, so they
// must exist by the time the base constructor returns.
TfmFlashDriveRestore::TfmFlashDriveRestore(const PortableCopyContext &context, QWidget *owner) : PortableCopyWindow(context, owner)
{
    setWindowTitle(QStringLiteral("Restore Databases From Flash Drive"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select a valid USB Flash Drive below"), this));
    layout->addWidget(cbUSBDrives);
    layout->addWidget(new QLabel(QStringLiteral("Select your QUORVIN program folder"), this));
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(deQuorvinFolder, 1);
    folderRow->addWidget(deQuorvinBrowse);
    layout->addLayout(folderRow);
    auto *warning = new QFrame(this);
    warning->setFrameShape(QFrame::StyledPanel);
    auto *warningLayout = new QVBoxLayout(warning);
    auto *stop = new QLabel(QStringLiteral("STOP and read the message below"), warning);
    QFont bold = stop->font();
    bold.setBold(true);
    stop->setFont(bold);
    stop->setStyleSheet(QStringLiteral("color: maroon;"));
    warningLayout->addWidget(stop);
    auto *text = new QLabel(QStringLiteral("By clicking the button below labeled \"Restore\"  you will be copying the databases that are on the flash "
                                           "drive you have selected to the data folder, on your computer or server, and overwriting the "
                                           "databases on your current copy of QUORVIN. A backup copy of the QUORVIN databases will not be created."),
                            warning);
    text->setWordWrap(true);
    warningLayout->addWidget(text);
    layout->addWidget(warning);
    const auto buttons = ui::addFootButtons(this, layout, {.captions = {QStringLiteral("Restore"), QStringLiteral("Cancel")}});
    btnRestore = buttons.at(0);
    btnCancel = buttons.at(1);
    PanelBottom = new QWidget(this);
    auto *panelLayout = new QVBoxLayout(PanelBottom);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(Memo1);
    // The log memo lives in this panel and stays out of sight until a restore is confirmed.
    PanelBottom->setVisible(false);
    layout->addWidget(PanelBottom, 1);
    connect(btnRestore, &QPushButton::clicked, this, &TfmFlashDriveRestore::btnRestoreClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Without a positive answer from fillDrives there is nothing to restore from, and only Cancel
    // can be used.
    btnRestore->setEnabled(fillDrives());
    m_storage = ui::attachPlacement(this, QStringLiteral("FlashDriveRestoreWindow"));
    if (m_storage)
        m_storage->activate();
    setMinimumWidth(480);
    adjustSize();
}

// Both accept and reject end in done, so the placement is saved after a finished restore as well
// as after Cancel.
void TfmFlashDriveRestore::done(int result)
{
    if (m_storage)
        m_storage->savePlacement();
    QDialog::done(result);
}

void TfmFlashDriveRestore::setControlsEnabled(bool enabled)
{
    // The casts give the braced list a single element type; the loop could not deduce one from
    // different widget classes.
    for (QWidget *w : {static_cast<QWidget *>(btnRestore), static_cast<QWidget *>(btnCancel), static_cast<QWidget *>(deQuorvinFolder),
                       static_cast<QWidget *>(deQuorvinBrowse), static_cast<QWidget *>(cbUSBDrives)})
        w->setEnabled(enabled);
}

void TfmFlashDriveRestore::btnRestoreClick()
{
    setControlsEnabled(false);
    if (m_context.setConnected) {
        try {
            m_context.setConnected(false);
        } catch (const std::exception &) {
            // Closing cannot really fail; a connection that stays open is opened again below.
        }
    }
    // The question comes after disconnecting, so a refusal still has to pass through the reconnect
    // below. No is the preselected answer because the databases are overwritten without a backup.
    const bool confirmed = ui::askYesNo(QStringLiteral("This process cannot be undone.\r\rAre you sure?"), this, QString(), ui::MsgButton::No);
    int failures = 0;
    // Set once the program folder is accepted. It stays false for a refusal or a wrong folder, and
    // then no outcome is reported and the window is not closed.
    bool valid = false;
    if (confirmed) {
        PanelBottom->setVisible(true);
        adjustSize();
        Memo1->clear();
        log(QStringLiteral("Verifying QUORVIN Program Folder"));
        const QString program = os::toLocalPath(deQuorvinFolder->text());
        // The presence of PELKW.INI is the whole test for a program folder.
        if (!QFileInfo::exists(os::toLocalPath(QStringLiteral("PELKW.INI"), program))) {
            log(QStringLiteral("Invalid QUORVIN Program Folder"));
            log(QStringLiteral("Flash Drive Database Restore Aborted"));
        } else {
            valid = true;
            log(QStringLiteral(" "));
            log(QStringLiteral("Verifying configuration and database locations"));
            log(QStringLiteral(" "));
            const QString dataFolder = PortablePath(PortableRoot(selectedDrive()), QStringLiteral("data"));
            struct Target
            {
                const char *key;
                bool required;   // a missing source is an error (else it is passed over)
            };
            for (const Target t : {Target{"Data", true}, Target{"Shared", true}, Target{"MassMail", false}, Target{"VykDB", false}}) {
                // The destination comes from the configuration; a database with no configured path
                // is passed over, even a required one.
                const QString target = configured("Databases", t.key);
                if (target.isEmpty())
                    continue;
                // The drive is searched for the file name of the installed database, not for a
                // fixed name: a target of /srv/main/client.abs is looked up as client.abs in the
                // data folder of the portable copy.
                const QString source = PortablePath(dataFolder, QFileInfo(target).fileName());
                const QString shown = QDir::toNativeSeparators(source) + QStringLiteral(" to ") + QDir::toNativeSeparators(target);
                const bool present = QFileInfo::exists(source);
                // Only an optional database may be absent silently. A required one goes on to
                // Execute although its source was not found, so that the copy error is logged and
                // counted.
                if (!present && !t.required)
                    continue;
                if (present)
                    log(QStringLiteral("Copying ") + shown);
                try {
                    FileCopy.FileSource = source;
                    FileCopy.FileDestination = target;
                    // A false result means the user cancelled this one copy. It counts as a
                    // failure, and the loop goes on to the next database.
                    if (!FileCopy.Execute(this)) {
                        ++failures;
                        log(QStringLiteral("Copy cancelled: ") + QDir::toNativeSeparators(target) + QStringLiteral(" was left as it was"));
                    }
                } catch (const FileCopyError &) {
                    // Caught inside the loop, so one failed database does not keep the others from
                    // being copied.
                    ++failures;
                    log(QStringLiteral("Error Copying ") + shown);
                }
            }
        }
    }
    if (confirmed)
        log(QStringLiteral("Reconnecting Databases"));
    if (m_context.setConnected) {
        try {
            m_context.setConnected(true);
        } catch (const std::exception &) {
            if (confirmed)
                log(QStringLiteral("Error Reconnecting Databases"));
            else
                ui::showError(QStringLiteral("Error Reconnecting Databases"), this);
        }
    }
    setControlsEnabled(true);
    // After a refusal the window stays open with its controls unlocked, ready for another choice.
    if (!confirmed)
        return;
    log(QString());
    if (valid) {
        // A run with a failed copy is not reported as a success.
        const QString outcome = failures == 0 ? QStringLiteral("QUORVIN Database Restoration Completed Successfully")
                                              : QStringLiteral("QUORVIN Database Restoration Completed With Errors");
        log(outcome);
        // Saved once the outcome has been logged; the lines after it only tell the user where to
        // find the file.
        saveLog(QStringLiteral("flash drive restore log.txt"));
        log(QString());
        log(QStringLiteral("For more information look at the "));
        log(QStringLiteral("\"flash drive restore log.txt\" located in your program folder"));
        const QString text = outcome + QStringLiteral("\r\rFor more information look at the\r\"flash drive restore log.txt\" located in your program folder");
        if (failures == 0)
            ui::showInformation(text, this);
        else
            ui::showError(text, this);
        accept();
    }
}

} // namespace backup
