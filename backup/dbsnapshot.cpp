/*
 * Copies a live database to a file of its own and lets later reads of the original land on that
 * copy. The path takeSnapshot returns can be given to redirect, which records it in m_copies. From
 * then on open, stat and list consult that table through copyOf, and whatever has no entry goes
 * straight to the real file layer.
 */
#include "backup/dbsnapshot.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include "platform/db/database.h"

namespace backup {

QString takeSnapshot(const OpenDatabase &database, const QString &folder)
{
    // The random id keeps two snapshots in one folder apart. Nothing here deletes the copy, so
    // that falls to the caller.
    const QString copy = QDir(folder).filePath(QStringLiteral("snapshot-%1-%2")
                                                   .arg(QUuid::createUuid().toString(QUuid::Id128),
                                                        QFileInfo(database.fileName).fileName()));
    db::Database::snapshotFile(database.fileName, database.key, copy);
    return copy;
}

void SnapshotFileLayer::redirect(const QString &original, const QString &copy)
{
    // Keys are canonical paths, so another spelling or a symbolic link to the same file finds the
    // copy too.
    const QString canonical = realFileLayer().canonicalPath(original);
    m_copies.insert(canonical.isEmpty() ? original : canonical, copy);
}

QString SnapshotFileLayer::copyOf(const QString &path)
{
    if (m_copies.isEmpty())
        return {};
    return m_copies.value(realFileLayer().canonicalPath(path));
}

std::unique_ptr<FileHandle> SnapshotFileLayer::open(const QString &path, Mode mode, int *error)
{
    if (mode == Mode::Read) {
        const QString copy = copyOf(path);
        if (!copy.isEmpty())
            return realFileLayer().open(copy, mode, error);
    }
    return realFileLayer().open(path, mode, error);
}

FileStat SnapshotFileLayer::stat(const QString &path)
{
    FileStat result = realFileLayer().stat(path);
    const QString copy = copyOf(path);
    // Only the size is swapped, so that it agrees with the bytes open will deliver.
    if (result.exists && !copy.isEmpty())
        result.size = realFileLayer().stat(copy).size;
    return result;
}

bool SnapshotFileLayer::list(const QString &folder, std::vector<DirEntry> *entries, int *error)
{
    if (!realFileLayer().list(folder, entries, error))
        return false;
    if (!m_copies.isEmpty())
        for (DirEntry &entry : *entries) {
            const QString copy = copyOf(QDir(folder).filePath(entry.name));
            if (!copy.isEmpty() && entry.stat.exists)
                entry.stat.size = realFileLayer().stat(copy).size;
        }
    return true;
}

} // namespace backup
