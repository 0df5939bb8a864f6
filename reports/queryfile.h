#pragma once

// The query tool's print layout and its query files (.iqf): the SQL of a query, the database it
// runs on and the layout it prints in, kept together in a plain text file of one value per line.
//
//   QueryFile f;
//   f.database = file;  f.sql = {"SELECT * FROM LCLIENT"};  f.settings = layout;
//   WriteQueryFile(f, path);                         // throws QueryFileError when it cannot
//   QString why;
//   if (std::optional<QueryFile> back = ReadQueryFile(path, &why)) ...   // whole, or nothing

#include <array>
#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

#include "platform/report/fonts.h"

namespace reports {

// The print layout of the current result, shared by the query tool and its print window.
struct QueryPrintSettings
{
    enum Section { TitleFont = 0, HeadingFont = 1, BodyFont = 2 };

    int Orientation = 0;          // 0 portrait, 1 landscape
    double LeftMargin = 1.0;      // inches
    int LinesLeftForNewPage = 0;  // a new page starts when fewer lines than this are left
    // One entry per result column, in print order.
    QStringList ColumnFieldNames;
    QStringList ColumnTitles;
    QStringList ColumnSizes;      // inches as decimal text, "1.0" when new
    QStringList ColumnChecks;     // "1" printed, "0" not
    QStringList TitleLines;
    std::array<report::FontSpec, 3> SectionFonts;

    // Every column of a fresh result: titled by its field name, "1.0" inch wide, not printed.
    void resetColumns(const QStringList &fieldNames);
    bool operator==(const QueryPrintSettings &other) const = default;
};

struct QueryFile
{
    QString database;     // the database file the query runs on
    QStringList sql;      // the lines of the SQL as typed
    QueryPrintSettings settings;
};

// A query file that cannot be written.
class QueryFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The file's bytes: UTF-8 behind a byte-order mark (so that names in other scripts come back as
// they were), lines ended by CR LF.
QByteArray QueryFileBytes(const QueryFile &file);
// Reads the whole text before anything is taken from it: a file that ends early, holds a letter
// where a number is due or more lines than its counts say is refused whole (nullopt, with the line
// at fault in `error`). A file without byte-order mark is read as Windows-1252; a margin written
// with a decimal comma is read as well.
std::optional<QueryFile> ParseQueryFile(const QByteArray &bytes, QString *error = nullptr);

void WriteQueryFile(const QueryFile &file, const QString &path);
std::optional<QueryFile> ReadQueryFile(const QString &path, QString *error = nullptr);

// The font colour as the file keeps it: one integer with red in its low byte, blue in its third.
int ColorNumber(const QColor &color);
QColor ColorFromNumber(int number);

} // namespace reports
