#pragma once

// The rows the installed System database ships with. They live in data files, one per table
// ("<TABLE>.json" in the systemdata folder: a JSON array of objects, one object per row, keyed by
// column name), so that rows can be added without touching code. Values are JSON strings for
// VARCHAR columns, numbers for numeric ones and null for an empty value; a column left out is empty.

#include <stdexcept>

#include <QList>
#include <QString>
#include <QVariant>

#include "platform/db/schema.h"

namespace schema {

// A data file that cannot be used: its message names the file, the row and the column at fault.
class SystemDataError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct SeedRow
{
    QStringList columns;  // in the table's column order
    QVariantList values;  // typed for the column: QString, qint64, double or null
};

struct SeedTable
{
    const db::TableDef *table = nullptr;
    QString sourceFile;
    QList<SeedRow> rows;   // in file order
};

// Reads and checks every data file of the folder, in the order the System tables are created.
// A file for a table that is not shipped, an unknown column, a value of the wrong kind or a text
// longer than its column is an error: the shipped file is made exactly as written or not at all.
QList<SeedTable> readSystemData(const QString &folder);

} // namespace schema
