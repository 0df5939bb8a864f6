/*
 * Reads the rows that the System database ships with from a folder of JSON files, one per table,
 * and checks them against the catalogue. readSystemData first refuses files that belong to no
 * shipped table, then has readTableFile turn each remaining file into a SeedTable. columnValue
 * converts each value by its column's declared type. The first problem ends the whole read through
 * fail, which throws SystemDataError with the place and the reason.
 */
#include "shell/schema/systemdata.h"

#include <cmath>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "shell/schema/catalogue.h"

namespace schema {

namespace {

// Being noreturn lets callers such as columnValue end on a call to fail without returning a value.
[[noreturn]] void fail(const QString &where, const QString &what)
{
    throw SystemDataError(QStringLiteral("%1: %2").arg(where, what).toStdString());
}

// Gives 40 for VARCHAR(40) and -1 for a type of any other form, so callers test for a width of 0
// or more.
int varcharWidth(const QString &type)
{
    static const QRegularExpression varchar(QStringLiteral("^VARCHAR\\((\\d+)\\)$"));
    const QRegularExpressionMatch m = varchar.match(type);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QVariant integerValue(const QJsonValue &value, qint64 low, qint64 high, const QString &where)
{
    const double d = value.toDouble();
    if (!value.isDouble() || std::floor(d) != d || d < double(low) || d > double(high))
        fail(where, QStringLiteral("expected a whole number from %1 to %2").arg(low).arg(high));
    return QVariant(qint64(d));
}

QVariant columnValue(const db::ColumnDef &column, const QJsonValue &value, const QString &where)
{
    // A JSON null is accepted for a column of whatever type and becomes a null QVariant; whether
    // the column may be null isn't checked here.
    if (value.isNull())
        return QVariant();
    const QString &type = column.type;
    if (const int width = varcharWidth(type); width >= 0) {
        if (!value.isString())
            fail(where, QStringLiteral("expected text"));
        const QString text = value.toString();
        // QString counts UTF-16 units, so a character outside the basic plane takes two of the
        // declared width.
        if (text.size() > width)
            fail(where, QStringLiteral("text of %1 characters is longer than %2").arg(text.size()).arg(type));
        return text;
    }
    if (type == QLatin1String("SMALLINT"))
        return integerValue(value, -32768, 32767, where);
    if (type == QLatin1String("INTEGER") || type == QLatin1String("AUTOINC"))
        return integerValue(value, -2147483648LL, 2147483647LL, where);
    if (type == QLatin1String("FLOAT")) {
        if (!value.isDouble())
            fail(where, QStringLiteral("expected a number"));
        return value.toDouble();
    }
    // The shipped tables hold only text and numbers; a column of another kind needs its form here first.
    fail(where, QStringLiteral("a %1 column cannot be filled from a data file").arg(type));
}

SeedTable readTableFile(const db::TableDef &table, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path, file.errorString());
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        fail(path, QStringLiteral("at offset %1: %2").arg(parseError.offset).arg(parseError.errorString()));
    if (!doc.isArray())
        fail(path, QStringLiteral("expected an array of rows"));

    SeedTable out;
    // Only the address is kept, so the table definition must outlive the returned SeedTable.
    out.table = &table;
    out.sourceFile = path;
    const QJsonArray rows = doc.array();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QString rowWhere = QStringLiteral("%1: row %2").arg(path).arg(r + 1);
        if (!rows.at(r).isObject())
            fail(rowWhere, QStringLiteral("expected an object of column values"));
        const QJsonObject object = rows.at(r).toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const db::ColumnDef *column = table.column(it.key());
            // The name must match to the letter, even if the lookup finds a column. The loop below
            // asks the object for the catalogue's spelling, and a value under another spelling
            // would be dropped without a word.
            if (!column || column->name != it.key())
                fail(rowWhere, QStringLiteral("%1 has no column %2").arg(table.name, it.key()));
        }
        SeedRow row;
        // Values are gathered in catalogue order, whatever the order in the file. A column the
        // object lacks is left out of the row altogether, unlike one given as null, which is
        // listed with a null value.
        for (const db::ColumnDef &column : table.columns) {
            if (!object.contains(column.name))
                continue;
            row.columns << column.name;
            row.values << columnValue(column, object.value(column.name),
                                      QStringLiteral("%1, column %2").arg(rowWhere, column.name));
        }
        out.rows << row;
    }
    return out;
}

} // namespace

QList<SeedTable> readSystemData(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        fail(folder, QStringLiteral("no such folder"));

    // This pass comes before any table is read, so a misspelt file name is an error and not a
    // table that silently stays empty.
    const QStringList shipped = shippedSystemTableNames();
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        // Drops the five characters of the .json ending, so ABC.json stands for table ABC.
        const QString tableName = name.chopped(5);
        if (!shipped.contains(tableName))
            fail(dir.filePath(name), QStringLiteral("%1 is not a table the System database ships").arg(tableName));
    }

    QList<SeedTable> out;
    // Tables come out in the order of the shipped names, not of the folder. One without a file is
    // simply absent from the result. Each shipped name must exist in the catalogue, as the result
    // of findTable is dereferenced unchecked.
    for (const QString &tableName : shipped) {
        const QString path = dir.filePath(tableName + QStringLiteral(".json"));
        if (QFile::exists(path))
            out << readTableFile(*findTable(DatabaseId::System, tableName), path);
    }
    return out;
}

} // namespace schema
