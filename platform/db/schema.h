#pragma once

// Declarative description of a table: the one source from which CREATE TABLE text, the field
// types of the dataset layer and the checks of the administration tools are all produced.

#include <QList>
#include <QString>
#include <QStringList>

namespace db {

struct ColumnDef
{
    QString name;   // as the program names it, mixed case ("ClientID")
    QString type;   // as declared: "VARCHAR(25)", "INTEGER", "SMALLINT", "DATE", "TIME", "DATETIME",
                    // "LOGICAL", "CURRENCY", "FLOAT", "MEMO", "BLOB", "AUTOINC"
};

struct IndexDef
{
    QString name;        // "idxPrimaryKey" or "By..." (the layer qualifies it per table in the file)
    QStringList fields;  // in order, all ascending
    bool primary = false;
    bool unique = false; // the primary index is always unique
    bool caseInsensitive = false; // text fields compared and ordered without regard to letter case
};

// Rows that may no longer change once a column holds a mark (a note locked for good). The layer
// guards them with two triggers of its own, "<TABLE>.frozen.update" and "<TABLE>.frozen.delete",
// made with the table: an update that changes one of `columns` of a marked row, and the delete of
// a marked row, are refused with `message` (db::FrozenRowError), whichever path of the program or
// tool runs them. Columns not listed (the owner's key, which a move of the owner changes) may
// still change.
struct FrozenRowsDef
{
    QString markColumn;  // the column that holds the mark
    QString mark;        // text whose presence in markColumn freezes the row
    QStringList columns; // what an update of a frozen row may not change
    QString message;     // the engine's error text

    bool isSet() const { return !markColumn.isEmpty(); }
};

struct TableDef
{
    QString name;        // upper case ("CLIENT")
    QList<ColumnDef> columns;
    QList<IndexDef> indexes;
    FrozenRowsDef frozenRows; // none unless set

    const ColumnDef *column(const QString &columnName) const
    {
        for (const ColumnDef &c : columns)
            if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }
    const IndexDef *primaryIndex() const
    {
        for (const IndexDef &i : indexes)
            if (i.primary)
                return &i;
        return nullptr;
    }
};

} // namespace db
