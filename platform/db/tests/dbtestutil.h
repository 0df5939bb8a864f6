#pragma once

// Small tables for the dataset layer's tests, shaped like the program's own.

#include <QString>
#include <QStringList>

#include "platform/db/database.h"
#include "platform/db/schema.h"

namespace dbtest {

// A person table: integer key, names with widths, a case-insensitive name index, every type.
inline db::TableDef personTable(const QString &name = QStringLiteral("PERSON"))
{
    db::TableDef t;
    t.name = name;
    t.columns = {
        {"ClientID", "INTEGER"},   {"DependentID", "SMALLINT"}, {"LastName", "VARCHAR(10)"},
        {"FirstName", "VARCHAR(8)"}, {"DOB", "DATE"},            {"CallTime", "TIME"},
        {"LastChanged", "DATETIME"}, {"Active", "LOGICAL"},       {"Income", "CURRENCY"},
        {"Rate", "FLOAT"},          {"Notes", "MEMO"},            {"Picture", "BLOB"},
    };
    t.indexes = {
        {"idxPrimaryKey", {"ClientID", "DependentID"}, true, true},
        {"ByName", {"LastName", "FirstName"}, false, false, true},
        {"ByIncome", {"Income"}},
    };
    return t;
}

// A queue keyed by a date and an AUTOINC number, like the print queues.
inline db::TableDef queueTable()
{
    db::TableDef t;
    t.name = QStringLiteral("LETTERQ");
    t.columns = {{"DateToPrint", "DATE"}, {"UniqueID", "AUTOINC"}, {"ClientID", "INTEGER"}, {"Doc", "VARCHAR(20)"}};
    t.indexes = {{"idxPrimaryKey", {"DateToPrint", "UniqueID"}, true, true}};
    return t;
}

// A one-row shared counter like CLIENTID.
inline db::TableDef counterTable()
{
    db::TableDef t;
    t.name = QStringLiteral("CLIENTID");
    t.columns = {{"LastClientID", "INTEGER"}, {"Last2", "INTEGER"}};
    return t;
}

// Every user table's definition as the engine stores it, to compare files before and after.
inline QStringList schemaSnapshot(db::Database &db)
{
    QStringList out;
    for (const QString &t : db.tableNames()) {
        QString line = t + QLatin1Char(':');
        for (const db::ColumnInfo &c : db.columns(t))
            line += c.name + QLatin1Char(' ') + c.declaredType + QLatin1Char(',');
        for (const db::IndexInfo &i : db.indexes(t))
            line += QLatin1Char('[') + i.storedName + QLatin1Char(' ') + i.fields.join(QLatin1Char(';'))
                + (i.unique ? QStringLiteral(" unique") : QString()) + QLatin1Char(']');
        out << line;
    }
    return out;
}

} // namespace dbtest
