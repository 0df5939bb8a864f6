/*
 * Turns a CSV data file into rows of a mailing list or of the client tables. LoadImport finds the
 * schema and mapping files beside the data file, checks the mapping against the schema and
 * converts each record into values indexed like the schema's fields. ImportMassMailList and
 * ImportClients pass that job to runImport, which calls back once per record; fillRow then fetches
 * each mapped value through MapValue and fits it to its column. A missing file or a bad mapping
 * throws ImportError and ends the load, whereas a bad record is skipped and listed as an
 * ImportProblem so that the others still go in.
 */
#include "correspondence/csvimport.h"

#include <cstdio>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

#include "clients/linearclient.h"
#include "clients/personkeys.h"
#include "clients/personrules.h"
#include "fieldnames/clientdata.h"
#include "platform/config/inifile.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/os/clock.h"
#include "platform/os/text1252.h"
#include "shell/core/csvtext.h"

namespace {

// The mapping target whose values fillRow gathers as note lines instead of writing them to a
// column. The list import stores the lines in the row's own column of this name, the client import
// in a CNOTE row.
const QString Comments = QStringLiteral("Comments");

} // namespace

// Prefers the exact name, then the first file that differs only in case, which matters on
// case-sensitive file systems. When neither exists the plain path comes back, so a caller still
// has to test for existence.
QString FileBeside(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (dir.exists(name))
        return dir.filePath(name);
    for (const QString &entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return dir.filePath(name);
}

namespace {

QString companionPath(const QString &dataPath, const QString &extension)
{
    return FileBeside(QFileInfo(dataPath).absolutePath(), ImportBaseName(dataPath) + extension);
}

std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// The day comes first, with or without leading zeros: "3/4/2020" is 3 April. Impossible dates such
// as "31/2/2020" give nullopt.
std::optional<QDate> importDate(const QString &text)
{
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("d/M/yyyy"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

std::optional<QTime> importTime(const QString &text)
{
    // The patterns are tried in turn and each must match the whole text, so "9:05" fails the first
    // and is taken by the second.
    for (const char *pattern : {"H:m:s", "H:m", "H:m:s.z"}) {
        const QTime t = QTime::fromString(text.trimmed(), QLatin1String(pattern));
        if (t.isValid())
            return t;
    }
    return std::nullopt;
}

std::optional<QDateTime> importTimestamp(const QString &text)
{
    const QString t = text.trimmed();
    // The first blank parts date from time. A date alone means midnight, but a blank followed by
    // an unreadable time fails the whole value rather than falling back to midnight.
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    const auto date = importDate(blank < 0 ? t : t.left(blank));
    if (!date)
        return std::nullopt;
    if (blank < 0)
        return QDateTime(*date, QTime(0, 0));
    const auto time = importTime(t.mid(blank + 1));
    return time ? std::optional<QDateTime>(QDateTime(*date, *time)) : std::nullopt;
}

// Words for the "is not ..." message of ReadImportData. Char, Bool and Unknown have none of their
// own because convertValue accepts any text for them.
const char *kindName(SchemaType type)
{
    switch (type) {
    case SchemaType::Float: return "a number";
    case SchemaType::Number: return "a whole number";
    case SchemaType::LongInt: return "a whole number";
    case SchemaType::Date: return "a date (dd/mm/yyyy)";
    case SchemaType::Time: return "a time (hh:mm:ss)";
    case SchemaType::Timestamp: return "a date and time (dd/mm/yyyy hh:mm:ss)";
    default: return "a value";
    }
}

// The value of one data-file text for a field; nullopt when it does not convert.
std::optional<QVariant> convertValue(const SchemaField &field, const QString &raw)
{
    // An empty text is a null value for every type, not a failed conversion, so empty columns
    // never cause a record to be skipped.
    if (raw.isEmpty())
        return QVariant();
    const QLocale c = QLocale::c();
    bool ok = false;
    switch (field.type) {
    case SchemaType::Char: {
        // Unescaping comes before the cut, so an escape counts as the one character it stands for:
        // with length 4, "ab%ncd" becomes a, b, line feed, c. A length of 0 or less means no
        // limit.
        QString text = UnescapeImportText(raw);
        if (field.length > 0 && text.size() > field.length)
            text.truncate(field.length);
        return QVariant(text);
    }
    case SchemaType::Float: {
        // The C locale keeps the decimal point a point whatever the user's regional settings are.
        const double v = c.toDouble(raw.trimmed(), &ok);
        return ok ? std::optional<QVariant>(v) : std::nullopt;
    }
    case SchemaType::Number: {
        const int v = c.toInt(raw.trimmed(), &ok);
        return ok ? std::optional<QVariant>(v) : std::nullopt;
    }
    case SchemaType::LongInt: {
        const qlonglong v = c.toLongLong(raw.trimmed(), &ok);
        return ok ? std::optional<QVariant>(v) : std::nullopt;
    }
    case SchemaType::Bool:
        // Only the exact word "True" is true; any other non-empty text is false and raises no
        // problem.
        return QVariant(raw == QLatin1String("True"));
    case SchemaType::Date:
        if (const auto d = importDate(raw))
            return QVariant(*d);
        return std::nullopt;
    case SchemaType::Time:
        if (const auto t = importTime(raw))
            return QVariant(*t);
        return std::nullopt;
    case SchemaType::Timestamp:
        if (const auto t = importTimestamp(raw))
            return QVariant(*t);
        return std::nullopt;
    // A type word the schema reader did not recognise does not stop the import: the value goes on
    // as unescaped text, without a length limit.
    case SchemaType::Unknown:
        break;
    }
    return QVariant(UnescapeImportText(raw));
}

} // namespace

// Gives the text form of a value for text columns, masks, joined sources and notes. Null becomes
// an empty text, and booleans use "True" and "False", the spelling that convertValue and forColumn
// test for.
QString ImportValueText(const QVariant &v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: return config::ini::formatFloat(v.toDouble());
    case QMetaType::QDate: return config::ini::formatDate(v.toDate());
    case QMetaType::QTime: return config::ini::formatTime(v.toTime());
    case QMetaType::QDateTime: return config::ini::formatDateTime(v.toDateTime());
    default: return v.toString();
    }
}

namespace {

QString valueText(const QVariant &v) { return ImportValueText(v); }

// `value` as the column `def` takes it. Text that is to become a date or time reads in the data
// file's own dialect, the way the same text would have read in a typed column.
QVariant forColumn(const db::FieldDef &def, const QVariant &value)
{
    if (def.isText())
        return valueText(value);
    // Values that convertValue already typed go to the column as they are. Only strings, which
    // come from Char or Unknown fields, constants, masks and joined sources, need the parsing
    // below.
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    // Blank text means no value for a column that is not text, so it becomes null instead of
    // failing as a date or number.
    if (text.trimmed().isEmpty())
        return QVariant();
    switch (def.type) {
    case db::FieldType::Date:
        if (const auto d = importDate(text))
            return *d;
        break;
    case db::FieldType::Time:
        if (const auto t = importTime(text))
            return *t;
        break;
    case db::FieldType::DateTime:
        if (const auto t = importTimestamp(text))
            return *t;
        break;
    case db::FieldType::Boolean:
        return text == QLatin1String("True");
    default:
        break;
    }
    // Text that could not be read as a date or time falls through to here unchanged, as do texts
    // for other column types. The column then judges it, and fillRow reports a refusal.
    return text;
}

bool isNoteTarget(const ImportMapping &m) { return m.target.compare(Comments, Qt::CaseInsensitive) == 0; }

// Puts the record's mapped values into the row in insert and gathers its note lines. Throws
// ImportProblem when a column refuses its value.
QStringList fillRow(const ImportJob &job, const ImportRecord &record, db::DataSet &row)
{
    QStringList notes;
    for (const ImportMapping &m : job.mappings) {
        const QVariant v = MapValue(job, m, record);
        // Note targets are handled before row.field is called, because the client import has no
        // column to look up for them. Empty values add no line, so a record without remarks yields
        // an empty list and no note.
        if (isNoteTarget(m)) {
            const QString text = valueText(v);
            if (!text.isEmpty())
                notes << m.source + QStringLiteral(": ") + text;
            continue;
        }
        db::Field f = row.field(m.target);
        try {
            f.setValue(forColumn(f.def(), v));
        } catch (const db::InvalidValueError &) {
            // Column 0 marks a problem of the whole record: the value may be a constant or come
            // from two fields, so there is no single file column to name.
            throw ImportProblem{record.line, 0,
                                QStringLiteral("%1 cannot take \"%2\"").arg(f.name(), valueText(v))};
        }
    }
    return notes;
}

// The shared loop of both imports: a savepoint per record, a commit every few hundred records so
// that a cancel (or a crash) keeps what was done, and each failure recorded by its line.
template <typename StoreRecord>
ImportResult runImport(db::Database &db, const ImportJob &job, const ImportProgress &progress, StoreRecord store)
{
    ImportResult result;
    // Starts from what ReadImportData already rejected, so the final counts and messages cover the
    // whole file and not just the records that reached the database.
    result.skipped = job.data.skipped;
    result.problems = job.data.problems;
    const int total = int(job.data.records.size());
    constexpr int BatchSize = 250;
    db::Transaction batch(db);
    int inBatch = 0;
    for (int i = 0; i < total; ++i) {
        const ImportRecord &record = job.data.records.at(i);
        try {
            // Nested in the batch transaction. When store throws, this object goes out of scope
            // without a commit, so the failed record is undone while the earlier ones of the batch
            // stay.
            db::Transaction row(db);
            store(record);
            row.commit();
            ++result.imported;
        } catch (const ImportProblem &p) {
            ++result.skipped;
            result.problems << p;
        } catch (const db::Error &e) {
            ++result.skipped;
            result.problems << ImportProblem{record.line, 0, e.message()};
        }
        // Failed records count towards the batch too. With 600 records there are commits after 250
        // and 500, and the one behind the loop covers the last 100.
        if (++inBatch >= BatchSize) {
            batch.commit();
            batch.begin();
            inBatch = 0;
        }
        if (progress && !progress(i + 1, total)) {
            // Progress is asked after the record is done, so stopping at the last record is no
            // cancellation: with 10 records, a stop after the tenth leaves the flag false, after
            // the ninth sets it.
            result.cancelled = i + 1 < total;
            break;
        }
    }
    // Reached after a cancel as well, which is how the records done since the last batch commit
    // are kept.
    batch.commit();
    return result;
}

// Called from the catch blocks of both imports. The failure may come before, during or after the
// post, so the row is cancelled only if it is still being edited.
void cancelIfEditing(db::DataSet &ds)
{
    if (ds.isEditing())
        ds.cancel();
}

} // namespace

// ---- the file trio

QString ImportBaseName(const QString &dataPath)
{
    const QString name = QFileInfo(dataPath).fileName();
    // Cuts at the first dot, not the last: "clients.2.csv" gives "clients", so its companions are
    // clients.SCH and clients.MAP. The same name is the schema section that LoadImport reads.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString ImportSchemaPath(const QString &dataPath) { return companionPath(dataPath, QStringLiteral(".SCH")); }
QString ImportMappingPath(const QString &dataPath) { return companionPath(dataPath, QStringLiteral(".MAP")); }

// ---- schema files

QStringList SchemaTypeWords()
{
    // SchemaTypeOf casts a word's position in this list to SchemaType, so the order here must stay
    // the order of the enum's values.
    return {QStringLiteral("CHAR"), QStringLiteral("FLOAT"), QStringLiteral("NUMBER"), QStringLiteral("BOOL"),
            QStringLiteral("LONGINT"), QStringLiteral("DATE"), QStringLiteral("TIME"), QStringLiteral("TIMESTAMP")};
}

SchemaType SchemaTypeOf(const QString &word)
{
    const int i = int(SchemaTypeWords().indexOf(word.trimmed().toUpper()));
    return i < 0 ? SchemaType::Unknown : SchemaType(i);
}

// The first match wins, ignoring case. Only the searched name is trimmed here, as ReadImportSchema
// has already trimmed the stored ones. Callers treat -1 as "no such field".
int ImportSchema::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

ImportSchema ReadImportSchema(const QString &schemaPath, const QString &section)
{
    const config::IniFile ini(schemaPath);
    ImportSchema s;
    s.fileType = ini.readString(section, QStringLiteral("Filetype"), s.fileType);
    s.delimiter = ini.readString(section, QStringLiteral("Delimiter"), s.delimiter);
    s.separator = ini.readString(section, QStringLiteral("Separator"), s.separator);
    s.charSet = ini.readString(section, QStringLiteral("CharSet"), s.charSet);
    // Fields are numbered from 1 without gaps, and the first missing number ends the list: with
    // Field1, Field2 and Field4 present, two fields are read.
    for (int n = 1;; ++n) {
        const QString key = QStringLiteral("Field%1").arg(n);
        if (!ini.valueExists(section, key))
            break;
        const QStringList parts = ini.readString(section, key).split(QLatin1Char(','));
        if (parts.size() < 5)
            throw ImportError(QStringLiteral("%1 of the schema file needs five parts: Name,Type,Length,Decimals,Offset").arg(key));
        // Length and decimals must be whole numbers or the schema is refused. The offset is more
        // lenient and falls back to 0, since data columns are found by their header names and not
        // by position.
        const auto length = wholeNumber(parts.at(2));
        const auto decimals = wholeNumber(parts.at(3));
        if (!length || !decimals)
            throw ImportError(QStringLiteral("%1 of the schema file: \"%2\" is not a valid integer value")
                                  .arg(key, !length ? parts.at(2).trimmed() : parts.at(3).trimmed()));
        SchemaField f;
        f.name = parts.at(0).trimmed();
        f.typeWord = parts.at(1).trimmed();
        f.type = SchemaTypeOf(f.typeWord);
        f.length = *length;
        f.decimals = *decimals;
        f.offset = wholeNumber(parts.at(4)).value_or(0);
        s.fields << f;
    }
    return s;
}

QString SchemaFieldLine(const SchemaField &field)
{
    return QStringLiteral("%1,%2,%3,%4,%5")
        .arg(field.name, field.typeWord, QString::number(field.length), QString::number(field.decimals),
             QString::number(field.offset));
}

// Works on a copy beside the real file, so a failure part way leaves the old schema in place. The
// schema is taken by value because the offsets are recalculated in it while the caller's own stays
// as it was.
void WriteImportSchema(const QString &schemaPath, const QString &section, ImportSchema schema)
{
    const QString temporary = schemaPath + QStringLiteral(".new");
    // QFile::copy does not overwrite, so a temporary file left from an earlier run has to go
    // first. Copying the existing file keeps its other sections; only the given one is erased and
    // rewritten.
    QFile::remove(temporary);
    if (QFile::exists(schemaPath) && !QFile::copy(schemaPath, temporary))
        throw ImportError(QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(schemaPath)));
    bool written = true;
    {
        config::IniFile ini(temporary);
        // Erasing the section first removes old FieldN keys. Otherwise, after shortening a schema
        // from five fields to three, Field4 and Field5 would still be read back.
        ini.eraseSection(section);
        written = ini.writeString(section, QStringLiteral("Filetype"), schema.fileType)
                  && ini.writeString(section, QStringLiteral("Delimiter"), schema.delimiter)
                  && ini.writeString(section, QStringLiteral("Separator"), schema.separator)
                  && ini.writeString(section, QStringLiteral("CharSet"), schema.charSet);
        int offset = 0;
        for (int i = 0; written && i < schema.fields.size(); ++i) {
            SchemaField &f = schema.fields[i];
            // Each offset is the sum of the lengths before it, whatever the caller passed: lengths
            // 10, 20 and 5 give offsets 0, 10 and 30.
            f.offset = offset;
            offset += f.length;
            written = ini.writeString(section, QStringLiteral("Field%1").arg(i + 1), SchemaFieldLine(f));
        }
    }
    // The rename replaces the old file in one step: a reader sees the old schema or the new one.
    if (!written || std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(schemaPath).constData()) != 0) {
        QFile::remove(temporary);
        throw ImportError(QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(schemaPath)));
    }
}

void WriteImportMapping(const QString &mappingPath, const QStringList &lines)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // write leaves the old mapping intact. Earlier write errors also show up there, which is why
    // the result of write is not tested.
    QSaveFile f(mappingPath);
    if (f.open(QIODevice::WriteOnly)) {
        QString text;
        for (const QString &line : lines)
            text += line + QStringLiteral("\r\n");
        // Names a code page cannot hold keep the file UTF-8, marked so that the import reads it so.
        f.write(os::fitsWindows1252(text) ? os::toWindows1252(text) : QByteArray("\xEF\xBB\xBF") + text.toUtf8());
        if (f.commit())
            return;
    }
    throw ImportError(QStringLiteral("Cannot write %1:\r%2").arg(QDir::toNativeSeparators(mappingPath), f.errorString()));
}

// ---- data files

QString ImportProblem::text() const
{
    // Columns count from 1; 0 means the problem belongs to the record as a whole.
    if (column > 0)
        return QStringLiteral("Line %1, column %2: %3").arg(line).arg(column).arg(message);
    return QStringLiteral("Line %1: %2").arg(line).arg(message);
}

QString ReadImportText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("Cannot read %1:\r%2").arg(QDir::toNativeSeparators(path), f.errorString()));
    return os::decodeExternalText(f.readAll());
}

// Resolves the escapes %0 (null character), %c (carriage return), %n (line feed) and %% (a percent
// sign). It reads left to right in one pass, so "%%n" becomes "%n" and is not taken for a line
// feed afterwards.
QString UnescapeImportText(const QString &text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('%') || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar e = text.at(i + 1);
        if (e == QLatin1Char('0'))
            out += QChar(0);
        else if (e == QLatin1Char('c'))
            out += QLatin1Char('\r');
        else if (e == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (e == QLatin1Char('%'))
            out += QLatin1Char('%');
        else {
            // An unknown escape keeps its percent sign, and the next character is read normally:
            // "5%x" stays "5%x". A percent sign at the very end is kept in the same way.
            out += c;
            continue;
        }
        ++i;
    }
    return out;
}

// The first line that is not blank names the columns; each later one becomes a record or a
// problem. The values follow the order of the schema's fields, not of the file's columns, so
// MapValue can index them by fieldIndex.
ImportData ReadImportData(const QString &text, const ImportSchema &schema)
{
    ImportData data;
    CsvReader csv(text);
    auto blank = [](const QStringList &f) { return f.size() == 1 && f.first().isEmpty(); };
    QVector<int> fieldOfColumn;
    bool haveHeader = false;
    int number = 0;
    while (!csv.atEnd()) {
        const QStringList fields = csv.next();
        if (blank(fields))
            continue;
        if (!haveHeader) {
            // Remembers which schema field each column feeds. A header name the schema lacks gives
            // -1, and that column is passed over in every record.
            for (const QString &name : fields)
                fieldOfColumn << schema.fieldIndex(name);
            haveHeader = true;
            continue;
        }
        ImportRecord record;
        record.line = csv.lineNumber();
        // Counted from 0 before the values are checked, so a rejected record uses up its number:
        // if the second of three fails, the others keep 0 and 2.
        record.number = number++;
        // One slot per schema field, null until filled. A field without a column, or a record
        // shorter than the header, therefore leaves nulls, and MapValue can index without a range
        // check.
        record.values.resize(schema.fields.size());
        bool ok = true;
        // Values beyond the last header column are ignored.
        for (int c = 0; c < fields.size() && c < fieldOfColumn.size(); ++c) {
            const int f = fieldOfColumn.at(c);
            if (f < 0)
                continue;
            const SchemaField &field = schema.fields.at(f);
            const auto v = convertValue(field, fields.at(c));
            if (!v) {
                data.problems << ImportProblem{record.line, c + 1,
                                               QStringLiteral("%1 \"%2\" is not %3")
                                                   .arg(field.name, fields.at(c), QLatin1String(kindName(field.type)))};
                // The first bad value rejects the record, so each skipped record reports one
                // problem here.
                ok = false;
                break;
            }
            record.values[f] = *v;
        }
        if (ok)
            data.records << record;
        else
            ++data.skipped;
    }
    return data;
}

// ---- mapping files

QList<ImportMapping> ParseImportMapping(const QString &text)
{
    QList<ImportMapping> out;
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        // A mapping line reads target=source or target=source,mask. Anything past 64 characters is
        // dropped before it is split, and lines without "=" are skipped without a message.
        line.truncate(64);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        ImportMapping m;
        m.line = line;
        m.target = line.left(eq).trimmed().left(20);
        const QString rest = line.mid(eq + 1);
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        // The limit of 20 characters covers the whole source, including both names and the plus
        // sign of a joined one. The mask is cut to 20 too but not trimmed, because blanks in it
        // hold positions.
        m.source = (comma < 0 ? rest : rest.left(comma)).trimmed().left(20);
        if (comma >= 0)
            m.mask = rest.mid(comma + 1).left(20);
        out << m;
    }
    return out;
}

// The allowed left sides of a mapping, which MappingProblems compares without regard to case. The
// client list has no ClientID, because ImportClients assigns that number itself.
QStringList ImportTargets(ImportKind kind)
{
    if (kind == ImportKind::List)
        return QStringLiteral("ClientID LastName FirstName MI Company Address1 Address2 City State ZipCode PlusFour "
                              "PhoneHome PhoneOffice PhoneFax Email DOB SSN Tag Greeting Title Comments")
            .split(QLatin1Char(' '));
    return QStringLiteral("CustomerNo LastName FirstName MI Company Address1 Address2 City State ZipCode PlusFour "
                          "Aaddress1 Aaddress2 Acity Astate AzipCode AplusFour Home Office OfficeExt Fax Cellular "
                          "Pager Extra1 Extra2 Email Sex Height Weight Occupation DOB SSN EnableGroup Tag "
                          "PreferredPhone PreferredPhoneName Greeting ReportCompany Anniversary Title "
                          "PrintAltAddress LastChanged AgentName AgentNo TaxId IsVykAcct Status SocialCode "
                          "StateCode Assistant BestCallTime DriversLic County EmployDate TermDate GrossIncome "
                          "BirthState TimeAtAddr Comments")
        .split(QLatin1Char(' '));
}

// Gathers every problem instead of stopping at the first, so the person can correct the mapping in
// one go.
QStringList MappingProblems(const QList<ImportMapping> &mappings, const ImportSchema &schema, ImportKind kind)
{
    QStringList problems;
    const QStringList targets = ImportTargets(kind);
    for (const ImportMapping &m : mappings) {
        if (!targets.contains(m.target, Qt::CaseInsensitive))
            problems << QStringLiteral("%1: \"%2\" is not a field the import can fill").arg(m.line, m.target);
        // A mask starting with "$" is a constant, so its source is never looked up and need not
        // exist in the schema.
        if (m.mask.startsWith(QLatin1Char('$')))
            continue;
        // Must split sources as MapValue does: a plus sign joins two fields only when there is no
        // mask. With a mask, the whole source is taken as one field name.
        const qsizetype plus = m.mask.isEmpty() ? m.source.indexOf(QLatin1Char('+')) : -1;
        const QStringList names = plus < 0 ? QStringList{m.source} : QStringList{m.source.left(plus), m.source.mid(plus + 1)};
        for (const QString &name : names)
            if (schema.fieldIndex(name) < 0)
                problems << QStringLiteral("%1: \"%2\" is not a field of the schema").arg(m.line, name.trimmed());
    }
    return problems;
}

// Lays the value over the part of the mask before the first ";". "999-999-9999" turns "5551234567"
// into "555-123-4567". Placeholders take whatever character comes next, without checking that it
// is a digit or letter, and the walk ends when mask or value runs out, so "555" gains no trailing
// dash.
QString FormatMaskText(const QString &mask, const QString &value)
{
    const QString pattern = mask.section(QLatin1Char(';'), 0, 0);
    enum class Case { Keep, Upper, Lower } letterCase = Case::Keep;
    QString out;
    qsizetype v = 0;
    for (qsizetype i = 0; i < pattern.size() && v < value.size(); ++i) {
        const QChar p = pattern.at(i);
        switch (p.unicode()) {
        case '!':
            continue;
        case '>':
            // "<>" is not the pair looked for here: it is ">" directly followed by "<" that
            // returns to unchanged case, and the extra step of i consumes both characters. A lone
            // ">" puts the following letters in upper case.
            letterCase = i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('<') ? (++i, Case::Keep) : Case::Upper;
            continue;
        case '<':
            letterCase = Case::Lower;
            continue;
        case '0': case '9': case '#': case 'L': case 'l': case 'A': case 'a': case 'C': case 'c': {
            QChar ch = value.at(v++);
            if (letterCase == Case::Upper)
                ch = ch.toUpper();
            else if (letterCase == Case::Lower)
                ch = ch.toLower();
            out += ch;
            continue;
        }
        case '\\':
            // A backslash makes the next mask character a literal, even one that is otherwise a
            // placeholder. The default branch reads the pattern at i again because p still holds
            // the backslash.
            if (++i >= pattern.size())
                continue;
            [[fallthrough]];
        default:
            // A literal stands at its place; the value's own copy of it is taken as that literal.
            out += pattern.at(i);
            // Keeps separators from doubling: "555-1234567" under "999-999-9999" also gives
            // "555-123-4567". The loop condition guarantees that v is still inside the value.
            if (value.at(v) == pattern.at(i))
                ++v;
        }
    }
    // Characters beyond the end of the mask are appended, so a long value is not cut.
    return out + value.mid(v);
}

QString ApplyImportMask(const QString &maskIn, const QString &valueIn)
{
    // "!" only says where an edit control puts its blanks; left in, it would shift every position
    // the steps below compare by one.
    QString mask = maskIn.startsWith(QLatin1Char('!')) ? maskIn.mid(1) : maskIn;
    QString v = valueIn;
    // Each X deletes the character at its place from both mask and value, which keeps the two
    // aligned: "X999" with "1555" becomes "999" with "555". Where the value is shorter, only the
    // mask loses its X.
    for (qsizetype p = mask.indexOf(QLatin1Char('X')); p >= 0; p = mask.indexOf(QLatin1Char('X'))) {
        mask.remove(p, 1);
        if (p < v.size())
            v.remove(p, 1);
    }
    for (qsizetype p = 0; p < v.size() && p < mask.size(); ++p)
        if (v.at(p) == QLatin1Char(' '))
            v[p] = mask.at(p);
    // Taken before any insertion, so dashes are added only within the value's original length. For
    // "5551234567" under "999-999-9999" the reach is 10: dashes go in at 3 and 7, the second found
    // correctly because the first has already shifted the value.
    const qsizetype reach = std::min(mask.size(), v.size());
    for (qsizetype p = 0; p < reach; ++p)
        if (mask.at(p) == QLatin1Char('-') && (p >= v.size() || v.at(p) != QLatin1Char('-')))
            v.insert(p, QLatin1Char('-'));
    return FormatMaskText(mask, v);
}

// ---- the run

ImportJob LoadImport(const QString &dataPath, ImportKind kind)
{
    // Nothing is written to a database here. Both companion files must exist before either is
    // read, and the mapping must pass its check before the data file is opened; bad records do not
    // throw but are kept in job.data.
    ImportJob job;
    job.kind = kind;
    job.dataPath = dataPath;
    const QString schemaPath = ImportSchemaPath(dataPath);
    if (!QFileInfo::exists(schemaPath))
        throw ImportError(QStringLiteral("Schema File Not Found"));
    const QString mappingPath = ImportMappingPath(dataPath);
    if (!QFileInfo::exists(mappingPath))
        throw ImportError(QStringLiteral("Field Mapping File Not Found"));
    job.schema = ReadImportSchema(schemaPath, ImportBaseName(dataPath));
    job.mappings = ParseImportMapping(ReadImportText(mappingPath));
    const QStringList problems = MappingProblems(job.mappings, job.schema, kind);
    if (!problems.isEmpty())
        throw ImportError(QStringLiteral("The mapping file cannot be used:\r") + problems.join(QLatin1Char('\r')));
    job.data = ReadImportData(ReadImportText(dataPath), job.schema);
    return job;
}

// Four cases, tested in this order: a constant, a masked field, a single field, and two joined
// fields. Only the single field keeps the type convertValue gave it; the others return text, which
// forColumn parses again for typed columns.
QVariant MapValue(const ImportJob &job, const ImportMapping &m, const ImportRecord &record)
{
    auto value = [&](const QString &name) {
        const int f = job.schema.fieldIndex(name);
        return f < 0 ? QVariant() : record.values.at(f);
    };
    if (m.mask.startsWith(QLatin1Char('$')))
        return m.mask.mid(1);
    if (!m.mask.isEmpty())
        return ApplyImportMask(m.mask, valueText(value(m.source)));
    const qsizetype plus = m.source.indexOf(QLatin1Char('+'));
    if (plus < 0)
        return value(m.source);
    // Empty halves are left out, so joining "Ann" with an empty initial gives "Ann" and no
    // trailing blank.
    QStringList parts;
    for (const QString &name : {m.source.left(plus), m.source.mid(plus + 1)}) {
        const QString text = valueText(value(name));
        if (!text.isEmpty())
            parts << text;
    }
    return parts.join(QLatin1Char(' '));
}

// Notes stay in the list row itself, one line per mapped remark, so each record is a single insert
// and post.
ImportResult ImportMassMailList(db::Database &dbMM, const QString &listName, const ImportJob &job,
                                const ImportProgress &progress)
{
    db::Table list(dbMM, listName);
    list.open();
    list.disableControls();
    return runImport(dbMM, job, progress, [&](const ImportRecord &record) {
        try {
            list.insert();
            const QStringList notes = fillRow(job, record, list);
            if (!notes.isEmpty())
                list.field(Comments).setString(notes.join(QLatin1Char('\n')));
            list.post();
        } catch (...) {
            // The edit is ended before the error goes on to runImport; otherwise the next record's
            // insert would meet a row still being edited.
            cancelIfEditing(list);
            throw;
        }
    });
}

// A record may write a CLIENT row, its linear mirror and a CNOTE row. All of it happens inside one
// callback, so runImport's savepoint covers every part.
ImportResult ImportClients(db::Database &dbPELK, const ImportJob &job, const ImportProgress &progress)
{
    db::Table client(dbPELK, QStringLiteral("CLIENT"));
    db::Table note(dbPELK, QStringLiteral("CNOTE"));
    // The same rules as every client the client screen makes and saves.
    client.onNewRecord = [](db::DataSet &ds) { SetNewClientDefaults(ds); };
    client.beforePost = [](db::DataSet &ds) { ApplyClientPostRules(ds); };
    client.open();
    note.open();
    client.disableControls();
    note.disableControls();
    return runImport(dbPELK, job, progress, [&](const ImportRecord &record) {
        try {
            client.insert();
            const QStringList notes = fillRow(job, record, client);
            // Drawn only after fillRow succeeded, so a record with a refused value does not ask
            // for a number. DependentID 0 marks the client's own row.
            const int id = GetNextClientID(dbPELK);
            client.field(CLIENT::ClientID).setInteger(id);
            client.field(CLIENT::DependentID).setInteger(0);
            client.post();
            // Inside the record's savepoint: a client whose mirror row or note cannot be written
            // is taken back whole and reported, rather than left half made.
            MirrorLinearClient(client, lcInsert);
            if (!notes.isEmpty()) {
                note.insert();
                note.field(CNOTE::ClientID).setInteger(id);
                note.field(CNOTE::DependentID).setInteger(0);
                // The record number keeps these descriptions apart when several clients are
                // imported within the same second.
                note.field(CNOTE::NoteDesc).setString(QString::number(record.number) + QStringLiteral(" - ")
                                                      + os::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                note.field(CNOTE::NoteText).setString(notes.join(QLatin1Char('\n')));
                note.post();
            }
        } catch (...) {
            // Either table can be the one that failed, so both are checked before the error is
            // passed on.
            cancelIfEditing(client);
            cancelIfEditing(note);
            throw;
        }
    });
}
