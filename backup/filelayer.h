#pragma once

// The file operations of the backup engine, behind one interface so that tests can make a disk
// fill up in the middle of a unit, a read fail, a file stay locked or a part go missing.
//
// Paths are local paths. Every call reports failure through its result and the system's error
// number (errno); none throws.

#include <memory>
#include <stdexcept>
#include <vector>

#include <QString>

namespace backup {

// The platform's input/output error: a file operation that the caller cannot go on without.
class EInOutError : public std::runtime_error
{
public:
    EInOutError(const QString &message, int errorCode);
    int errorCode() const { return m_errorCode; }

private:
    int m_errorCode;
};

struct FileStat
{
    bool exists = false;
    bool isDir = false;
    bool isSymlink = false;  // the name itself is a symbolic link (the rest describes its target)
    qint64 size = 0;
    qint64 mtimeNs = 0;      // last write, nanoseconds since 1970 (UTC)
    qint64 ctimeNs = 0;      // last change of data or inode; no program can set it back
    quint64 device = 0;
    quint64 inode = 0;
    quint32 mode = 0;        // permission bits
};

struct DirEntry
{
    QString name;
    FileStat stat;
};

class FileHandle
{
public:
    virtual ~FileHandle() = default;
    // Up to `count` bytes; the number read (0 at the end of the file) or -1 with errno set.
    virtual qint64 read(void *data, qint64 count) = 0;
    // The number of bytes written (fewer when the disk is full) or -1 with errno set.
    virtual qint64 write(const void *data, qint64 count) = 0;
    virtual bool seek(qint64 position) = 0;
    // Pushes written data to the disk itself.
    virtual bool sync() = 0;
    // Starts writing a range already written to the disk, without waiting for it, so that the
    // flush at the end has little left to do. Only a hint.
    virtual void startWriteBack(qint64 offset, qint64 length)
    {
        (void)offset;
        (void)length;
    }
    virtual bool close() = 0;
};

class FileLayer
{
public:
    virtual ~FileLayer() = default;

    enum class Mode {
        Read,     // existing file, read only; others may read and write it meanwhile
        Create,   // created empty or emptied, write only
        Append,   // created when missing, written at its end
        CreateNew,// created, never an existing file or link; write only, private to this user
        Update,   // existing file, write only, kept as it is (positioned writes over its bytes)
    };
    virtual std::unique_ptr<FileHandle> open(const QString &path, Mode mode, int *error) = 0;
    // A new file of a unique name in `folder` (named after `stem`), private to this user;
    // `path` receives its name.
    virtual std::unique_ptr<FileHandle> createTemp(const QString &folder, const QString &stem, QString *path,
                                                   int *error) = 0;

    virtual FileStat stat(const QString &path) = 0;
    // The entries of a folder except "." and "..", in no particular order.
    virtual bool list(const QString &folder, std::vector<DirEntry> *entries, int *error) = 0;
    // Creates the folder and its missing parents.
    virtual bool makePath(const QString &folder, int *error) = 0;
    virtual bool remove(const QString &path, int *error) = 0;
    // Replaces `to` in one step.
    virtual bool rename(const QString &from, const QString &to, int *error) = 0;
    virtual bool setModifiedTime(const QString &path, qint64 mtimeNs, int *error) = 0;
    virtual bool setMode(const QString &path, quint32 mode, int *error) = 0;
    // Pushes the folder's entries (names made, renamed or removed) to the disk.
    virtual bool syncFolder(const QString &folder, int *error) = 0;
    // The path with every symbolic link and "." or ".." resolved; empty when it does not exist.
    virtual QString canonicalPath(const QString &path) = 0;
};

// The real file system.
FileLayer &realFileLayer();

// The system's text for an error number.
QString errorText(int error);

// Reads until `count` bytes arrived or the file ended; -1 on error.
qint64 readFully(FileHandle &file, void *data, qint64 count);
// The same, but an error keeps the bytes that arrived before it: their count is returned and
// `*failed` set.
qint64 readFully(FileHandle &file, void *data, qint64 count, bool *failed);
// Writes until everything is out, the disk is full (a short count) or an error occurs (-1).
qint64 writeFully(FileHandle &file, const void *data, qint64 count);

} // namespace backup
