#include "shell/keychange.h"

#include <memory>
#include <vector>

#include <QFile>
#include <QFileInfo>

#include "platform/db/errors.h"
#include "platform/db/transaction.h"

namespace {

QString withSuffix(const QString &file, const char *suffix)
{
    return file + QLatin1String(suffix);
}

void removeFile(const QString &file)
{
    QFile::remove(file);
    QFile::remove(file + QStringLiteral("-journal"));
}

bool opensUnder(const QString &file, const QString &key, int pageSize)
{
    if (!QFileInfo(file).isFile())
        return false;
    try {
        db::Database probe;
        probe.open(file, key, key.isEmpty() ? 0 : pageSize, db::Database::Access::ReadOnly);
        probe.tableNames();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// The write lock on one old file for the length of the change: other users keep reading, but no
// one writes into a file whose copy would then miss the change.
struct HeldFile
{
    std::unique_ptr<db::Database> connection;
    std::unique_ptr<db::Transaction> lock;

    HeldFile() = default;
    HeldFile(HeldFile &&) = default;
    HeldFile &operator=(HeldFile &&) = default;
    ~HeldFile() { release(); }

    void release()
    {
        lock.reset(); // rolls back: nothing was written through it
        connection.reset();
    }
};

// What tells two names of one file apart from two files.
QString sameFileKey(const QString &file)
{
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString messageOf(const std::exception &e)
{
    if (const auto *dbError = dynamic_cast<const db::Error *>(&e))
        return dbError->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

KeyChangeResult ChangeDatabasesKey(const QList<KeyChangeFile> &files, const QString &oldKey, const QString &newKey,
                                   const KeyChangeCallbacks &callbacks)
{
    KeyChangeResult result;
    const int count = int(files.size());
    auto fileOf = [&](int i) { return files[i].fileName; };
    auto removeCopies = [&] {
        for (int i = 0; i < count; ++i) {
            removeFile(withSuffix(fileOf(i), KeyChangeCopySuffix));
            QFile::remove(withSuffix(fileOf(i), KeyChangeNewSuffix));
        }
    };

    // What an earlier change left behind is settled under the key in force before anything new
    // is written beside the files.
    for (const KeyChangeFile &f : files)
        FinishInterruptedKeyChange(f.fileName, oldKey, f.pageSize);

    // Two databases of a configuration may name one file. It is changed once, under the first
    // name, and the others share its outcome: a second copy would wait on the write lock the
    // first one holds, and a second move would put the old file back over the new one.
    QList<int> firstOf(count);
    for (int i = 0; i < count; ++i) {
        firstOf[i] = i;
        for (int j = 0; j < i; ++j)
            if (sameFileKey(fileOf(j)) == sameFileKey(fileOf(i))) {
                firstOf[i] = j;
                break;
            }
    }
    auto changedHere = [&](int i) { return firstOf[i] == i; };

    // 1. The copies.
    std::vector<HeldFile> held(count);
    for (int i = 0; i < count; ++i) {
        if (!changedHere(i))
            continue;
        if (callbacks.beginFile)
            callbacks.beginFile(i);
        const KeyChangeFile &f = files[i];
        try {
            held[i].connection = std::make_unique<db::Database>();
            held[i].connection->open(f.fileName, oldKey, oldKey.isEmpty() ? 0 : f.pageSize);
            held[i].lock = std::make_unique<db::Transaction>(*held[i].connection);
            const QString copy = withSuffix(f.fileName, KeyChangeCopySuffix);
            db::Database::exportFileWithKey(f.fileName, oldKey, newKey, copy, f.pageSize, callbacks.progress);
            if (callbacks.progress && !callbacks.progress(100)) {
                removeFile(copy);
                throw db::CancelledError(QStringLiteral("The key change was cancelled; the file is unchanged."));
            }
            db::Database::replaceFile(copy, withSuffix(f.fileName, KeyChangeNewSuffix));
        } catch (const std::exception &e) {
            result.cancelled = dynamic_cast<const db::CancelledError *>(&e) != nullptr;
            result.errors << messageOf(e);
            for (int j = 0; j < count; ++j)
                if (firstOf[j] >= i)
                    result.failedFiles << j;
            held.clear();
            removeCopies();
            return result;
        }
    }

    // 2. The point of no return.
    try {
        if (callbacks.storeKey)
            callbacks.storeKey(newKey);
    } catch (const std::exception &e) {
        result.errors << messageOf(e);
        held.clear();
        removeCopies();
        return result;
    }

    // 3. The copies take the old files' places.
    QList<int> movedAside;
    for (int i = 0; i < count; ++i) {
        if (!changedHere(i))
            continue;
        const QString file = fileOf(i);
        const QString older = withSuffix(file, KeyChangeOldSuffix);
        try {
            QFile::remove(older);
            db::Database::replaceFile(file, older);
            movedAside << i;
            db::Database::replaceFile(withSuffix(file, KeyChangeNewSuffix), file);
        } catch (const std::exception &e) {
            result.errors << messageOf(e);
            bool keyRestored = true;
            try {
                if (callbacks.storeKey)
                    callbacks.storeKey(oldKey);
            } catch (const std::exception &e2) {
                // The new key stays stored: the copies left beside the files are put in place by
                // FinishInterruptedKeyChange, the only way left to agree with the stored key.
                keyRestored = false;
                result.newKeyStored = true;
                result.errors << messageOf(e2);
            }
            if (keyRestored) {
                for (int j : movedAside) {
                    try {
                        db::Database::replaceFile(withSuffix(fileOf(j), KeyChangeOldSuffix), fileOf(j));
                    } catch (const std::exception &e3) {
                        result.errors << messageOf(e3);
                    }
                }
                removeCopies();
            }
            return result;
        }
    }

    held.clear();
    for (int i = 0; i < count; ++i)
        removeFile(withSuffix(fileOf(i), KeyChangeOldSuffix));
    result.changed = true;
    result.newKeyStored = true;
    return result;
}

void FinishInterruptedKeyChange(const QString &fileName, const QString &key, int pageSize)
{
    if (fileName.trimmed().isEmpty())
        return;
    const QString copy = withSuffix(fileName, KeyChangeCopySuffix);
    const QString newer = withSuffix(fileName, KeyChangeNewSuffix);
    const QString older = withSuffix(fileName, KeyChangeOldSuffix);
    try {
        // A copy still being written never counts: its change had not reached its point of no
        // return.
        removeFile(copy);
        if (QFileInfo(newer).isFile()) {
            if (opensUnder(newer, key, pageSize))
                db::Database::replaceFile(newer, fileName);
            else
                QFile::remove(newer);
        }
        if (QFileInfo(older).isFile()) {
            if (opensUnder(fileName, key, pageSize))
                removeFile(older);
            else if (opensUnder(older, key, pageSize))
                db::Database::replaceFile(older, fileName);
        }
    } catch (const std::exception &) {
        // Left as it is; opening the file reports what is wrong with it.
    }
}
