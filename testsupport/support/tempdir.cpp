/*
 * Writes and reads whole files by their path relative to a temporary folder.
 */
#include "testsupport/support/tempdir.h"

#include <QFile>
#include <QFileInfo>

namespace testsupport {

TempDir::TempDir() : m_dir(QDir::tempPath() + "/pelk-test-XXXXXX") {}

QString TempDir::write(const QString &relative, const QByteArray &bytes) const
{
    const QString path = file(relative);
    // QFile makes no folders: "a/b/c.txt" needs "a/b" first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(bytes);
    return path;
}

QByteArray TempDir::read(const QString &relative) const
{
    QFile f(file(relative));
    // A missing file and an empty one both read as empty.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace testsupport
