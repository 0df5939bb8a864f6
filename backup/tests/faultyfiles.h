#pragma once

// A file layer over the real one that fails where a test says: an open refused a number of
// times, a read that fails at an offset, a disk that fills up after so many bytes of a file.
// Rules pick files by the end of their path.

#include <functional>
#include <map>
#include <vector>

#include "backup/filelayer.h"

namespace backuptest {

class FaultyFiles final : public backup::FileLayer
{
public:
    // Opening a file whose path ends in `suffix` fails with `error`, `times` times (-1: always).
    void failOpen(const QString &suffix, int times, int error = EACCES);
    // Reading a file whose path ends in `suffix` fails once the read reaches `offset`; `times`
    // failures (-1: always), after which reads succeed again.
    void failReadAt(const QString &suffix, qint64 offset, int times = -1, int error = EIO);
    // A file whose path ends in `suffix` takes at most `capacity` bytes: the write that crosses
    // the limit is cut short there, later ones fail with ENOSPC.
    void limitFile(const QString &suffix, qint64 capacity);
    // Called before every open of a file for reading (tests make parts appear or vanish there).
    std::function<void(const QString &path)> beforeOpen;
    // Called before every write, with the file's path and the bytes written to it so far.
    std::function<void(const QString &path, qint64 written)> beforeWrite;

    int openCount(const QString &suffix) const;

    std::unique_ptr<backup::FileHandle> open(const QString &path, Mode mode, int *error) override;
    std::unique_ptr<backup::FileHandle> createTemp(const QString &folder, const QString &stem, QString *path,
                                                   int *error) override;
    backup::FileStat stat(const QString &path) override { return real().stat(path); }
    bool list(const QString &folder, std::vector<backup::DirEntry> *entries, int *error) override
    {
        return real().list(folder, entries, error);
    }
    bool makePath(const QString &folder, int *error) override { return real().makePath(folder, error); }
    bool remove(const QString &path, int *error) override { return real().remove(path, error); }
    bool rename(const QString &from, const QString &to, int *error) override;
    bool setModifiedTime(const QString &path, qint64 mtimeNs, int *error) override
    {
        return real().setModifiedTime(path, mtimeNs, error);
    }
    bool setMode(const QString &path, quint32 mode, int *error) override { return real().setMode(path, mode, error); }
    bool syncFolder(const QString &folder, int *error) override { return real().syncFolder(folder, error); }
    QString canonicalPath(const QString &path) override { return real().canonicalPath(path); }

    // Renames that were refused (a test makes a rename fail with failRename).
    void failRename(const QString &toSuffix, int error = EIO);

    struct ReadFault
    {
        QString suffix;
        qint64 offset;
        int times;
        int error;
    };
    struct OpenFault
    {
        QString suffix;
        int times;
        int error;
    };

private:
    static backup::FileLayer &real() { return backup::realFileLayer(); }
    std::unique_ptr<backup::FileHandle> wrap(const QString &path, std::unique_ptr<backup::FileHandle> file);

    std::vector<OpenFault> m_openFaults;
    std::vector<ReadFault> m_readFaults;
    std::vector<std::pair<QString, qint64>> m_limits;
    std::vector<std::pair<QString, int>> m_renameFaults;
    std::map<QString, int> m_opens;
};

} // namespace backuptest
