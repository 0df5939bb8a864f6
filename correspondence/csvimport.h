#pragma once

// The CSV import: a comma-separated data file read by its schema file (.SCH) and written into a
// mass-mailing list or into the client file by its mapping file (.MAP), both lying beside the data
// file under the same name. Everything here is headless; the import dialog and the two editors
// call it.
//
//   ImportJob job = LoadImport(dataPath, ImportKind::Clients);   // throws ImportError
//   ImportResult r = ImportClients(ctx.dbPELK, job, [&](int done, int total) { return !cancelled; });
//
// Each record is stored whole or not at all: a value that does not convert, a value a column
// refuses or a database error skips that record, which is counted and reported by its line in the
// data file, and the run goes on. A cancel keeps every record stored before it.

#include <functional>
#include <stdexcept>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace db {
class Database;
}

enum class ImportKind { List = 0, Clients = 1 };

// A fault of the companion files or of the data file as a whole; nothing was imported.
class ImportError : public std::runtime_error
{
public:
    explicit ImportError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// ---- the file trio

// The data file's name up to its first dot (the folder's dots do not count): the schema's
// section name and the companion files' base name.
QString ImportBaseName(const QString &dataPath);
// The file `name` of `folder`, or a file there whose name differs only in letter case (files made
// on systems that ignore case); `folder/name` when there is none.
QString FileBeside(const QString &folder, const QString &name);
// The schema and mapping files of a data file: its folder, its base name, ".SCH" / ".MAP". An
// existing file whose name differs only in letter case is found too.
QString ImportSchemaPath(const QString &dataPath);
QString ImportMappingPath(const QString &dataPath);

// ---- schema files

enum class SchemaType { Char, Float, Number, Bool, LongInt, Date, Time, Timestamp, Unknown };

// The eight type words in the order the editors offer them.
QStringList SchemaTypeWords();
SchemaType SchemaTypeOf(const QString &word); // Unknown for any other word

struct SchemaField
{
    QString name;
    QString typeWord;
    SchemaType type = SchemaType::Unknown;
    int length = 0;
    int decimals = 0;
    int offset = 0;
};

struct ImportSchema
{
    QString fileType = QStringLiteral("VARYING");
    QString delimiter = QStringLiteral("\"");
    QString separator = QStringLiteral(",");
    QString charSet = QStringLiteral("ASCII");
    QList<SchemaField> fields;

    int fieldIndex(const QString &name) const; // case-insensitive; -1 when none
};

// Reads the section `section` (any case) of the schema file: its settings and Field1, Field2, ...
// up to the first missing number. A field line without its five parts, or whose length or
// decimals is not a number, throws ImportError naming the key. A missing section gives the
// defaults and no fields.
ImportSchema ReadImportSchema(const QString &schemaPath, const QString &section);

// The value of a FieldN line.
QString SchemaFieldLine(const SchemaField &field);

// Writes the section `section` of the schema file anew (other sections stay): the settings, then
// one FieldN line per field numbered from 1, each offset the sum of the lengths before it. The
// file is written under a temporary name and renamed when whole; throws ImportError when it
// cannot be written.
void WriteImportSchema(const QString &schemaPath, const QString &section, ImportSchema schema);

// ---- data files

// One problem of one record: its line in the data file, the column (from 1; 0 when the problem is
// not about a data column) and what went wrong.
struct ImportProblem
{
    int line = 0;
    int column = 0;
    QString message;

    QString text() const;
};

struct ImportRecord
{
    int line = 0;             // where it starts in the data file
    int number = 0;           // its place among the file's records, from 0
    QVector<QVariant> values; // one per schema field; null for an empty value or no column
};

struct ImportData
{
    QList<ImportRecord> records; // the records that read cleanly
    QList<ImportProblem> problems;
    int skipped = 0;             // records left out for a value that did not convert
};

// The text of a data file: UTF-8 after a byte-order mark, else Windows-1252. Throws ImportError
// when the file cannot be read.
QString ReadImportText(const QString &path);

// The records of a data file's text by `schema`: the header line names the columns (matched
// without regard to case; unknown columns are ignored), blank lines are skipped, text values lose
// their escapes (%0 %c %n %%), BOOL is true for exactly "True", numbers use ".", dates are
// dd/mm/yyyy, times hh:mm[:ss]. A record with a value that does not convert is reported and left
// out.
ImportData ReadImportData(const QString &text, const ImportSchema &schema);

// A value of a record as text: dates M/D/YYYY, numbers with a point, flags True and False.
QString ImportValueText(const QVariant &value);

// "%0", "%c", "%n" and "%%" as NUL, CR, LF and "%"; any other "%" stays as it stands.
QString UnescapeImportText(const QString &text);

// ---- mapping files

struct ImportMapping
{
    QString line;   // the line as it stands (cut to 64 characters)
    QString target;
    QString source;
    QString mask;
};

// The mapping lines of a .MAP file's text in file order; blank lines and lines without "=" are
// skipped.
QList<ImportMapping> ParseImportMapping(const QString &text);

// Replaces the mapping file with `lines`, one a line, whole or not at all; throws ImportError.
void WriteImportMapping(const QString &mappingPath, const QStringList &lines);

// The target names the mapping editor offers and the import accepts: 21 for a list, 59 for clients.
QStringList ImportTargets(ImportKind kind);

// The problems that would make every record fail, found before anything is imported: a target not
// among ImportTargets, a source that names no schema field. Empty when the mapping can run.
QStringList MappingProblems(const QList<ImportMapping> &mappings, const ImportSchema &schema, ImportKind kind);

// The edit-mask language of the data-entry fields: "pattern;saveLiterals;blank". Characters of
// `value` fill the pattern's character positions in turn; literals are placed at their positions
// (a value character equal to the literal there is taken as it); ">" and "<" change case. Value
// characters beyond the pattern are kept at the end.
QString FormatMaskText(const QString &mask, const QString &value);

// The value of a masked mapping line: positions under "X" dropped, blanks filled from the mask,
// dashes aligned, then FormatMaskText.
QString ApplyImportMask(const QString &mask, const QString &value);

// ---- the run

struct ImportJob
{
    ImportKind kind = ImportKind::List;
    QString dataPath;
    ImportSchema schema;
    ImportData data;
    QList<ImportMapping> mappings;
};

// Reads the trio of `dataPath`; throws ImportError ("Schema File Not Found", "Field Mapping File
// Not Found", a bad field line, the mapping's problems, an unreadable data file).
ImportJob LoadImport(const QString &dataPath, ImportKind kind);

// The value of one mapping line for a record: a constant, the masked value, one field's value
// (typed), or "A+B" as the non-empty texts joined by a blank.
QVariant MapValue(const ImportJob &job, const ImportMapping &mapping, const ImportRecord &record);

struct ImportResult
{
    int imported = 0;
    int skipped = 0;          // records of the data file not stored (conversion and storing)
    bool cancelled = false;
    QList<ImportProblem> problems;
};

// Called after each record with the records done and the total; false cancels the run, keeping
// what was stored.
using ImportProgress = std::function<bool(int done, int total)>;

// Appends one row per record to the list `listName` of the mass-mailing database; the Comments
// mappings become the row's notes, one "Source: value" line each.
ImportResult ImportMassMailList(db::Database &dbMM, const QString &listName, const ImportJob &job,
                                const ImportProgress &progress = {});

// Adds one client per record to the client file: the new-client defaults, the mapped columns, a
// number from the shared counter, DependentID 0, the client save rules, its LCLIENT row and, when
// the Comments mappings give text, a CNOTE note "n - yyyy-mm-dd hh:mm:ss". A client is stored with
// its mirror row and its note or not at all.
ImportResult ImportClients(db::Database &dbPELK, const ImportJob &job, const ImportProgress &progress = {});
