#pragma once

// The ZIP backup: the data folders and configuration files written into one standard zip archive
// per day (a second run on the same day adds to that day's archive). Masks are Windows masks
// ("folder/*.*", "BROKERS.*"), optionally followed by " /S" to take the subfolders as well.

#include <functional>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace backup {

enum class ZipDeflation { Normal = 0, Fast = 1, SuperFast = 2, Maximum = 3 };

struct ZipBackupOptions
{
    QString archive;          // the archive's path
    QStringList masks;        // in the order they are added
    ZipDeflation deflation = ZipDeflation::Normal;
    bool recurse = false;     // every mask takes its subfolders
    bool stripDrive = false;  // entry names start below the mount point that holds the file
    bool stripPath = false;   // entry names are bare file names
    bool removeDots = false;  // "." and ".." parts of a mask are resolved (always done: see .cpp)
    bool replace = false;     // an entry already in the archive is replaced
    bool freshen = false;     // an entry already in the archive is replaced by a newer file
    QByteArray password;      // empty: no password; otherwise AES-256
    QString comment;
    qint64 spanThreshold = 0; // > 0: the archive is written in parts of at most this many bytes
    QString logFile;          // empty: no log
};

struct ZipBackupProgress
{
    std::function<void(int percent)> overall;
    std::function<void(const QString &file, int percent)> item;
};

// What a run did, for the caller's message and the tests.
struct ZipBackupResult
{
    int added = 0;
    int skipped = 0;          // already in the archive and neither replaced nor freshened
    int unreadable = 0;
    QStringList parts;        // the archive's files, the first part first
};

// Writes the archive; throws archive::ArchiveError when the archive cannot be written.
ZipBackupResult RunZipBackup(const ZipBackupOptions &options, const ZipBackupProgress &progress = {});

// The name of spanned part `number` (2, 3, ...) of `archive`: its file name up to ".ZIP", then
// the number and ".ZIP", in the archive's folder.
QString SpanPartName(const QString &archive, int number);

// The masks of the ZIP tool's seven standard items for the given ticks (client data, activity
// calendar, imaging, mass mailing, documents, shared, user configuration files).
struct ZipBackupFolders
{
    QString data, contact, imaging, massMail, document, shared;
    QString programFolder;
    QString userFolder;       // STARTUP.INI's [Directories] User
};
QStringList ZipBackupStandardMasks(const ZipBackupFolders &folders, const QList<bool> &ticks);

} // namespace backup
