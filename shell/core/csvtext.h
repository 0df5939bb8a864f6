#pragma once

// Comma-separated text as the program writes and reads it: a field that needs quoting is put
// between quote characters with every quote character inside it doubled, so that a value holding
// the delimiter, a quote or a line break reads back as one field.

#include <QChar>
#include <QString>
#include <QStringList>

namespace db {
class Field;
}

// `value` between `quote` characters, with each `quote` inside doubled.
QString CsvQuoted(const QString &value, QChar quote = QLatin1Char('"'));

// The fields of one line. A field that starts with `quote` runs to the matching closing quote
// (a doubled quote inside stands for one); text after the closing quote up to the next delimiter
// is kept. Unquoted fields are taken as they stand. An empty line gives one empty field.
QStringList SplitCsvLine(const QString &line, QChar delimiter = QLatin1Char(','), QChar quote = QLatin1Char('"'));

// RFC 4180, the dialect of the program's list export and CSV import: a field is quoted only when
// it holds the delimiter, a quote or a line break (quotes inside doubled); records end with CR LF.
// What CsvReader reads back from CsvRecordLine is the fields as they were written.
QString CsvField(const QString &value, QChar delimiter = QLatin1Char(','), QChar quote = QLatin1Char('"'));
// The fields as one record, CR LF included.
QString CsvRecordLine(const QStringList &fields, QChar delimiter = QLatin1Char(','), QChar quote = QLatin1Char('"'));

// Reads records from CSV text: fields separated by the delimiter, records by CR LF, a lone LF or
// a lone CR; a quoted field runs to its closing quote across delimiters and line breaks, which it
// keeps as they stand. A last line break ends the last record and starts none.
//
//   CsvReader csv(text);
//   while (!csv.atEnd()) { const QStringList fields = csv.next(); ... }
class CsvReader
{
public:
    explicit CsvReader(QString text, QChar delimiter = QLatin1Char(','), QChar quote = QLatin1Char('"'));
    bool atEnd() const { return m_pos >= m_text.size(); }
    // The next record (an empty line gives one empty field); empty when at the end.
    QStringList next();
    // The line (from 1) on which the record last returned by next() began; a quoted line break
    // inside a record counts, so that a message about a record names the line an editor shows.
    int lineNumber() const { return m_recordLine; }

private:
    QString m_text;
    qsizetype m_pos = 0;
    int m_recordLine = 0;
    int m_nextLine = 1;
    QChar m_delimiter;
    QChar m_quote;
};

// The text of a stored value as the program's CSV files hold it, the same on every machine
// (dates M/D/YYYY, numbers with a point, flags True and False); a null value gives nothing.
QString CsvValueText(const db::Field &field);
