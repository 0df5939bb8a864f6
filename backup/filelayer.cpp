/*
 * Implements the engine's file operations on Linux system calls. PosixFileLayer opens or creates
 * files and hands each descriptor to a PosixFile, which owns it until it is closed; readFully and
 * writeFully loop over such a handle to move whole ranges. Failures travel as a false, null or
 * empty result, with errno copied out through setError where the call takes an error pointer. The
 * layer has no state, so one shared object from realFileLayer serves all callers.
 */
#include "backup/filelayer.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>

namespace backup {

EInOutError::EInOutError(const QString &message, int errorCode)
    : std::runtime_error(message.toStdString()), m_errorCode(errorCode)
{
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

qint64 readFully(FileHandle &file, void *data, qint64 count)
{
    bool failed = false;
    const qint64 done = readFully(file, data, count, &failed);
    // The count of bytes read before the error is lost here; a caller that needs it uses the
    // overload with `failed`.
    return failed ? -1 : done;
}

qint64 readFully(FileHandle &file, void *data, qint64 count, bool *failed)
{
    qint64 done = 0;
    auto *p = static_cast<char *>(data);
    *failed = false;
    while (done < count) {
        // One read may bring less than was asked: for 100 bytes, a first read of 60 is followed by
        // a request for 40 at offset 60.
        const qint64 n = file.read(p + done, count - done);
        if (n < 0) {
            *failed = true;
            break;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

qint64 writeFully(FileHandle &file, const void *data, qint64 count)
{
    qint64 done = 0;
    const auto *p = static_cast<const char *>(data);
    while (done < count) {
        const qint64 n = file.write(p + done, count - done);
        // An error after some progress is reported as a short count, and -1 comes back only when
        // nothing was written. Callers should therefore compare the result with `count` and not
        // just look for -1.
        if (n < 0)
            return done > 0 ? done : -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

namespace {

FileStat statFrom(const struct stat &st)
{
    FileStat s;
    s.exists = true;
    s.isDir = S_ISDIR(st.st_mode);
    s.size = st.st_size;
    // Seconds and nanoseconds are joined into one number, so 2 s and 5 ns become 2000000005.
    // Widening to 64 bits comes before the multiplication, which would overflow 32 bits.
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    // Drops the file type bits and keeps the permissions with the set-id and sticky bits.
    s.mode = st.st_mode & 07777;
    return s;
}

class PosixFile final : public FileHandle
{
public:
    explicit PosixFile(int fd) : m_fd(fd) {}
    ~PosixFile() override { close(); }

    qint64 read(void *data, qint64 count) override
    {
        for (;;) {
            const ssize_t n = ::read(m_fd, data, size_t(count));
            // A signal can interrupt the call before any byte has moved; that is no failure, so
            // the call is repeated.
            if (n < 0 && errno == EINTR)
                continue;
            return n;
        }
    }
    qint64 write(const void *data, qint64 count) override
    {
        for (;;) {
            const ssize_t n = ::write(m_fd, data, size_t(count));
            if (n < 0 && errno == EINTR)
                continue;
            return n;
        }
    }
    bool seek(qint64 position) override { return ::lseek(m_fd, off_t(position), SEEK_SET) == off_t(position); }
    bool sync() override { return m_fd >= 0 && ::fsync(m_fd) == 0; }
    void startWriteBack(qint64 offset, qint64 length) override
    {
        // The result is ignored because this gives no guarantee of durability; only sync does.
        if (m_fd >= 0)
            ::sync_file_range(m_fd, off64_t(offset), off64_t(length), SYNC_FILE_RANGE_WRITE);
    }
    bool close() override
    {
        if (m_fd < 0)
            return true;
        const int rc = ::close(m_fd);
        // The descriptor is forgotten even when close reports an error. The destructor calls close
        // again, and a second ::close on the same number could hit a file opened in the meantime.
        m_fd = -1;
        return rc == 0;
    }

private:
    int m_fd;
};

void setError(int *error, int value)
{
    if (error)
        *error = value;
}

class PosixFileLayer final : public FileLayer
{
public:
    std::unique_ptr<FileHandle> open(const QString &path, Mode mode, int *error) override
    {
        const QByteArray name = QFile::encodeName(path);
        int flags = O_CLOEXEC;
        switch (mode) {
        case Mode::Read: flags |= O_RDONLY; break;
        case Mode::Create: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
        case Mode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
        // O_EXCL makes the call fail if the name already exists, even as a dangling link.
        case Mode::CreateNew: flags |= O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW; break;
        case Mode::Update: flags |= O_WRONLY; break;
        }
        // Archives and logs hold the client data: a new file is the user's alone (an existing
        // one keeps its mode).
        const int fd = ::open(name.constData(), flags, 0600);
        if (fd < 0) {
            setError(error, errno);
            return nullptr;
        }
        struct stat st;
        // Linux opens a folder for reading without complaint, and the failure would only show at
        // the first read, so it is turned into EISDIR here.
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            setError(error, EISDIR);
            return nullptr;
        }
        return std::make_unique<PosixFile>(fd);
    }

    std::unique_ptr<FileHandle> createTemp(const QString &folder, const QString &stem, QString *path,
                                           int *error) override
    {
        QByteArray name = QFile::encodeName(folder);
        if (!name.endsWith('/'))
            name += '/';
        name += QFile::encodeName(stem) + ".XXXXXX";
        // mkostemp replaces the six X characters inside `name` itself, so the buffer must be
        // writable and the final path is known only after the call.
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            setError(error, errno);
            return nullptr;
        }
        if (path)
            *path = QFile::decodeName(name);
        return std::make_unique<PosixFile>(fd);
    }

    FileStat stat(const QString &path) override
    {
        const QByteArray name = QFile::encodeName(path);
        struct stat st;
        // lstat looks at the name itself, so a link is recognised before it is followed. A
        // dangling link gives isSymlink true with exists false.
        if (::lstat(name.constData(), &st) != 0)
            return {};
        if (!S_ISLNK(st.st_mode))
            return statFrom(st);
        FileStat s;
        if (::stat(name.constData(), &st) == 0)
            s = statFrom(st);
        s.isSymlink = true;
        return s;
    }

    bool list(const QString &folder, std::vector<DirEntry> *entries, int *error) override
    {
        const QByteArray name = QFile::encodeName(folder);
        DIR *dir = ::opendir(name.constData());
        if (!dir) {
            setError(error, errno);
            return false;
        }
        const int dfd = ::dirfd(dir);
        // readdir returns null both at the end and on an error, and only errno tells which. It
        // must be zero before each call, hence the second reset after the fstatat calls, which may
        // have set it.
        errno = 0;
        while (struct dirent *d = ::readdir(dir)) {
            if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
                continue;
            DirEntry e;
            e.name = QFile::decodeName(d->d_name);
            struct stat st;
            // An entry that vanishes between readdir and this call is still listed, with exists
            // false.
            if (::fstatat(dfd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                if (S_ISLNK(st.st_mode)) {
                    if (::fstatat(dfd, d->d_name, &st, 0) == 0)
                        e.stat = statFrom(st);
                    e.stat.isSymlink = true;
                } else {
                    e.stat = statFrom(st);
                }
            }
            entries->push_back(std::move(e));
            errno = 0;
        }
        // Saved first because closedir may change errno. Entries gathered before an error stay in
        // the vector.
        const int err = errno;
        ::closedir(dir);
        if (err != 0) {
            setError(error, err);
            return false;
        }
        return true;
    }

    bool makePath(const QString &folder, int *error) override
    {
        QByteArray name = QFile::encodeName(folder);
        if (name.isEmpty())
            return true;
        // Each prefix that ends before a slash or at the end is created in turn: "/a/b" gives
        // "/a", then "/a/b". Starting at 1 skips the empty prefix before a leading slash.
        for (qsizetype i = 1; i <= name.size(); ++i) {
            if (i < name.size() && name[i] != '/')
                continue;
            const QByteArray part = name.left(i);
            if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST) {
                setError(error, errno);
                return false;
            }
        }
        struct stat st;
        // EEXIST was accepted above even when the existing name is a plain file, so the result is
        // checked to be a folder.
        if (::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            setError(error, ENOTDIR);
            return false;
        }
        return true;
    }

    bool remove(const QString &path, int *error) override
    {
        if (::unlink(QFile::encodeName(path).constData()) != 0) {
            setError(error, errno);
            return false;
        }
        return true;
    }

    bool rename(const QString &from, const QString &to, int *error) override
    {
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
            setError(error, errno);
            return false;
        }
        return true;
    }

    bool setModifiedTime(const QString &path, qint64 mtimeNs, int *error) override
    {
        struct timespec times[2];
        times[0].tv_sec = time_t(mtimeNs / 1000000000);
        times[0].tv_nsec = long(mtimeNs % 1000000000);
        // The access time is set to the same moment as the modification time.
        times[1] = times[0];
        if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0) {
            setError(error, errno);
            return false;
        }
        return true;
    }

    bool setMode(const QString &path, quint32 mode, int *error) override
    {
        if (::chmod(QFile::encodeName(path).constData(), mode_t(mode)) != 0) {
            setError(error, errno);
            return false;
        }
        return true;
    }

    bool syncFolder(const QString &folder, int *error) override
    {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            setError(error, errno);
            return false;
        }
        const bool ok = ::fsync(fd) == 0;
        // errno is read before the descriptor is closed, since close may overwrite it.
        if (!ok)
            setError(error, errno);
        ::close(fd);
        return ok;
    }

    QString canonicalPath(const QString &path) override
    {
        // With a null buffer realpath allocates the result, which must be released with free.
        char *resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
        if (!resolved)
            return {};
        const QString result = QFile::decodeName(resolved);
        ::free(resolved);
        return result;
    }
};

} // namespace

FileLayer &realFileLayer()
{
    static PosixFileLayer layer;
    return layer;
}

} // namespace backup
