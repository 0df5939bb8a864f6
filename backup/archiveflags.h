#pragma once

// The archive flag of files, kept by the backup engine itself. Windows marks a file "changed since
// its last backup" whenever it is written, and a full or incremental backup clears the mark;
// Linux has no such mark. Here the mark is cleared by recording what the file looked like when it
// was backed up (last write, change time, size, device and inode); a file counts as changed (flag set) while
// it does not look like its record any more. Writing a file, replacing it or restoring it (a new
// inode) sets the flag again, as on Windows.
//
// The records live in one state file: by default the user's own, so the flags behave as the
// Windows flags do; a backup set can keep a file of its own so that its incremental backups are
// not disturbed by other sets.

#include <unordered_map>

#include <QString>

#include "backup/filelayer.h"

namespace backup {

class ArchiveFlags
{
public:
    explicit ArchiveFlags(FileLayer &files = realFileLayer());
    void setFileLayer(FileLayer *files) { m_files = files; }

    // The per-user state file used when a run names none.
    static QString defaultStateFile();

    // Reads the state file; a missing or unreadable file leaves every flag set (a full backup
    // follows, never a gap).
    void load(const QString &stateFile);
    // Writes the state file in one step (a new file renamed over the old one); false on failure.
    bool save();

    bool isSet(const QString &path, const FileStat &now) const;
    // Clears the flag of a file that looked like `asBackedUp` when its data was taken.
    void clear(const QString &path, const FileStat &asBackedUp);
    void set(const QString &path);

    bool changed() const { return m_changed; }

private:
    struct Record
    {
        qint64 mtimeNs = 0;
        qint64 ctimeNs = 0;
        qint64 size = 0;
        quint64 device = 0;
        quint64 inode = 0;
    };
    FileLayer *m_files;
    QString m_stateFile;
    std::unordered_map<QString, Record> m_records;
    bool m_changed = false;
};

} // namespace backup
