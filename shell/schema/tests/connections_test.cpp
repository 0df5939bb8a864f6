/*
 * Pins the table of database connections and the rules for file paths and the System password. The
 * first test looks up each definition by alias and by database id and compares its fields with a
 * literal row. The others check path and password functions that work on strings alone, so no file
 * is opened. Page sizes, settings keys and open order are written out here, so changing one of
 * them needs a matching change in this test.
 */
#include <gtest/gtest.h>

#include "shell/schema/connections.h"

using namespace schema;

TEST(Connections, EachAliasNamesItsFileKeyPageSizeAndPassword)
{
    struct Case {
        const char *alias;
        DatabaseId database;
        const char *iniKey;
        int pageSize;
        bool createdWhenMissing;
        ConnectionPassword password;
        bool createsTables;
    };
    const Case cases[] = {
        {"dbSYS", DatabaseId::System, "", 8192, false, ConnectionPassword::SystemDbPassword, false},
        {"dbPELK", DatabaseId::ClientData, "Data", 8192, true, ConnectionPassword::EncryptionKey, false},
        {"dbMM", DatabaseId::MassMail, "MassMail", 8192, true, ConnectionPassword::EncryptionKey, false},
        {"dbVYK", DatabaseId::FundData, "VykDB", 16384, true, ConnectionPassword::EncryptionKey, true},
        {"dbShared", DatabaseId::Shared, "Shared", 16384, true, ConnectionPassword::EncryptionKey, false},
    };
    // Equal sizes mean that a connection added to the program without a row here fails the test.
    ASSERT_EQ(connections().size(), std::size(cases));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alias);
        // The alias is looked up in upper case, so "dbSYS" must also be found as "DBSYS".
        const ConnectionDef *def = findConnection(QString::fromLatin1(c.alias).toUpper());
        ASSERT_NE(def, nullptr);
        // Addresses are compared, so both lookups must return the same stored definition and not
        // equal copies.
        EXPECT_EQ(&connection(c.database), def);
        EXPECT_EQ(def->iniKey, QString::fromLatin1(c.iniKey));
        // Section and key are either both given or both empty; only the System entry has neither.
        EXPECT_EQ(def->iniSection.isEmpty(), def->iniKey.isEmpty());
        EXPECT_EQ(def->pageSize, c.pageSize);
        EXPECT_EQ(def->createdWhenMissing, c.createdWhenMissing);
        EXPECT_EQ(def->password, c.password);
        EXPECT_EQ(def->createsTablesWhenNew, c.createsTables);
        // A database that gets its tables when new must have tables to get.
        if (def->createsTablesWhenNew) {
            EXPECT_FALSE(tables(def->database).isEmpty());
        }
    }
    EXPECT_EQ(findConnection(QStringLiteral("dbTemp")), nullptr);
    // The System database is left out of this list, and the order of the other four counts.
    EXPECT_EQ(dataDatabasesInOpenOrder(),
              (QList<DatabaseId>{DatabaseId::ClientData, DatabaseId::MassMail, DatabaseId::FundData, DatabaseId::Shared}));
}

TEST(Connections, SharedFileFallsBackBesideTheClientDataFile)
{
    struct Case { const char *data; const char *shared; };
    const Case cases[] = {
        {R"(C:\x\data\main.abs)", R"(C:\x\data\Quorvin Shared.abs)"},
        {"/home/agent/data/main.abs", "/home/agent/data/Quorvin Shared.abs"},
        {"/srv/a.b/main", "/srv/a.b/Quorvin Shared.abs"},
        {"main.abs", "Quorvin Shared.abs"},
        {"", "Quorvin Shared.abs"},
    };
    // The name after the last separator is replaced, whichever kind of slash is used. In
    // "/srv/a.b/main" the dot belongs to the folder and must not be taken for a file extension,
    // and a bare "main.abs" gives a bare name.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(sharedDatabaseFallbackPath(QString::fromLatin1(c.data)), QString::fromLatin1(c.shared));
    }
    EXPECT_EQ(systemDatabasePath(QStringLiteral("/opt/quorvin")), QStringLiteral("/opt/quorvin/Quorvin System.abs"));
}

TEST(Connections, EmptyPasswordSettingMeansTheShippedPassword)
{
    EXPECT_FALSE(defaultSystemDbPassword().isEmpty());
    EXPECT_EQ(SystemDbPasswordSetting(QString()), defaultSystemDbPassword());
    // A password that is set passes through unchanged.
    EXPECT_EQ(SystemDbPasswordSetting(QStringLiteral("site0001")), QStringLiteral("site0001"));
}
