/*
 * Reads and writes file sets, the INI files that hold what to back up, where to and how.
 * LoadFileSet first checks for the [ID] mark with readId, then fills a FileSet through
 * config::IniFile, replacing missing or unreadable flags and numbers by defaults. SaveFileSet goes
 * the other way: it clears the known sections, appends the mark as raw text with appendId, and
 * then writes the rest through a fresh IniFile. The mark is handled outside the INI layer in both
 * directions, so its two helpers must agree on the format.
 */
#include "backup/fileset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/config/inifile.h"
#include "shell/core/storedpassword.h"

namespace backup {

namespace {

const QString kId = QStringLiteral("ID");
const QString kInclude = QStringLiteral("Include");
const QString kExclude = QStringLiteral("Exclude");
const QString kWhere = QStringLiteral("Where");
const QString kHow = QStringLiteral("How");

// Non-zero is true; "0x.." is hexadecimal; an unreadable value gives the default.
bool readFlag(const config::IniFile &ini, const QString &section, const QString &key, bool def)
{
    if (!ini.valueExists(section, key))
        return def;
    const std::optional<int> value = config::ini::parseInteger(ini.readString(section, key).trimmed());
    return value ? *value != 0 : def;
}

int readNumber(const config::IniFile &ini, const QString &section, const QString &key, int def)
{
    const std::optional<int> value = config::ini::parseInteger(ini.readString(section, key).trimmed());
    return value ? *value : def;
}

// The [ID] entry has an empty key ("=1"), which the INI layer does not name; read off the text.
bool readId(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool inId = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        // Trimming also removes the carriage return left by a CRLF line ending.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inId = line.compare(QLatin1String("[ID]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // The first entry with an empty key inside [ID] decides. "=1" and " = 1" pass and "=0"
        // fails, while "ID=1" has a key and is passed over.
        if (inId && eq >= 0 && line.left(eq).trimmed().isEmpty()) {
            const std::optional<int> value = config::ini::parseInteger(line.mid(eq + 1).trimmed());
            return value && *value != 0;
        }
    }
    return false;
}

// Appends the [ID] section to the end of the file in the file's own line ending.
bool appendId(const QString &path)
{
    QFile file(path);
    // ReadWrite creates a missing file and does not empty an existing one, so a new file set can
    // start from here.
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // Reading everything also leaves the position at the end, which is where the write below
    // lands.
    const QByteArray text = file.readAll();
    const QByteArray eol = text.contains("\r\n") ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    QByteArray add;
    // Without this a last line lacking its line break would run into the section header: "a=b"
    // would become "a=b[ID]".
    if (!text.isEmpty() && !text.endsWith('\n'))
        add += eol;
    add += "[ID]" + eol + "=1" + eol;
    return file.write(add) == add.size() && file.flush();
}

} // namespace

bool LoadFileSet(const QString &path, FileSet &set, QString *error)
{
    const QString shown = QDir::toNativeSeparators(path);
    // Both refusals write to `error` without testing it, so it must not be null. Their texts
    // separate lines with a carriage return.
    if (!QFileInfo(path).isFile()) {
        *error = shown + QStringLiteral("\rThis file cannot be found.\rMake sure that the correct path and filename are given");
        return false;
    }
    if (!readId(path)) {
        *error = shown + QStringLiteral("\rThis is not a valid file set");
        return false;
    }
    const config::IniFile ini(path);
    // Work goes on in a copy, and `set` is assigned only once everything is read.
    FileSet read = set;
    // Only the values count, not the key names. They are added to the entries `set` already holds,
    // so a caller that wants just the file's own lists passes an empty set.
    for (const auto &[key, value] : ini.sectionValues(kInclude))
        read.include.append(value);
    for (const auto &[key, value] : ini.sectionValues(kExclude))
        read.exclude.append(value);
    read.location = ini.readString(kWhere, QStringLiteral("Location"), QStringLiteral("A:\\"));
    read.baseName = ini.readString(kWhere, QStringLiteral("BaseName"), QStringLiteral("Backup"));
    // Out-of-range numbers are pulled to the nearest limit: a Mode of 7 becomes 3, and a
    // Compression of -1 becomes 0.
    read.mode = std::clamp(readNumber(ini, kHow, QStringLiteral("Mode"), 0), 0, 3);
    read.compression = std::clamp(readNumber(ini, kHow, QStringLiteral("Compression"), 1), 0, 2);
    read.backupOpenFiles = readFlag(ini, kHow, QStringLiteral("BackupOpenFiles"), true);
    read.skipLocks = readFlag(ini, kHow, QStringLiteral("SkipLocks"), false);
    read.backupHiddenFiles = readFlag(ini, kHow, QStringLiteral("BackupHiddenFiles"), false);
    read.eraseTarget = readFlag(ini, kHow, QStringLiteral("EraseTarget"), false);
    read.encryption = readFlag(ini, kHow, QStringLiteral("Encryption"), false);
    read.verify = readFlag(ini, kHow, QStringLiteral("Verify"), false);
    read.createLog = readFlag(ini, kHow, QStringLiteral("CreateLog"), false);
    const QString stored = ini.readString(kHow, QStringLiteral("Password"));
    // A password that is not in the protected form is taken as it stands.
    read.password = IsProtectedPasswordText(stored) ? UnprotectPasswordText(stored) : stored;
    read.comment = ini.readString(kHow, QStringLiteral("Comment"), QStringLiteral("Backup"));
    set = read;
    return true;
}

bool SaveFileSet(const QString &path, const FileSet &set)
{
    QString password;
    if (!set.password.isEmpty()) {
        // The password is converted before the file is touched, so a failure here leaves the old
        // file set unchanged. An empty password skips the conversion and is stored as empty text.
        const std::optional<QString> protectedText = ProtectedPasswordText(set.password);
        if (!protectedText)
            return false;
        password = *protectedText;
    }
    bool ok = true;
    {
        // The block ends this object's life before appendId edits the file directly; the second
        // IniFile is created only afterwards, so neither is open across the raw write. Erasing
        // [ID] as well keeps repeated saves from piling up marks.
        config::IniFile old(path);
        for (const QString &section : {kId, kInclude, kExclude, kWhere, kHow})
            ok = ok && old.eraseSection(section);
    }
    // From the first failure on `ok` stays false, and && skips the remaining steps. Sections
    // erased by then are not restored.
    ok = ok && appendId(path);
    config::IniFile ini(path);
    auto writeList = [&](const QString &section, const QStringList &entries) {
        // Clearing first matters when the list shrinks: going from three entries to two would
        // otherwise leave an old Files2 behind.
        ok = ok && ini.eraseSection(section);
        for (int i = 0; ok && i < entries.size(); ++i)
            ok = ini.writeString(section, QStringLiteral("Files%1").arg(i), entries.at(i));
    };
    writeList(kInclude, set.include);
    writeList(kExclude, set.exclude);
    ok = ok && ini.eraseSection(kWhere) && ini.writeString(kWhere, QStringLiteral("Location"), set.location)
         && ini.writeString(kWhere, QStringLiteral("BaseName"), set.baseName);
    auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    // Mode and Compression are written unchecked; the limits are applied on loading.
    ok = ok && ini.eraseSection(kHow) && ini.writeString(kHow, QStringLiteral("Mode"), QString::number(set.mode))
         && ini.writeString(kHow, QStringLiteral("Compression"), QString::number(set.compression))
         && ini.writeString(kHow, QStringLiteral("BackupOpenFiles"), flag(set.backupOpenFiles))
         && ini.writeString(kHow, QStringLiteral("SkipLocks"), flag(set.skipLocks))
         && ini.writeString(kHow, QStringLiteral("BackupHiddenFiles"), flag(set.backupHiddenFiles))
         && ini.writeString(kHow, QStringLiteral("EraseTarget"), flag(set.eraseTarget))
         && ini.writeString(kHow, QStringLiteral("Encryption"), flag(set.encryption))
         && ini.writeString(kHow, QStringLiteral("Verify"), flag(set.verify))
         && ini.writeString(kHow, QStringLiteral("CreateLog"), flag(set.createLog))
         && ini.writeString(kHow, QStringLiteral("Password"), password)
         && ini.writeString(kHow, QStringLiteral("Comment"), set.comment);
    return ok;
}

} // namespace backup
