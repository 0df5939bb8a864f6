#pragma once

// Internal to platform/db: the filter expressions of DataSet::setFilter() compiled into an SQL
// condition whose every value is a bound parameter and whose every name is a checked field.

#include <functional>

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include "platform/db/dataset.h"
#include "platform/db/fieldtype.h"

namespace db::detail {

struct SqlCondition
{
    QString sql;         // with "?" placeholders; empty for "no condition"
    QVariantList binds;  // stored-form values, in placeholder order

    bool isEmpty() const { return sql.isEmpty(); }
};

// Compiles `expression` (see DataSet::setFilter) over `fields`; columnSql(i) is the SQL text of
// field i. Throws InvalidValueError on a syntax error, an unknown field or parameter, or a value
// that does not fit its field.
SqlCondition compileFilter(const QString &expression, const QVariantMap &params, FilterOptions options,
                           const QList<FieldDef> &fields, const std::function<QString(int)> &columnSql);

// The text of a LIKE pattern that matches `prefix` literally at the start ('\' escapes).
QString likePrefixPattern(const QString &prefix);

} // namespace db::detail
