/*
 * Keeps a second copy out with flock on a file in a folder that must belong to the effective user.
 * acquireInstanceLock stores the open descriptor under the lock's path, and releaseInstanceLock
 * finds it by the same name and folder and closes it.
 */
#include "platform/os/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include <QDir>
#include <QFile>

#include "platform/os/paths.h"
#include "platform/os/programname.h"

namespace os {

namespace {

std::map<QString, int> &held()
{
    static std::map<QString, int> locks;
    return locks;
}

QString lockPath(const QString &name, const QString &folder)
{
    return joinPath(folder.isEmpty() ? runtimeFolder() : folder, name + QStringLiteral(".lock"));
}

// A folder that is this user's alone, so that no one else can hold or remove the lock.
bool ownFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    // An existing folder is fine here, as the checks below decide. lstat does not follow a link,
    // so a link in the folder's place is refused, as is a folder writable by group or others.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
           && (st.st_mode & 022) == 0;
}

} // namespace

QString runtimeFolder()
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty())
        return withoutTrailingSeparator(QFile::decodeName(xdg));
    return QStringLiteral("/tmp/%1-%2").arg(programName()).arg(::geteuid());
}

bool acquireInstanceLock(const QString &name, const QString &folder)
{
    const QString path = lockPath(name, folder);
    const QString dir = folder.isEmpty() ? runtimeFolder() : folder;
    if (!ownFolder(dir))
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // LOCK_NB fails at once instead of waiting. The lock belongs to this open(), so a second
    // attempt within the same process is refused too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The descriptor stays open, and with it the lock, until the process ends.
    held()[path] = fd;
    return true;
}

void releaseInstanceLock(const QString &name, const QString &folder)
{
    const auto it = held().find(lockPath(name, folder));
    if (it == held().end())
        return;
    ::close(it->second);
    held().erase(it);
}

} // namespace os
