/*
 * Keeps settings in a sectioned text file and edits it as a list of lines, so comments and order
 * outlast the writing of a value. Readers go through content(), which loads the file again only
 * when its stamp on disk has changed, and then search the cached lines. Writers copy that content,
 * change the copy and pass it to save(), which replaces the file and, only once that has worked,
 * the cache. The typed readers and writers are thin layers over readString and writeString, with
 * the conversions in the `ini` functions at the end.
 */
#include "platform/config/inifile.h"

#include <sys/stat.h>

#include <cmath>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/os/clock.h"
#include "platform/os/text1252.h"

namespace config {

namespace {

// What the file looked like on disk when it was loaded; any difference makes the cache stale.
// Inode and device take part because a file replaced by renaming may have the same size and time.
// Two stamps of an absent file are equal, so its empty content is cached too.
struct FileStamp
{
    bool exists = false;
    qint64 size = 0;
    qint64 mtimeSec = 0;
    qint64 mtimeNsec = 0;
    quint64 inode = 0;
    quint64 device = 0;

    bool operator==(const FileStamp &) const = default;
};

// Any failure of stat gives the stamp of an absent file.
FileStamp stampOf(const QString &path)
{
    FileStamp s;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.size = st.st_size;
    s.mtimeSec = st.st_mtim.tv_sec;
    s.mtimeNsec = st.st_mtim.tv_nsec;
    s.inode = st.st_ino;
    s.device = st.st_dev;
    return s;
}

bool isBlankLine(const QString &line)
{
    return line.trimmed().isEmpty();
}

// The section name of a header line ("[Name]"), or nullopt for any other line.
std::optional<QString> headerName(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    // A missing bracket is tolerated and text after it is ignored: "[Net" and "[ Net ] x" both
    // give "Net".
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

struct KeyLine
{
    QString key;
    QString value;
};

// Splits at the first '=', so "a=b=c" has the value "b=c". Blank lines, ';' comments and headers
// give nullopt.
std::optional<KeyLine> keyLine(const QString &line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    // Covers both a line without '=' and one with nothing before it.
    if (eq <= 0)
        return std::nullopt;
    KeyLine k{t.left(eq).trimmed(), t.mid(eq + 1).trimmed()};
    if (k.key.isEmpty())
        return std::nullopt;
    const QString &v = k.value;
    // One matching pair of quotes comes off after the trimming, so a quoted value keeps its inner
    // leading and trailing blanks. The size test leaves a lone quote as it is.
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
        k.value = v.mid(1, v.size() - 2);
    return k;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A line break inside a name or value would start a new line that could read as another key or
// header. The pair is replaced first so that it becomes one blank, not two.
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

// The lines without their line breaks, plus what save() needs to write them back in the same form.
// Lookups parse the lines on demand, so there is no index to keep in step with edits.
struct IniFile::Content
{
    QStringList lines;
    bool utf8 = false;                    // the file has a UTF-8 byte-order mark
    // Holds for a new file and for one that has no line break yet.
    QString eol = QStringLiteral("\r\n");
    bool finalEol = true;
    FileStamp stamp;

    // Index of the first header line of `section`, or -1.
    qsizetype findSection(const QString &section) const
    {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const std::optional<QString> name = headerName(lines[i]);
            if (name && sameName(*name, section))
                return i;
        }
        return -1;
    }

    // One past the last line of the section whose header is at `header`.
    qsizetype sectionEnd(qsizetype header) const
    {
        for (qsizetype i = header + 1; i < lines.size(); ++i) {
            if (headerName(lines[i]))
                return i;
        }
        return lines.size();
    }

    // Index of the key's line, or -1.
    qsizetype findKey(const QString &section, const QString &key) const
    {
        // Only the first section of that name is searched, and the first matching key in it wins.
        const qsizetype h = findSection(section);
        if (h < 0)
            return -1;
        const qsizetype end = sectionEnd(h);
        for (qsizetype i = h + 1; i < end; ++i) {
            const std::optional<KeyLine> k = keyLine(lines[i]);
            if (k && sameName(k->key, key))
                return i;
        }
        return -1;
    }

    // Unlike findKey, this keeps repeated keys, in file order.
    QList<KeyLine> keyLines(const QString &section) const
    {
        QList<KeyLine> out;
        const qsizetype h = findSection(section);
        if (h < 0)
            return out;
        const qsizetype end = sectionEnd(h);
        for (qsizetype i = h + 1; i < end; ++i) {
            if (std::optional<KeyLine> k = keyLine(lines[i]))
                out.push_back(std::move(*k));
        }
        return out;
    }
};

// Touches no file; the first read or write loads it.
IniFile::IniFile(const QString &path) : m_path(path) {}

IniFile::~IniFile() = default;

// The reference lasts until the next reload or save, as both replace m_cache.
const IniFile::Content &IniFile::content() const
{
    // Taken before reading: should the file change in between, the cache carries the older stamp
    // and the next call loads again.
    const FileStamp now = stampOf(m_path);
    if (m_cache && m_cache->stamp == now)
        return *m_cache;
    auto c = std::make_unique<Content>();
    c->stamp = now;
    QFile f(m_path);
    if (now.exists && f.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = f.readAll();
        c->utf8 = os::hasUtf8Bom(bytes);
        const QString text = os::decodeExternalText(bytes);
        // One "\r\n" anywhere decides for the whole file, so mixed line breaks become uniform at
        // the next save.
        if (text.contains(QLatin1String("\r\n")))
            c->eol = QStringLiteral("\r\n");
        else if (text.contains(QLatin1Char('\n')))
            c->eol = QStringLiteral("\n");
        c->finalEol = text.isEmpty() || text.endsWith(QLatin1Char('\n'));
        if (!text.isEmpty()) {
            c->lines = text.split(QLatin1Char('\n'));
            // Splitting "a\nb\n" gives "a", "b" and an empty last piece, which is no line of the
            // file.
            if (c->finalEol)
                c->lines.removeLast();
            for (QString &l : c->lines) {
                if (l.endsWith(QLatin1Char('\r')))
                    l.chop(1);
            }
        }
    }
    m_cache = std::move(c);
    return *m_cache;
}

bool IniFile::save(const Content &c)
{
    QString text = c.lines.join(c.eol);
    // With no lines left the file is written empty, without a lone line break.
    if (c.finalEol && !c.lines.isEmpty())
        text += c.eol;
    auto next = std::make_unique<Content>(c);
    QByteArray bytes;
    // A file with a byte-order mark stays UTF-8. Others are written as Windows-1252 while the text
    // fits; the first character that does not fit moves the file to UTF-8, and the mark written
    // then keeps it there.
    if (!c.utf8 && os::fitsWindows1252(text)) {
        bytes = os::toWindows1252(text);
    } else {
        next->utf8 = true;
        bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    }
    // Written beside the file and renamed over it, so that a failure never leaves half a file;
    // where the folder allows no new file, the file is written in place.
    const bool isNew = !QFileInfo::exists(m_path);
    QSaveFile f(m_path);
    f.setDirectWriteFallback(true);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // A file made new is the user's alone; an existing one keeps its mode (QSaveFile copies it).
    if (isNew)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(bytes) != bytes.size() || !f.commit())
        return false;
    // The fresh stamp lets the next content() accept this cache instead of reading our own write
    // back.
    next->stamp = stampOf(m_path);
    m_cache = std::move(next);
    return true;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Content &c = content();
    const qsizetype i = c.findKey(section, key);
    // Only a missing key gives `def`; a line "key=" gives the empty text.
    if (i < 0)
        return def;
    // findKey returns only lines that keyLine accepts, so the optional here holds a value.
    return keyLine(c.lines[i])->value;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    // Text that is no 32-bit number, such as "yes" or "3000000000", gives `def`.
    return ini::parseInteger(readString(section, key)).value_or(def);
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    // Any number but zero is true. Words are not understood: "true" gives `def`.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString &section, const QString &key, double def) const
{
    return ini::parseFloat(readString(section, key)).value_or(def);
}

QDate IniFile::readDate(const QString &section, const QString &key, const QDate &def) const
{
    return ini::parseDate(readString(section, key)).value_or(def);
}

QTime IniFile::readTime(const QString &section, const QString &key, const QTime &def) const
{
    return ini::parseTime(readString(section, key)).value_or(def);
}

QDateTime IniFile::readDateTime(const QString &section, const QString &key, const QDateTime &def) const
{
    return ini::parseDateTime(readString(section, key)).value_or(def);
}

bool IniFile::writeString(const QString &sectionName, const QString &keyName, const QString &value)
{
    Content c = content();
    const QString section = oneLine(sectionName).trimmed();
    const QString key = oneLine(keyName).trimmed();
    const QString v = oneLine(value);
    // keyLine skips a line with nothing before '=', so an entry without a key could not be read
    // back.
    if (section.isEmpty() || key.isEmpty())
        return false;
    const qsizetype h = c.findSection(section);
    if (h < 0) {
        c.lines << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + v;
        return save(c);
    }
    const qsizetype existing = c.findKey(section, key);
    if (existing >= 0) {
        // Keeps the spelling of the name as the file has it.
        c.lines[existing] = keyLine(c.lines[existing])->key + QLatin1Char('=') + v;
        return save(c);
    }
    // After the last line of the section that is not blank, so that the blank line that parts
    // it from the next section stays where it is.
    qsizetype at = c.sectionEnd(h);
    // With the header at 4, a key at 5, a blank at 6 and the next header at 7, `at` goes from 7 to
    // 6 and the new key lands before the blank. The bound h + 1 keeps it below its own header when
    // the section is all blank.
    while (at > h + 1 && isBlankLine(c.lines[at - 1]))
        --at;
    c.lines.insert(at, key + QLatin1Char('=') + v);
    return save(c);
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    // Fifteen significant digits are kept, so the last bits of a double can differ when read back.
    return writeString(section, key, ini::formatFloat(value));
}

bool IniFile::writeDate(const QString &section, const QString &key, const QDate &value)
{
    return writeString(section, key, ini::formatDate(value));
}

bool IniFile::writeTime(const QString &section, const QString &key, const QTime &value)
{
    return writeString(section, key, ini::formatTime(value));
}

bool IniFile::writeDateTime(const QString &section, const QString &key, const QDateTime &value)
{
    return writeString(section, key, ini::formatDateTime(value));
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const QString &l : content().lines) {
        const std::optional<QString> name = headerName(l);
        // A repeated section is listed once, in its first spelling.
        if (name && !out.contains(*name, Qt::CaseInsensitive))
            out << *name;
    }
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    for (const KeyLine &k : content().keyLines(section))
        out << k.key;
    return out;
}

QList<std::pair<QString, QString>> IniFile::sectionValues(const QString &section) const
{
    QList<std::pair<QString, QString>> out;
    for (const KeyLine &k : content().keyLines(section))
        out.push_back({k.key, k.value});
    return out;
}

bool IniFile::sectionExists(const QString &section) const
{
    return content().findSection(section) >= 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    // A key with an empty value counts as present.
    return content().findKey(section, key) >= 0;
}

bool IniFile::eraseSection(const QString &section)
{
    Content c = content();
    bool changed = false;
    // Several sections may share the name, so the search starts afresh after each removal; every
    // pass takes out a header, which ends the loop. Comment and blank lines up to the next header
    // go too.
    for (qsizetype h = c.findSection(section); h >= 0; h = c.findSection(section)) {
        c.lines.erase(c.lines.begin() + h, c.lines.begin() + c.sectionEnd(h));
        changed = true;
    }
    // Nothing to erase counts as success and leaves the file unwritten.
    return changed ? save(c) : true;
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    Content c = content();
    const qsizetype i = c.findKey(section, key);
    // A key that is not there counts as deleted, without a write.
    if (i < 0)
        return true;
    c.lines.removeAt(i);
    return save(c);
}

namespace ini {

// Takes an optional sign, then "$" or "0x" for hexadecimal: "-$10" is -16.
std::optional<int> parseInteger(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+')) {
        negative = t.front() == QLatin1Char('-');
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    // The one sign allowed was taken above, so "--5" and "$-5" end here.
    if (t.isEmpty() || t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+'))
        return std::nullopt;
    bool ok = false;
    const qulonglong magnitude = t.toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    if (base == 16) {
        // Hexadecimal is a bit pattern: $FFFFFFFF is -1.
        if (magnitude > 0xFFFFFFFFull)
            return std::nullopt;
        const auto bits = static_cast<qint32>(static_cast<quint32>(magnitude));
        return negative ? -bits : bits;
    }
    const qlonglong v = negative ? -qlonglong(magnitude) : qlonglong(magnitude);
    // The magnitude is tested as well because a huge one wraps in the cast: 18446744073709551615
    // would turn into -1 and pass the range test. The limit 0x80000000 still lets -2147483648
    // through.
    if (magnitude > 0x80000000ull || v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return int(v);
}

std::optional<double> parseFloat(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString formatFloat(double value)
{
    // This format uses an exponent from 1e15 upwards and below 0.0001, so only such values reach
    // the rewriting below.
    QString s = QString::number(value, 'g', 15);
    // 1e+20 as "1E20", 1.5e-05 as "1.5E-5".
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString mantissa = s.left(e);
        QString exp = s.mid(e + 1);
        const bool neg = exp.startsWith(QLatin1Char('-'));
        if (exp.startsWith(QLatin1Char('+')) || neg)
            exp.remove(0, 1);
        while (exp.size() > 1 && exp.startsWith(QLatin1Char('0')))
            exp.remove(0, 1);
        s = mantissa + QLatin1Char('E') + (neg ? QStringLiteral("-") : QString()) + exp;
    }
    return s;
}

// The month comes first: "3/5/2024" is 5 March. Blanks around the parts are accepted.
std::optional<QDate> parseDate(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    bool okM = false, okD = false, okY = false;
    const int m = parts[0].trimmed().toInt(&okM);
    const int d = parts[1].trimmed().toInt(&okD);
    int y = parts[2].trimmed().toInt(&okY);
    if (!okM || !okD || !okY || y < 0)
        return std::nullopt;
    // The test is on the written length, not on the number, so "0024" stays the year 24 while "24"
    // is placed in a century.
    if (parts[2].trimmed().size() <= 2) {
        // A two-digit year falls within the 50 years before and the 49 after this year.
        const int base = os::today().year() - 50;
        y += (y > base % 100) ? (base / 100) * 100 : (base / 100 + 1) * 100;
    }
    // Days that do not exist, such as 2/30/2024, are caught here.
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> parseTime(const QString &text)
{
    QString t = text.trimmed().toUpper();
    int shift = -1;  // -1: 24-hour clock; 0: AM; 12: PM
    if (t.endsWith(QLatin1String("AM")) || t.endsWith(QLatin1String("PM"))) {
        shift = t.endsWith(QLatin1String("PM")) ? 12 : 0;
        t.chop(2);
        t = t.trimmed();
    }
    const QStringList parts = t.split(QLatin1Char(':'));
    // At least one colon is needed, so "7 PM" is refused; missing seconds are 0.
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int v[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        // toInt accepts a sign, so "7:+5" has to be refused separately.
        if (!ok || parts[i].trimmed().startsWith(QLatin1Char('-')) || parts[i].trimmed().startsWith(QLatin1Char('+')))
            return std::nullopt;
    }
    if (shift >= 0) {
        if (v[0] < 1 || v[0] > 12)
            return std::nullopt;
        // The remainder turns 12 into 0 before the shift: 12 AM is hour 0, 12 PM is 12 and 1 PM is
        // 13.
        v[0] = v[0] % 12 + shift;
    }
    const QTime time(v[0], v[1], v[2]);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

std::optional<QDateTime> parseDateTime(const QString &text)
{
    const QString t = text.trimmed();
    // Only the first blank separates, so in "3/5/2024 7:05 PM" the time part keeps its suffix.
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    const std::optional<QDate> date = parseDate(space < 0 ? t : t.left(space));
    if (!date)
        return std::nullopt;
    if (space < 0)
        return QDateTime(*date, QTime(0, 0));
    const std::optional<QTime> time = parseTime(t.mid(space + 1));
    if (!time)
        return std::nullopt;
    return QDateTime(*date, *time);
}

QString formatDate(const QDate &value)
{
    // The year is padded to four digits because parseDate would move a two-digit one into a nearby
    // century.
    return QStringLiteral("%1/%2/%3").arg(value.month()).arg(value.day()).arg(value.year(), 4, 10, QLatin1Char('0'));
}

QString formatTime(const QTime &value)
{
    const int h = value.hour();
    // Hours 0 and 12 both show as 12, told apart by the suffix: 0 gives "12:00:00 AM", 13 gives
    // "1:00:00 PM".
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    return QStringLiteral("%1:%2:%3 %4")
        .arg(h12)
        .arg(value.minute(), 2, 10, QLatin1Char('0'))
        .arg(value.second(), 2, 10, QLatin1Char('0'))
        .arg(h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString formatDateTime(const QDateTime &value)
{
    // Exact midnight is left out; parseDateTime puts it back when it meets a date alone.
    if (value.time() == QTime(0, 0))
        return formatDate(value.date());
    return formatDate(value.date()) + QLatin1Char(' ') + formatTime(value.time());
}

} // namespace ini

} // namespace config
