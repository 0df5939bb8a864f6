#pragma once

// File modes for the tests of files the program makes: the usual file-creation mask for the length
// of a test (so that "readable by everyone" is what a careless file would get), and a file's mode.

#include <sys/stat.h>

#include <QFile>
#include <QString>

namespace testsupport {

// The mask 022, as on a usual desktop, until it goes out of scope.
class UsualUmask
{
public:
    UsualUmask() : m_previous(::umask(022)) {}
    ~UsualUmask() { ::umask(m_previous); }
    UsualUmask(const UsualUmask &) = delete;
    UsualUmask &operator=(const UsualUmask &) = delete;

private:
    mode_t m_previous;
};

// The permission bits of `path` (-1 when it cannot be read).
inline int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

inline void setMode(const QString &path, int mode)
{
    ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
}

} // namespace testsupport
