#include "platform/os/mounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace os {

namespace {

// mountinfo writes space, tab, newline and backslash as three octal digits after a backslash.
QString unescape(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray oct = field.mid(i + 1, 3);
            bool ok = false;
            const int v = oct.toInt(&ok, 8);
            if (ok && oct.size() == 3) {
                out.append(char(v));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromUtf8(out);
}

// The closest existing folder at or above `path`, with links resolved.
QString existingCanonical(const QString &path)
{
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (true) {
        const QFileInfo fi(p);
        if (fi.exists()) {
            const QString c = fi.canonicalFilePath();
            return c.isEmpty() ? p : c;
        }
        const QString parent = QFileInfo(p).path();
        if (parent == p)
            return p;
        p = parent;
    }
}

bool holds(const QString &mountPoint, const QString &path)
{
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPoint
           || (path.startsWith(mountPoint) && path.at(mountPoint.size()) == QLatin1Char('/'));
}

} // namespace

std::vector<MountEntry> readMounts(const QString &mountInfoFile)
{
    std::vector<MountEntry> out;
    QFile f(mountInfoFile.isEmpty() ? QStringLiteral("/proc/self/mountinfo") : mountInfoFile);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // /proc files report a size of 0, so atEnd() is no guide; readAll reads to the real end.
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(' ');
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        const qsizetype dash = fields.indexOf(QByteArray("-"), 6);
        if (fields.size() < 7 || dash < 0 || dash + 2 >= fields.size())
            continue;
        MountEntry e;
        const QList<QByteArray> dev = fields[2].split(':');
        if (dev.size() == 2) {
            e.major = dev[0].toUInt();
            e.minor = dev[1].toUInt();
        }
        e.mountPoint = unescape(fields[4]);
        e.fsType = unescape(fields[dash + 1]);
        e.source = unescape(fields[dash + 2]);
        out.push_back(std::move(e));
    }
    return out;
}

std::optional<MountEntry> mountEntryOf(const QString &path, const QString &mountInfoFile)
{
    const QString canonical = existingCanonical(path);
    std::optional<MountEntry> best;
    for (MountEntry &e : readMounts(mountInfoFile)) {
        if (!holds(e.mountPoint, canonical))
            continue;
        // The longest mount point wins; of equal ones the later, which is mounted on top.
        if (!best || e.mountPoint.size() >= best->mountPoint.size())
            best = std::move(e);
    }
    return best;
}

} // namespace os
