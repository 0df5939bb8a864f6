/*
 * Translates between stored paths in Windows spelling and paths of this system. toLocalPath
 * chooses by the start of the stored path whether it belongs below the drive root, a mounted share
 * or the caller's base folder, then has matchExistingCase look for the spelling on disk.
 * toStoredPath goes the other way for paths below the drive root. The program folder and the drive
 * root are shared settings of the process; while they are empty, defaults are worked out at each
 * call.
 */
#include "platform/os/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/os/mounts.h"

namespace os {

namespace {

QString g_programFolder;
QString g_driveRoot;

bool hasDriveLetter(const QString &p)
{
    return p.size() >= 2 && p.at(1) == QLatin1Char(':') && p.at(0).isLetter() && p.at(0).unicode() < 128;
}

bool isUnc(const QString &p)
{
    return p.startsWith(QLatin1String("\\\\")) || p.startsWith(QLatin1String("//"));
}

QString slashes(QString p)
{
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

// Folder by folder, the existing entry whose name matches without regard to case where the exact
// spelling is missing. The part from the first folder with no match on stays as written.
QString matchExistingCase(const QString &path)
{
    // A path that exists as written needs no search, and one still in share form has no local
    // folder to search.
    if (path.isEmpty() || path.startsWith(QLatin1String("//")) || QFileInfo::exists(path))
        return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString done = absolute ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // With "docs/a.txt" on disk, "/home/Docs/A.TXT" keeps "/home", then takes "docs" and
        // "a.txt" from the listings.
        const QString exact = done.isEmpty() ? parts[i] : joinPath(done, parts[i]);
        if (QFileInfo::exists(exact)) {
            done = exact;
            continue;
        }
        const QDir dir(done.isEmpty() ? QStringLiteral(".") : done);
        QString found;
        if (parts[i] != QLatin1String(".") && parts[i] != QLatin1String("..")) {
            // Hidden and system entries have to be asked for, or they would not be found. Where
            // names differ only in case, the first one listed wins.
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString &e : entries) {
                if (e.compare(parts[i], Qt::CaseInsensitive) == 0) {
                    found = e;
                    break;
                }
            }
        }
        if (found.isEmpty()) {
            QString rest = parts.mid(i).join(QLatin1Char('/'));
            return done.isEmpty() ? rest : joinPath(done, rest);
        }
        done = done.isEmpty() ? found : joinPath(done, found);
    }
    return done;
}

QString clean(const QString &p)
{
    return withoutTrailingSeparator(QDir::cleanPath(p));
}

// "\\server\share\rest": below the share's mount point when it is mounted.
QString uncToLocal(const QString &stored)
{
    // "\\srv\docs\a\b.txt" gives the share "//srv/docs" and the rest "a/b.txt"; with the share
    // mounted at /mnt/docs the result is "/mnt/docs/a/b.txt".
    const QStringList parts = slashes(stored).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return QStringLiteral("//") + parts.join(QLatin1Char('/'));
    const QString share = QStringLiteral("//") + parts[0] + QLatin1Char('/') + parts[1];
    const QString rest = parts.mid(2).join(QLatin1Char('/'));
    // The mount table is read anew at each call, so a share mounted while the program runs is
    // found.
    for (const MountEntry &e : readMounts()) {
        if (QString(e.source).replace(QLatin1Char('\\'), QLatin1Char('/')).compare(share, Qt::CaseInsensitive) == 0)
            return rest.isEmpty() ? e.mountPoint : clean(joinPath(e.mountPoint, rest));
    }
    return rest.isEmpty() ? share : share + QLatin1Char('/') + rest;
}

} // namespace

QString programFolder()
{
    if (!g_programFolder.isEmpty())
        return g_programFolder;
    // applicationDirPath() needs the application object. Before there is one, the link to the
    // running executable is resolved and its folder taken.
    if (QCoreApplication::instance())
        return withoutTrailingSeparator(QCoreApplication::applicationDirPath());
    return withoutTrailingSeparator(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
}

void setProgramFolder(const QString &folder)
{
    g_programFolder = withoutTrailingSeparator(folder);
}

QString homeFolder()
{
    return withoutTrailingSeparator(QDir::homePath());
}

QString driveLetterRoot()
{
    return g_driveRoot.isEmpty() ? homeFolder() : g_driveRoot;
}

void setDriveLetterRoot(const QString &root)
{
    g_driveRoot = withoutTrailingSeparator(root);
}

QString joinPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    if (name.isEmpty())
        return folder;
    // "/a//" and "/b" give "/a/b": separators at the joint are reduced to one, so a name that
    // starts with a separator still lands below the folder.
    QString f = folder;
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    qsizetype start = 0;
    while (start < name.size() && (name.at(start) == QLatin1Char('/') || name.at(start) == QLatin1Char('\\')))
        ++start;
    // The root already ends in the separator; adding another would give "//name", which reads as a
    // share.
    if (f == QLatin1String("/"))
        return f + name.mid(start);
    return f + QLatin1Char('/') + name.mid(start);
}

QString withoutTrailingSeparator(const QString &path)
{
    QString p = path;
    // Stopping at one character keeps "/" from becoming empty.
    while (p.size() > 1 && (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\'))))
        p.chop(1);
    // "C:\" keeps its separator: "C:" alone means the current folder of that drive.
    if (p.size() == 2 && hasDriveLetter(p) && path.size() > 2)
        return path.left(3);
    return p;
}

QString mountPointOf(const QString &path)
{
    const std::optional<MountEntry> e = mountEntryOf(path);
    return e ? e->mountPoint : QStringLiteral("/");
}

bool isWindowsStyle(const QString &path)
{
    return hasDriveLetter(path) || isUnc(path) || path.contains(QLatin1Char('\\'));
}

QString toLocalPath(const QString &stored, const QString &relativeBase)
{
    const QString s = stored.trimmed();
    if (s.isEmpty())
        return {};
    QString local;
    if (hasDriveLetter(s)) {
        // The letter itself is dropped: with the root /home/u, both "C:\Docs\a.txt" and
        // "D:\Docs\a.txt" become "/home/u/Docs/a.txt".
        local = clean(joinPath(driveLetterRoot(), slashes(s.mid(2))));
    } else if (s.startsWith(QLatin1String("\\\\"))) {
        local = uncToLocal(s);
    } else if (s.startsWith(QLatin1Char('\\'))) {
        // The root of the current drive.
        local = clean(joinPath(driveLetterRoot(), slashes(s)));
    } else if (s.startsWith(QLatin1Char('/'))) {
        local = clean(s);
    } else {
        const QString rel = slashes(s);
        // Without a base the result stays relative, and matchExistingCase then searches from the
        // current folder.
        local = relativeBase.isEmpty() ? QDir::cleanPath(rel) : clean(joinPath(relativeBase, rel));
    }
    return matchExistingCase(local);
}

QString toStoredPath(const QString &local)
{
    if (local.isEmpty())
        return {};
    if (isWindowsStyle(local))
        return local;
    // A relative path has no place below the drive root, so only its separators change.
    if (!local.startsWith(QLatin1Char('/'))) {
        QString p = QDir::cleanPath(local);
        return p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
    const QString p = clean(local);
    const QString root = driveLetterRoot();
    if (p == root)
        return QStringLiteral("C:\\");
    // The separator test keeps "/home/user2" from counting as below "/home/u". Reading that
    // character is within range, because p starts with root and the equal case has returned above.
    if (root == QLatin1String("/") || (p.startsWith(root) && p.at(root.size()) == QLatin1Char('/'))) {
        // Skips the root and its separator: "/home/u/Docs/a.txt" leaves "Docs/a.txt" and gives
        // "C:\Docs\a.txt". The root "/" is itself the separator, so one character is enough.
        QString rest = p.mid(root == QLatin1String("/") ? 1 : root.size() + 1);
        return QStringLiteral("C:\\") + rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
    // Outside the drive root there is no drive letter to give, so the path is stored in local
    // form, which toLocalPath accepts as well.
    return p;
}

} // namespace os
