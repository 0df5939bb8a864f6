/*
 * Turns byte counts, stored names and file times into the forms that logs and archives use, and
 * does simple file work through the file layer the caller passes in. Deleting by mask and finding
 * a size share one folder search, which splits the mask and matches names in its folder. File
 * times pass through the packed DOS form and back, so a time taken from disk is already cut to
 * what that form can hold. Most failures come back as a plain value such as 0, false or an invalid
 * date, not as an exception.
 */
#include "backup/ubacklib.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include <zlib.h>

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>

#include "backup/matchmask.h"
#include "platform/os/paths.h"

namespace backup {

namespace {

// The formatted numbers carry a point; where the system uses a comma, "   2.0" becomes "   2,0".
QString withSystemDecimal(QString text)
{
    const QString point = QLocale::system().decimalPoint();
    if (point != u".")
        text.replace(u'.', point);
    return text;
}

// Splits a path with a wildcard name into its folder and its name.
void splitMask(const QString &mask, QString *folder, QString *name)
{
    const qsizetype slash = mask.lastIndexOf(u'/');
    *folder = slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : mask.left(slash));
    *name = mask.mid(slash + 1);
}

constexpr int PieceSize = 32768;

} // namespace

// The limits meet without a gap: 2047 gives "  2047", 2048 gives "   2.0k", 2097151 gives
// "2048.0k" and 2097152 gives "   2.0M".
QString sizeText32(qint64 bytes)
{
    if (bytes < 2048)
        return withSystemDecimal(QString::asprintf("%6.0f", double(bytes)));
    if (bytes <= 2097151)
        return withSystemDecimal(QString::asprintf("%6.1f", bytes / 1024.0)) + u'k';
    return withSystemDecimal(QString::asprintf("%6.1f", bytes / 1048576.0)) + u'M';
}

QString sizeText64(qint64 bytes)
{
    static const char *units[] = {"", "k", "M", "G", "T"};
    double value = double(bytes);
    int divisions = 0;
    // Exactly 2048 stays undivided, while 3145728 is divided twice and gives "   3.0 M". The limit
    // of four keeps the index inside `units`, so larger counts just show more T.
    while (value > 2048 && divisions < 4) {
        value /= 1024;
        ++divisions;
    }
    if (divisions == 0)
        return withSystemDecimal(QString::asprintf("%6.0f", value));
    return withSystemDecimal(QString::asprintf("%6.1f", value)) + u' ' + QLatin1String(units[divisions]);
}

QString IntToStrPad(qint64 n, int width, QChar pad)
{
    QString text = QString::number(n);
    while (text.size() < width)
        text.prepend(pad);
    return text;
}

namespace {

// The files (not folders) of the mask's folder whose names match the mask; `folder` receives it.
std::vector<DirEntry> matchingFiles(const QString &mask, FileLayer &files, QString *folder)
{
    QString name;
    splitMask(mask, folder, &name);
    std::vector<DirEntry> entries, found;
    // A folder that cannot be listed gives an empty result, the same as no match.
    if (files.list(*folder, &entries, nullptr)) {
        for (DirEntry &e : entries) {
            if (!e.stat.isDir && wildcardMatch(name, e.name))
                found.push_back(std::move(e));
        }
    }
    return found;
}

} // namespace

int DeleteMatchingFiles(const QString &mask, FileLayer &files)
{
    if (mask.isEmpty())
        return 0;
    QString folder;
    const std::vector<DirEntry> found = matchingFiles(mask, files, &folder);
    for (const DirEntry &e : found) {
        const QString path = os::joinPath(folder, e.name);
        // A link is removed as it is: changing the mode through it could alter the file it points
        // to.
        if (!e.stat.isSymlink)
            files.setMode(path, e.stat.mode | 0200, nullptr);
        files.remove(path, nullptr);
    }
    return int(found.size());
}

qint64 FileSizeByFind(const QString &path, FileLayer &files)
{
    QString folder;
    for (const DirEntry &e : matchingFiles(path, files, &folder)) {
        if (e.stat.exists)
            return e.stat.size;
    }
    return 0;
}

void SetFileDateTime(const QString &path, qint32 fileDate, FileLayer &files)
{
    // A packed date that names no real moment, such as the 0 that FileDosDate gives on failure,
    // leaves the file's time alone.
    const QDateTime at = fromDosDate(fileDate);
    if (!at.isValid())
        return;
    files.setModifiedTime(path, at.toMSecsSinceEpoch() * 1000000, nullptr);
}

qint32 FileDosDate(const QString &path, FileLayer &files)
{
    // A file that cannot be opened has no date to give, even when its folder entry can be read.
    if (!files.open(path, FileLayer::Mode::Read, nullptr))
        return 0;
    const FileStat s = files.stat(path);
    if (!s.exists || s.isDir)
        return 0;
    return toDosDate(dosTimeOfFile(s.mtimeNs));
}

// Qt's `left()` gives the whole text for a negative count; the limit turns that into an empty
// text. RightStr does the same.
QString LeftStr(const QString &text, int n) { return text.left(qMax(0, n)); }

QString RightStr(const QString &text, int n) { return text.right(qMax(0, n)); }

QString AddBackslash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(u'\\') || path.endsWith(u'/'))
        return path;
    return path + (os::isWindowsStyle(path) ? u'\\' : u'/');
}

QString SplitToken(QString &text, const QString &separator)
{
    // An empty separator counts as not found. Qt would find it at 0, and a caller's loop would
    // then take empty tokens for ever. With ";" the text "a;b;c" gives "a" and keeps "b;c".
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (at < 0) {
        const QString all = text;
        text.clear();
        return all;
    }
    const QString token = text.left(at);
    text.remove(0, at + separator.size());
    return token;
}

bool CopyFile(const QString &source, const QString &target, FileLayer &files)
{
    auto in = files.open(source, FileLayer::Mode::Read, nullptr);
    if (!in)
        return false;
    auto out = files.open(target, FileLayer::Mode::Create, nullptr);
    if (!out)
        return false;
    std::vector<char> buffer(PieceSize);
    for (;;) {
        const qint64 n = readFully(*in, buffer.data(), PieceSize);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (writeFully(*out, buffer.data(), n) != n)
            return false;
    }
    // Closing can still report a failed write, so the copy counts as done only when the close
    // succeeds.
    return out->close();
}

QString GetTempFolder(FileLayer &files)
{
    QString folder;
    for (const char *name : {"TMP", "TEMP", "TMPDIR"}) {
        folder = qEnvironmentVariable(name).left(255);
        if (!folder.isEmpty())
            break;
    }
    if (folder.isEmpty())
        folder = QStringLiteral("/tmp");
    folder = os::toLocalPath(folder);
    files.makePath(folder, nullptr);
    return folder;
}

int CompareFiles(const QString &copy, const QString &fileOnDisk, FileLayer &files)
{
    auto a = files.open(copy, FileLayer::Mode::Read, nullptr);
    if (!a)
        return CF_CopyUnreadable;
    auto b = files.open(fileOnDisk, FileLayer::Mode::Read, nullptr);
    if (!b)
        return CF_FileUnreadable;
    if (files.stat(copy).size != files.stat(fileOnDisk).size)
        return CF_Differ;
    std::vector<char> bufA(PieceSize), bufB(PieceSize);
    for (;;) {
        const qint64 na = readFully(*a, bufA.data(), PieceSize);
        const qint64 nb = readFully(*b, bufB.data(), PieceSize);
        // The sizes were equal above, so different counts here mean that a file changed or a read
        // failed meanwhile.
        if (na != nb || na < 0)
            return CF_ReadMismatch;
        if (na == 0)
            return CF_Same;
        if (std::memcmp(bufA.data(), bufB.data(), size_t(na)) != 0)
            return CF_Differ;
    }
}

QString storedNameOf(const QString &local)
{
    QString stored = os::toStoredPath(local);
    if (stored.startsWith(u'/'))
        stored.replace(u'/', u'\\');
    return stored;
}

QString localPathOfStored(const QString &stored)
{
    // One leading backslash marks a path from the file system's root; two mark a UNC name, which
    // must go to the path mapping unchanged.
    if (stored.startsWith(u'\\') && !stored.startsWith(QLatin1String("\\\\"))) {
        QString local = stored;
        return os::toLocalPath(local.replace(u'\\', u'/'));
    }
    return os::toLocalPath(stored);
}

QString tempNameBeside(const QString &path, const QString &suffix)
{
    const QFileInfo info(path);
    QString name = info.fileName();
    constexpr int NameMax = 255;
    // Counted in bytes of the encoded name, not in characters. With ".pelkbackup" the name may
    // take 255 - 1 - 11 = 243 bytes, the 1 being the leading dot.
    const qsizetype room = NameMax - 1 - QFile::encodeName(suffix).size();
    while (!name.isEmpty() && QFile::encodeName(name).size() > room)
        name.chop(1);
    return os::joinPath(info.path(), u'.' + name + suffix);
}

std::unique_ptr<FileHandle> createFresh(FileLayer &files, const QString &path, int *error)
{
    files.remove(path, nullptr);
    return files.open(path, FileLayer::Mode::CreateNew, error);
}

quint32 defaultFileMode()
{
    static const quint32 mode = [] {
        // The umask can be read only by setting it, so it is set to 0 and put back at once. It
        // belongs to the whole process, so this is done a single time and the result kept. A mask
        // of 022 gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return quint32(0666 & ~mask);
    }();
    return mode;
}

quint32 FileCRC(quint32 crc, const char *data, qint64 count)
{
    return quint32(crc32_z(crc, reinterpret_cast<const Bytef *>(data), size_t(count)));
}

double toDayCount(const QDateTime &local)
{
    // Day 0 is 30 December 1899, so 2 January 1900 at 06:00 gives 3.25.
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    const QDateTime t = local.toLocalTime();
    const qint64 days = t.date().toJulianDay() - epoch;
    const qint64 ms = t.time().msecsSinceStartOfDay();
    // Whole days, plus milliseconds over the milliseconds of a day: computed in exactly these two
    // steps, the double has the bits archives hold for that moment.
    return double(days) + double(ms) / 86400000.0;
}

QDateTime fromDayCount(double days)
{
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    if (!std::isfinite(days) || std::fabs(days) > 3000000.0)
        return {};
    // Rounding down keeps the time of day positive before day 0: -0.25 is day -1 plus 0.75, 18:00
    // on 29 December 1899.
    const double whole = std::floor(days);
    qint64 ms = qint64(std::llround((days - whole) * 86400000.0));
    qint64 day = qint64(whole);
    // A fraction just under 1 can round up to a full day, which QTime cannot hold; it becomes
    // midnight of the next day.
    if (ms >= 86400000) {
        ms -= 86400000;
        ++day;
    }
    return QDateTime(QDate::fromJulianDay(epoch + day), QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::LocalTime);
}

qint32 toDosDate(const QDateTime &local)
{
    QDateTime t = local.toLocalTime();
    if (!t.isValid())
        return 0;
    const QDate d = t.date();
    const QTime tm = t.time();
    if (d.year() < 1980)
        return (1 << 21) | (1 << 16);  // 1 January 1980, the first moment a DOS date can hold
    // Later years get the last moment the form holds, 31 December 2107 at 23:59:58.
    if (d.year() > 2107)
        return qint32((quint32(127) << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u);
    // Seconds are halved, so 14:05:09 is kept as 4 and reads back as 14:05:08. From 2044 on the
    // year reaches the top bit and the signed result is negative, which is why both directions
    // shift unsigned values.
    const quint32 packed = (quint32(d.year() - 1980) << 25) | (quint32(d.month()) << 21) | (quint32(d.day()) << 16)
                           | (quint32(tm.hour()) << 11) | (quint32(tm.minute()) << 5) | quint32(tm.second() / 2);
    return qint32(packed);
}

QDateTime fromDosDate(qint32 dosDate)
{
    const quint32 p = quint32(dosDate);
    const QDate d(int(p >> 25) + 1980, int((p >> 21) & 0x0F), int((p >> 16) & 0x1F));
    const QTime t(int((p >> 11) & 0x1F), int((p >> 5) & 0x3F), int(p & 0x1F) * 2);
    // The fields can hold values no calendar has, such as month 0 or a seconds field of 30, which
    // would mean second 60.
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t, Qt::LocalTime);
}

QDateTime dosTimeOfFile(qint64 mtimeNs)
{
    // Division cuts towards zero, so a time before 1970 with a part of a second is moved down one:
    // -1.5 seconds becomes -2.
    qint64 secs = mtimeNs / 1000000000;
    if (mtimeNs < 0 && mtimeNs % 1000000000 != 0)
        --secs;
    return fromDosDate(toDosDate(QDateTime::fromSecsSinceEpoch(secs, Qt::LocalTime)));
}

QString formatDateTimeC(const QDateTime &local)
{
    const QLocale loc = QLocale::system();
    const QDateTime t = local.toLocalTime();
    QString text = loc.toString(t.date(), QLocale::ShortFormat);
    if (t.time() != QTime(0, 0)) {
        // The long time form without the time zone, which Qt's long form adds.
        QString format = loc.timeFormat(QLocale::LongFormat);
        // The blank goes together with the first "t", then the remaining ones: "HH:mm:ss tttt"
        // becomes "HH:mm:ss".
        format.remove(QLatin1String(" t")).remove(u't');
        text += u' ' + loc.toString(t.time(), format.trimmed());
    }
    return text;
}

} // namespace backup
