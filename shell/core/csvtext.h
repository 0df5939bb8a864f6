#pragma once

// Comma-separated text as the program writes and reads it: a field that needs quoting is put
// between quote characters with every quote character inside it doubled, so that a value holding
// the delimiter, a quote or a line break reads back as one field.

#include <QChar>
#include <QString>
#include <QStringList>

// `value` between `quote` characters, with each `quote` inside doubled.
QString CsvQuoted(const QString &value, QChar quote = QLatin1Char('"'));

// The fields of one line. A field that starts with `quote` runs to the matching closing quote
// (a doubled quote inside stands for one); text after the closing quote up to the next delimiter
// is kept. Unquoted fields are taken as they stand. An empty line gives one empty field.
QStringList SplitCsvLine(const QString &line, QChar delimiter = QLatin1Char(','), QChar quote = QLatin1Char('"'));
