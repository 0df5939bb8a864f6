#pragma once

// The backup wizard's file sets (*.SET): the Backup sheet's lists and options in an INI-style
// file. The password is kept protected for the user (the program's secret store) behind a mark;
// a value without the mark is a password written in clear and is still read.

#include <QString>
#include <QStringList>

namespace backup {

struct FileSet
{
    QStringList include;
    QStringList exclude;
    QString location = QStringLiteral("A:\\");
    QString baseName = QStringLiteral("Backup");
    int mode = 0;
    int compression = 1;
    bool backupOpenFiles = true;
    bool skipLocks = false;
    // A set that does not say so neither backs up hidden files nor empties the target folder.
    bool backupHiddenFiles = false;
    bool eraseTarget = false;
    bool encryption = false;
    bool verify = false;
    bool createLog = false;
    QString password;
    QString comment = QStringLiteral("Backup");
};

// Reads `path` into `set`, appending its include and exclude entries to those already there. On
// failure returns false with the message to show in `error` and leaves `set` as it was.
bool LoadFileSet(const QString &path, FileSet &set, QString *error);
// Rewrites the five sections of the set in `path` (other sections stay). False when the file
// cannot be written or the password cannot be protected (nothing is written in clear).
bool SaveFileSet(const QString &path, const FileSet &set);

} // namespace backup
