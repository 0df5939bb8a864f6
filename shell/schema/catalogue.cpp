/*
 * Answers lookups in the schema catalogue from lists that the per-database source files supply.
 * tables() builds those lists on its first call and keeps them; the name lists and both findTable
 * searches go through it. createTablesGroups asks for the client-data groups directly, because the
 * flattened list no longer shows where one group ends.
 */
#include "shell/schema/catalogue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "shell/schema/tablebuilder.h"

namespace schema {

namespace build {

// A misspelt column name in the catalogue's own lists is a programming fault that every test run
// would meet at once; stopping loudly keeps a wrong layout from reaching a file.
[[noreturn]] static void catalogueFault(const QString &what)
{
    std::fprintf(stderr, "schema catalogue: %s\n", qPrintable(what));
    std::abort();
}

Columns pick(const Columns &from, const QStringList &names)
{
    Columns out;
    for (const QString &name : names) {
        auto it = std::find_if(from.cbegin(), from.cend(), [&](const db::ColumnDef &c) { return c.name == name; });
        // Stopping here also protects the dereference below, since cend() points at no column.
        if (it == from.cend())
            catalogueFault(QStringLiteral("no column %1 to pick").arg(name));
        out.append(*it);
    }
    return out;
}

} // namespace build

namespace {

QList<db::TableDef> flatten(const QList<QList<db::TableDef>> &groups)
{
    QList<db::TableDef> out;
    for (const QList<db::TableDef> &group : groups)
        out += group;
    return out;
}

} // namespace

const QList<db::TableDef> &tables(DatabaseId database)
{
    // Static, so the references returned here and the pointers that findTable takes from them stay
    // valid for callers to keep while the program runs.
    static const QList<db::TableDef> clientData = flatten(clientDataTableGroups());
    static const QList<db::TableDef> system = systemTableList();
    static const QList<db::TableDef> fundData = fundDataTableList();
    static const QList<db::TableDef> none;
    switch (database) {
    case DatabaseId::ClientData:
        return clientData;
    case DatabaseId::System:
        return system;
    case DatabaseId::FundData:
        return fundData;
    // These two have no fixed tables and get the empty list, so callers can loop over any database
    // without a check.
    case DatabaseId::MassMail:
    case DatabaseId::Shared:
        break;
    }
    return none;
}

QStringList tableNames(DatabaseId database)
{
    QStringList out;
    for (const db::TableDef &t : tables(database))
        out << t.name;
    return out;
}

const db::TableDef *findTable(DatabaseId database, const QString &name)
{
    for (const db::TableDef &t : tables(database))
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const db::TableDef *findTable(const QString &name, DatabaseId *where)
{
    for (DatabaseId id : {DatabaseId::ClientData, DatabaseId::System, DatabaseId::FundData,
                          DatabaseId::MassMail, DatabaseId::Shared}) {
        if (const db::TableDef *t = findTable(id, name)) {
            // Written only on a hit; after a nullptr result the caller's variable still has its
            // old value.
            if (where)
                *where = id;
            return t;
        }
    }
    return nullptr;
}

QList<QStringList> createTablesGroups()
{
    QList<QStringList> out;
    for (const QList<db::TableDef> &group : clientDataTableGroups()) {
        QStringList names;
        for (const db::TableDef &t : group)
            names << t.name;
        out << names;
    }
    return out;
}

QStringList shippedSystemTableNames()
{
    QStringList out = tableNames(DatabaseId::System);
    out.removeAll(QStringLiteral("BROKERS"));
    return out;
}

QString clientIdSeedSql()
{
    return QStringLiteral(R"(INSERT INTO "CLIENTID" ("LastClientID", "Last2", "Last3", "Last4", "Last5"))"
                          R"( VALUES (0, 0, 0, 0, 0))");
}

} // namespace schema
