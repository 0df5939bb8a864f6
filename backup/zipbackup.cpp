#include "backup/zipbackup.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

#include "backup/matchmask.h"
#include "platform/archive/ziparchive.h"
#include "platform/os/paths.h"

namespace backup {

namespace {

struct Candidate
{
    QString path;
    QString entry;
    qint64 size = 0;
};

int deflateLevel(ZipDeflation d)
{
    switch (d) {
    case ZipDeflation::Fast: return 3;
    case ZipDeflation::SuperFast: return 1;
    case ZipDeflation::Maximum: return 9;
    default: return 6;
    }
}

// The name a file is stored under. Entry names never start with "/" and never hold "." or ".."
// parts: an archive whose names climb out of the folder it is unpacked into is a hazard to
// whoever unpacks it, whatever "Remove Dots" says.
QString entryNameOf(const QString &path, const ZipBackupOptions &options)
{
    const QString clean = QDir::cleanPath(path);
    if (options.stripPath)
        return QFileInfo(clean).fileName();
    QString name = clean;
    if (options.stripDrive) {
        const QString mount = os::mountPointOf(clean);
        if (mount != QLatin1String("/") && name.startsWith(mount + QLatin1Char('/')))
            name = name.mid(mount.size());
    }
    while (name.startsWith(u'/'))
        name.remove(0, 1);
    return name;
}

class Log
{
public:
    explicit Log(const QString &file) : m_file(file)
    {
        if (!file.isEmpty() && m_file.open(QIODevice::Append | QIODevice::Text))
            m_out.setDevice(&m_file);
    }
    void line(const QString &text)
    {
        if (m_out.device())
            m_out << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) << text << '\n';
    }

private:
    QFile m_file;
    QTextStream m_out;
};

// Every file a mask names, in folder order; nothing for a mask that matches nothing.
QStringList filesOfMask(QString mask, bool recurse)
{
    mask = mask.trimmed();
    if (mask.endsWith(QLatin1String(" /S"), Qt::CaseInsensitive)) {
        mask.chop(3);
        mask = mask.trimmed();
        recurse = true;
    }
    if (mask.isEmpty())
        return {};
    mask = QDir::cleanPath(os::toLocalPath(mask));
    QString folder;
    QString pattern;
    if (QFileInfo(mask).isDir()) {
        folder = mask;
        pattern = QStringLiteral("*");
    } else {
        folder = QFileInfo(mask).absolutePath();
        pattern = QFileInfo(mask).fileName();
    }
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    recurse ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString file = it.next();
        if (wildcardMatch(pattern, it.fileName()))
            files << file;
    }
    files.sort();
    return files;
}

// Joins the parts of a spanned archive back into its first file, so that it can be added to.
void joinParts(const QString &archive)
{
    if (!QFileInfo::exists(SpanPartName(archive, 2)))
        return;
    QFile out(archive);
    if (!out.open(QIODevice::Append))
        throw archive::ArchiveError(archive::ErrorKind::WriteFailed, out.errorString());
    for (int n = 2;; ++n) {
        QFile part(SpanPartName(archive, n));
        if (!part.exists())
            break;
        if (!part.open(QIODevice::ReadOnly))
            throw archive::ArchiveError(archive::ErrorKind::OpenFailed, part.errorString());
        while (!part.atEnd()) {
            const QByteArray block = part.read(1 << 20);
            if (out.write(block) != block.size())
                throw archive::ArchiveError(archive::ErrorKind::WriteFailed, out.errorString());
        }
        part.close();
        part.remove();
    }
}

// Cuts the archive into parts of `threshold` bytes: the first keeps the archive's name. Joined
// in order the parts give the archive back.
QStringList splitIntoParts(const QString &archive, qint64 threshold)
{
    QStringList parts{archive};
    QFile whole(archive);
    if (threshold <= 0 || whole.size() <= threshold)
        return parts;
    if (!whole.open(QIODevice::ReadOnly))
        throw archive::ArchiveError(archive::ErrorKind::OpenFailed, whole.errorString());
    whole.seek(threshold);
    for (int n = 2; !whole.atEnd(); ++n) {
        QSaveFile part(SpanPartName(archive, n));
        if (!part.open(QIODevice::WriteOnly))
            throw archive::ArchiveError(archive::ErrorKind::WriteFailed, part.errorString());
        qint64 left = threshold;
        while (left > 0 && !whole.atEnd()) {
            const QByteArray block = whole.read(std::min<qint64>(left, 1 << 20));
            part.write(block);
            left -= block.size();
        }
        if (!part.commit())
            throw archive::ArchiveError(archive::ErrorKind::WriteFailed, part.errorString());
        parts << part.fileName();
    }
    whole.close();
    if (!whole.resize(threshold))
        throw archive::ArchiveError(archive::ErrorKind::WriteFailed, whole.errorString());
    return parts;
}

} // namespace

QString SpanPartName(const QString &archive, int number)
{
    const QFileInfo info(archive);
    const QString name = info.fileName();
    // Matched without regard to case: with an upper-case-only match a name ending ".zip" would
    // give parts named "2.ZIP", "3.ZIP", which the next backup of another day overwrites.
    const qsizetype dot = name.indexOf(QLatin1String(".ZIP"), 0, Qt::CaseInsensitive);
    const QString stem = dot < 0 ? name : name.left(dot);
    return info.dir().filePath(stem + QString::number(number) + QStringLiteral(".ZIP"));
}

QStringList ZipBackupStandardMasks(const ZipBackupFolders &f, const QList<bool> &ticks)
{
    auto all = [](const QString &folder) { return os::joinPath(folder, QStringLiteral("*.*")); };
    QStringList masks;
    const QString folders[] = {f.data, f.contact, f.imaging, f.massMail, f.document, f.shared};
    for (int i = 0; i < 6; ++i)
        if (ticks.value(i))
            masks << all(folders[i]);
    if (ticks.value(6)) {
        masks << os::joinPath(f.programFolder, QStringLiteral("STARTUP.INI")) << os::joinPath(f.userFolder, QStringLiteral("*.INI"));
        for (const char *name : {"BROKERS.*", "ENVELOPE.*", "LABELS.*", "REPORT.*", "REPORT1.*", "USERDCT.TXT", "SYSTEM.*", "SYSTEM3.*"})
            masks << os::joinPath(f.programFolder, QString::fromLatin1(name));
    }
    return masks;
}

ZipBackupResult RunZipBackup(const ZipBackupOptions &options, const ZipBackupProgress &progress)
{
    ZipBackupResult result;
    if (!options.logFile.isEmpty())
        QDir().mkpath(QFileInfo(options.logFile).absolutePath());
    Log log(options.logFile);
    // The backup folder may not be there yet (a new installation, a stick just plugged in).
    QDir().mkpath(QFileInfo(options.archive).absolutePath());
    log.line(QStringLiteral("ZIP backup to %1").arg(options.archive));
    joinParts(options.archive);

    // Never the archive, its parts or the log themselves.
    QSet<QString> own{QFileInfo(options.archive).absoluteFilePath(), QFileInfo(options.logFile).absoluteFilePath()};
    for (int n = 2; n < 1000 && QFileInfo::exists(SpanPartName(options.archive, n)); ++n)
        own << QFileInfo(SpanPartName(options.archive, n)).absoluteFilePath();

    archive::ZipWriter writer(options.archive, archive::ZipWriter::Mode::Update);
    writer.setCompression(archive::Compression::Deflate, deflateLevel(options.deflation));
    if (!options.password.isEmpty())
        writer.setPassword(options.password, archive::Encryption::Aes256);
    writer.setComment(options.comment);

    QList<Candidate> added;
    QSet<QString> entries;
    for (const QString &mask : options.masks) {
        const QStringList files = filesOfMask(mask, options.recurse);
        if (files.isEmpty())
            log.line(QStringLiteral("No files match %1").arg(mask));
        for (const QString &file : files) {
            const QFileInfo info(file);
            if (own.contains(info.absoluteFilePath()))
                continue;
            const QString entry = entryNameOf(file, options);
            if (entries.contains(entry))
                continue;
            // A file that cannot be read is left out here; found only when the archive is
            // written, it would cost the whole backup.
            QFile probe(file);
            if (!probe.open(QIODevice::ReadOnly)) {
                ++result.unreadable;
                log.line(QStringLiteral("Cannot read %1: %2").arg(file, probe.errorString()));
                continue;
            }
            probe.close();
            if (const auto stored = writer.entryModified(entry)) {
                const bool newer = !stored->isValid() || info.lastModified() > stored->addSecs(2);
                if (!(options.replace || (options.freshen && newer))) {
                    ++result.skipped;
                    log.line(QStringLiteral("Already in the archive, kept: %1").arg(entry));
                    continue;
                }
            }
            entries.insert(entry);
            writer.addFile(entry, file);
            added.append({file, entry, info.size()});
            ++result.added;
            log.line(QStringLiteral("Added %1 as %2").arg(file, entry));
        }
    }

    qint64 total = 0;
    for (const Candidate &c : std::as_const(added))
        total += c.size;
    writer.setProgress([&progress, &added, total](double done) {
        if (progress.overall)
            progress.overall(int(done * 100 + 0.5));
        if (progress.item && total > 0) {
            // libzip tells the share of the whole; the item is found from the files' sizes.
            const qint64 bytes = qint64(done * double(total));
            qint64 before = 0;
            for (const Candidate &c : added) {
                if (bytes < before + c.size || &c == &added.back()) {
                    const int percent = c.size > 0 ? int(std::min<qint64>(100, (bytes - before) * 100 / c.size)) : 100;
                    progress.item(QFileInfo(c.path).fileName(), std::max(0, percent));
                    break;
                }
                before += c.size;
            }
        }
        return true;
    });
    writer.close();
    // Parts left from an earlier, longer archive of the same name would be read as this one's.
    for (int n = 2; QFileInfo::exists(SpanPartName(options.archive, n)); ++n)
        QFile::remove(SpanPartName(options.archive, n));
    result.parts = splitIntoParts(options.archive, options.spanThreshold);
    log.line(QStringLiteral("%1 files added, %2 kept, %3 unreadable").arg(result.added).arg(result.skipped).arg(result.unreadable));
    return result;
}

} // namespace backup
