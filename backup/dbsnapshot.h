#pragma once

// Backing up a database file that another connection may be writing: a consistent copy is made
// first (one read transaction of the database engine), and the backup reads the copy in place of
// the file, while the archive keeps the file's own name, times and attributes.

#include <QHash>

#include "backup/backupjob.h"
#include "backup/filelayer.h"

namespace backup {

// The consistent copy of `database` in a new file of `folder`; its path. Throws db::Error.
QString takeSnapshot(const OpenDatabase &database, const QString &folder);

// The real file system, except that reading a redirected file reads its copy, and its size is
// the copy's.
class SnapshotFileLayer : public FileLayer
{
public:
    void redirect(const QString &original, const QString &copy);

    std::unique_ptr<FileHandle> open(const QString &path, Mode mode, int *error) override;
    std::unique_ptr<FileHandle> createTemp(const QString &folder, const QString &stem, QString *path, int *error) override
    {
        return realFileLayer().createTemp(folder, stem, path, error);
    }
    FileStat stat(const QString &path) override;
    bool list(const QString &folder, std::vector<DirEntry> *entries, int *error) override;
    bool makePath(const QString &folder, int *error) override { return realFileLayer().makePath(folder, error); }
    bool remove(const QString &path, int *error) override { return realFileLayer().remove(path, error); }
    bool rename(const QString &from, const QString &to, int *error) override { return realFileLayer().rename(from, to, error); }
    bool setModifiedTime(const QString &path, qint64 mtimeNs, int *error) override
    {
        return realFileLayer().setModifiedTime(path, mtimeNs, error);
    }
    bool setMode(const QString &path, quint32 mode, int *error) override { return realFileLayer().setMode(path, mode, error); }
    bool syncFolder(const QString &folder, int *error) override { return realFileLayer().syncFolder(folder, error); }
    QString canonicalPath(const QString &path) override { return realFileLayer().canonicalPath(path); }

private:
    QString copyOf(const QString &path);
    QHash<QString, QString> m_copies;   // canonical path of the original -> its copy
};

} // namespace backup
