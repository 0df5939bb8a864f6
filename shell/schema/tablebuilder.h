#pragma once

// Shorthand for writing the catalogue: column types as the engine declares them, numbered column
// runs, the primary index and the By... indexes. Used only by the catalogue's own sources.

#include <initializer_list>

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/db/schema.h"

namespace schema::build {

inline const QString Integer = QStringLiteral("INTEGER");
inline const QString SmallInt = QStringLiteral("SMALLINT");
inline const QString AutoInc = QStringLiteral("AUTOINC");
inline const QString Date = QStringLiteral("DATE");
inline const QString Time = QStringLiteral("TIME");
inline const QString DateTime = QStringLiteral("DATETIME");
inline const QString Logical = QStringLiteral("LOGICAL");
inline const QString Currency = QStringLiteral("CURRENCY");
inline const QString Float = QStringLiteral("FLOAT");
inline const QString Memo = QStringLiteral("MEMO");
inline const QString Blob = QStringLiteral("BLOB");

inline QString varchar(int width)
{
    return QStringLiteral("VARCHAR(%1)").arg(width);
}

using Columns = QList<db::ColumnDef>;

// prefix + first .. prefix + last, all of one type ("SCharge", 1, 10 gives SCharge1 .. SCharge10).
inline Columns numbered(const QString &prefix, int first, int last, const QString &type)
{
    Columns out;
    for (int i = first; i <= last; ++i)
        out.append({prefix + QString::number(i), type});
    return out;
}

// The eleven policy-year columns of a commission rate: prefix1 .. prefix10, prefix10plus.
inline Columns policyYears(const QString &prefix, const QString &type)
{
    Columns out = numbered(prefix, 1, 10, type);
    out.append({prefix + QStringLiteral("10plus"), type});
    return out;
}

// The columns named, in the order given, with their types taken from `from`. A name that `from`
// lacks is a fault in the catalogue itself, so it stops the program at once.
Columns pick(const Columns &from, const QStringList &names);

inline db::IndexDef primaryKey(const QStringList &fields)
{
    return {QStringLiteral("idxPrimaryKey"), fields, true, true};
}

inline db::IndexDef index(const QString &name, const QStringList &fields)
{
    return {name, fields, false, false};
}

// An index that orders and compares its text fields without regard to letter case.
inline db::IndexDef caseInsensitive(db::IndexDef def)
{
    def.caseInsensitive = true;
    return def;
}

inline db::TableDef table(const QString &name, const Columns &columns,
                          const QList<db::IndexDef> &indexes = {})
{
    db::TableDef def;
    def.name = name;
    def.columns = columns;
    def.indexes = indexes;
    return def;
}

} // namespace schema::build
