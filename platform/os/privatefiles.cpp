/*
 * Creates folders and files that only their owner can use, and shortens long names for display.
 * The mask that keepNewFilesPrivate sets holds for the whole process, while makePrivateFolder and
 * createPrivateFile pass their own modes to the system and so do not depend on it.
 */
#include "platform/os/privatefiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace os {

void keepNewFilesPrivate()
{
    ::umask(077);
}

bool makePrivateFolder(const QString &folder)
{
    // Cleaned and absolute, the path gets shorter with each parent, so the recursion ends at an
    // existing folder or at the root.
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(path).isDir())
        return true;
    const QString parent = QFileInfo(path).path();
    if (parent != path && !makePrivateFolder(parent))
        return false;
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0)
        return true;
    // Another process may have made it meanwhile.
    return errno == EEXIST && QFileInfo(path).isDir();
}

bool createPrivateFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

QString nameForMessage(const QString &name, int maxChars)
{
    const QString ellipsis = QStringLiteral("...");
    if (name.size() <= maxChars || maxChars <= ellipsis.size() + 2)
        return name.size() <= maxChars ? name : name.left(maxChars);
    // With maxChars 9, keep is 6 and "abcdefghij" becomes "abc...hij"; an odd keep gives the extra
    // character to the head.
    const qsizetype keep = maxChars - ellipsis.size();
    // The end keeps the file name itself, which tells most.
    const qsizetype tail = keep / 2;
    qsizetype head = keep - tail;
    // Never split a surrogate pair.
    if (name.at(head - 1).isHighSurrogate())
        --head;
    qsizetype tailStart = name.size() - tail;
    if (name.at(tailStart).isLowSurrogate())
        ++tailStart;
    return name.left(head) + ellipsis + name.mid(tailStart);
}

} // namespace os
