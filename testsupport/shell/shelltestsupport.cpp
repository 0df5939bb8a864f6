/*
 * Creates a System database from the schema catalogue and fills in the rows of a spec, and lists
 * the tables of a database file.
 */
#include "testsupport/shell/shelltestsupport.h"

#include "platform/db/transaction.h"
#include "shell/schema/catalogue.h"

namespace shelltest {

void makeSystemDatabase(const QString &file, const SystemDatabaseSpec &spec)
{
    db::Database sys;
    sys.create(file, 8192, spec.password);
    // Tables and rows go in under one transaction, so commit() has to stay the last step.
    db::Transaction tx(sys);
    for (const db::TableDef &def : schema::tables(schema::DatabaseId::System)) {
        // The row with Key1 depends on the same flag, as it needs this table.
        if (def.name == QStringLiteral("SYSTEMAE") && !spec.withSystemAE)
            continue;
        sys.createTable(def);
    }
    if (spec.withSystemAE)
        sys.execute("INSERT INTO SYSTEMAE (Key1) VALUES (:Key)", {{"Key", spec.key1}});
    sys.execute("INSERT INTO AGENT (Name) VALUES (:Name)", {{"Name", spec.agentName}});
    // :L is used twice, so the login also serves as the user name.
    for (const TestUser &u : spec.users)
        sys.execute("INSERT INTO SYSTEMA (UserLogin, UserName, UserLevel, Password) VALUES (:L, :L, :V, :P)",
                    {{"L", u.login}, {"V", u.level}, {"P", u.password}});
    tx.commit();
}

QStringList tablesOf(const QString &file, const QString &key)
{
    db::Database d;
    d.open(file, key);
    return d.tableNames();
}

} // namespace shelltest
