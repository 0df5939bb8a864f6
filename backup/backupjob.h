#pragma once

// One job of the backup wizard as the status window runs it: the wizard's choices, read off its
// pages when the user starts the job. Kept apart from the wizard so that a job can be run (and
// tested) without the wizard's window.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace backup {

enum class RunKind { Backup = 0, Restore = 1, Verify = 2 };

// A database file that another connection may be writing while it is backed up: it is copied
// from a consistent snapshot instead of being read as it stands.
struct OpenDatabase
{
    QString fileName;
    QString key;      // empty: not encrypted
};

struct BackupJob
{
    RunKind kind = RunKind::Backup;

    // Backup sheet
    QString location;                 // destination folder
    QString baseName = QStringLiteral("My Backup");
    bool hiddenSysFiles = false;
    int mode = 0;                     // 0 Full, 1 Incremental, 2 Differential, 3 files dated before
    bool openFiles = true;
    QString segmentSizeText = QStringLiteral("0");  // KBytes; not a number counts as 0
    QString comment = QStringLiteral("Backup");
    int compression = 1;              // 0 None, 1 Quick, 2 Max
    bool useEncryption = false;
    QString backupPassword;
    bool eraseTarget = false;
    QStringList includes;             // the standard items' entries, then the include list
    QStringList excludes;
    bool backupCreateLog = true;
    QDateTime specialDate;
    bool verifyDuringBackup = true;
    bool keepArchiveFlags = false;
    bool backupSkipLocks = false;
    QList<OpenDatabase> openDatabases;

    // Restore and verify sheets: the set (its first part) and its password
    QString setPath;
    QString setPassword;
    QStringList restoreSelection;     // full paths as stored in the archive, sorted
    bool restoreCreateLog = false;
    bool restoreToOriginal = false;
    bool restoreAttributes = true;
    int restoreMode = 0;              // 0 All, 1 Newer Only, 2 Newer and New
    QString restoreTo;
    bool restoreSkipLocks = false;
    bool verifyCreateLog = false;

    // Where logs go: the program folder, or `dataFolder` when the program folder cannot be written.
    QString programFolder;
    QString dataFolder;
    // Where the engine keeps archive flags; empty: the user's own state file.
    QString archiveFlagFile;
};

// The folder a job's log is written to (see BackupJob).
QString logFolder(const BackupJob &job);
// "<folder>/<Backup|Restore|Verify> mm-dd-yyyy hh-mm-ss.LOG"
QString logFileNameFor(const BackupJob &job, const QDateTime &now);

// The segment size edit as bytes: the number of KBytes times 1,024; 0 when not a number.
qint64 segmentBytes(const QString &text);

} // namespace backup
