/*
 * Checks, on real files, how the databases are created: writing the encrypted System file with its
 * shipped rows, adding missing System tables, making the fund tables, and creating the client-data
 * and mass-mail tables. Helpers turn the layout found in a file and the layout in the catalogue
 * into string lists of the same form, so that one comparison covers columns, types and indexes.
 * The creating functions treat existing tables differently: some leave them alone, while the fund
 * tables must all be new. Several tests therefore run the same call twice and check that neither
 * rows nor layout changed. The later tests insert rows to show which columns form the keys.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "shell/schema/catalogue.h"
#include "shell/schema/connections.h"
#include "shell/schema/systemdata.h"
#include "shell/schema/systemdatabase.h"
#include "testsupport/support/tempdir.h"

using namespace schema;

namespace {

const QString Password = QStringLiteral("test1234");

// The columns of a table in the file, as (name, declared type) pairs.
QStringList fileColumns(db::Database &db, const QString &table)
{
    // The list is not sorted, so a comparison also checks the order of the columns.
    QStringList out;
    for (const db::ColumnInfo &c : db.columns(table))
        out << c.name + QLatin1Char(' ') + c.declaredType;
    return out;
}

QStringList catalogueColumns(const db::TableDef &t)
{
    QStringList out;
    // The format must stay the same as in fileColumns(), because the two lists are compared as
    // plain strings.
    for (const db::ColumnDef &c : t.columns)
        out << c.name + QLatin1Char(' ') + c.type;
    return out;
}

QStringList fileIndexes(db::Database &db, const QString &table)
{
    QStringList out;
    // The file holds a case flag for each field and the catalogue one for the whole index. An
    // index counts as "nocase" here as soon as one of its fields ignores case.
    for (const db::IndexInfo &i : db.indexes(table))
        out << i.name + QLatin1Char('(') + i.fields.join(QLatin1Char(',')) + QLatin1Char(')') +
                   (i.unique ? QStringLiteral(" unique") : QString()) +
                   (i.caseInsensitive.contains(true) ? QStringLiteral(" nocase") : QString());
    // Sorted because the order in which the indexes are listed is not part of the layout.
    out.sort();
    return out;
}

QStringList catalogueIndexes(const db::TableDef &t)
{
    QStringList out;
    for (const db::IndexDef &i : t.indexes)
        out << i.name + QLatin1Char('(') + i.fields.join(QLatin1Char(',')) + QLatin1Char(')') +
                   (i.unique ? QStringLiteral(" unique") : QString()) +
                   (i.caseInsensitive ? QStringLiteral(" nocase") : QString());
    out.sort();
    return out;
}

qint64 rowCount(db::Database &db, const QString &table)
{
    // The table name cannot be bound as a parameter, so it is quoted; one test uses a name that
    // contains blanks and quotes.
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(db::quoteIdentifier(table))).toLongLong();
}

// Every table of `database` matches the catalogue in columns, declared types and indexes.
void expectLayoutsMatch(db::Database &db, const QList<db::TableDef> &defs)
{
    for (const db::TableDef &t : defs) {
        SCOPED_TRACE(t.name.toStdString());
        // A missing table ends this helper but not the test that called it. Tables in the file
        // that are not in the list go unnoticed, so tests that care about them check tableNames()
        // themselves.
        ASSERT_TRUE(db.tableExists(t.name));
        EXPECT_EQ(fileColumns(db, t.name), catalogueColumns(t));
        EXPECT_EQ(fileIndexes(db, t.name), catalogueIndexes(t));
    }
}

} // namespace

TEST(SystemDatabase, ShippedFileHoldsTheSystemTablesAndRowsUnderItsPassword)
{
    testsupport::TempDir dir;
    const QString file = dir.file("Quorvin System.abs");
    writeSystemDatabase(file, Password, QStringLiteral(PELK_SYSTEMDATA_DIR));

    db::Database sys;
    sys.open(file, Password);
    QList<db::TableDef> shipped;
    // The pointer is followed without a check, which relies on each shipped name being in the
    // System catalogue.
    for (const QString &name : shippedSystemTableNames())
        shipped << *findTable(DatabaseId::System, name);
    expectLayoutsMatch(sys, shipped);
    // Its window makes BROKERS on first use.
    EXPECT_FALSE(sys.tableExists("BROKERS"));

    // No users: the program asks for no login.
    EXPECT_EQ(rowCount(sys, "SYSTEMA"), 0);
    // The key row: one row of five empty keys, so the data databases open unencrypted.
    EXPECT_EQ(rowCount(sys, "SYSTEMAE"), 1);
    EXPECT_EQ(sys.scalar(R"(SELECT count(*) FROM "SYSTEMAE" WHERE Key1 = '' AND Key2 = '' AND Key3 = '' AND Key4 = '' AND Key5 = '')").toInt(), 1);

    // The data folder is read again and the row counts compared, so a row lost between reading and
    // writing shows up.
    for (const SeedTable &seed : readSystemData(QStringLiteral(PELK_SYSTEMDATA_DIR))) {
        SCOPED_TRACE(seed.table->name.toStdString());
        EXPECT_EQ(rowCount(sys, seed.table->name), seed.rows.size());
    }
    // Two sample values show that whole numbers and fractions reach the file as numbers.
    EXPECT_EQ(sys.scalar(R"(SELECT NumberAcross FROM "LABELS" WHERE PartNumber = '5160')").toInt(), 3);
    EXPECT_DOUBLE_EQ(sys.scalar(R"(SELECT Height FROM "ENVELOPE" WHERE Name = 'Monarch')").toDouble(), 3.875);
    sys.close();

    // The file is encrypted: no key and a wrong key are both refused.
    db::Database plain;
    // A wrong key is noticed at opening, not at the first query.
    EXPECT_THROW(plain.open(file), db::WrongKeyError);
    db::Database wrong;
    EXPECT_THROW(wrong.open(file, QStringLiteral("kvz41738")), db::WrongKeyError);
}

TEST(SystemDatabase, BuildShipsTheFileBesideTheProgramUnderTheSettingsDefault)
{
    ASSERT_TRUE(QFile::exists(QStringLiteral(PELK_SHIPPED_SYSTEM_DB)));
    db::Database sys;
    // Opened read-only, so that the test does not alter the file the build has made. The password
    // comes from the empty setting, as on a computer where none was chosen.
    sys.open(QStringLiteral(PELK_SHIPPED_SYSTEM_DB), SystemDbPasswordSetting(QString()), 0, db::Database::Access::ReadOnly);
    EXPECT_EQ(sys.pageSize(), connection(DatabaseId::System).pageSize);
    for (const QString &name : shippedSystemTableNames())
        EXPECT_TRUE(sys.tableExists(name)) << name.toStdString();
}

TEST(SystemDatabase, FailedRunLeavesTheEarlierFileWhole)
{
    struct Case { const char *name; const char *file; const char *rows; };
    const Case cases[] = {
        // Caught while reading the data files, before anything is written.
        {"bad column", "LABELS.json", R"([{"PartNo": "1"}])"},
        // Caught by the engine half-way through writing.
        {"duplicate key", "ENVELOPE.json", R"([{"Name": "Monarch"}, {"Name": "Monarch"}])"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const QString file = dir.file("app/Quorvin System.abs");
        writeSystemDatabase(file, Password, QStringLiteral(PELK_SYSTEMDATA_DIR));
        // The bytes are kept, because comparing the whole file also catches a change that the
        // tables would not show.
        const QByteArray before = dir.read("app/Quorvin System.abs");

        dir.write(QStringLiteral("bad/%1").arg(QString::fromLatin1(c.file)), QByteArray(c.rows));
        // The failing run uses another password. If its file had taken the old one's place,
        // opening with the first password below would fail.
        EXPECT_ANY_THROW(writeSystemDatabase(file, QStringLiteral("other999"), dir.file("bad")));

        EXPECT_EQ(dir.read("app/Quorvin System.abs"), before);
        // The new file is written under a ".partial" name, and a failed run must not leave it
        // behind.
        EXPECT_FALSE(QFile::exists(file + ".partial"));
        db::Database sys;
        EXPECT_NO_THROW(sys.open(file, Password));
    }
}

TEST(SystemDatabase, RewriteReplacesTheFileUnderTheNewPassword)
{
    testsupport::TempDir dir;
    const QString file = dir.file("Quorvin System.abs");
    writeSystemDatabase(file, Password, QStringLiteral(PELK_SYSTEMDATA_DIR));
    // The second run does not need the old password: it replaces the file instead of opening it.
    writeSystemDatabase(file, QStringLiteral("site0002"), QStringLiteral(PELK_SYSTEMDATA_DIR));
    db::Database old;
    EXPECT_THROW(old.open(file, Password), db::WrongKeyError);
    db::Database sys;
    sys.open(file, QStringLiteral("site0002"));
    // One key row and not two: the new file starts fresh and does not add to the old content.
    EXPECT_EQ(rowCount(sys, "SYSTEMAE"), 1);
}

TEST(SystemDatabase, KeyRowIsMadeOnceAndAnExistingTableKeepsItsKey)
{
    testsupport::TempDir dir;
    db::Database sys;
    sys.create(dir.file("sys.abs"), 8192, Password);
    CreateSystemAETable(sys);
    // The second call meets the table and its row, and must not add another.
    CreateSystemAETable(sys);
    EXPECT_EQ(rowCount(sys, "SYSTEMAE"), 1);

    // A key that was set stands out from the one in a newly made row, so a table made anew or a
    // row reset by the next call would be noticed.
    sys.execute(R"(UPDATE "SYSTEMAE" SET Key1 = :Key)", {{"Key", "secret-key"}});
    CreateSystemAETable(sys);
    EXPECT_EQ(rowCount(sys, "SYSTEMAE"), 1);
    EXPECT_EQ(sys.scalar(R"(SELECT Key1 FROM "SYSTEMAE")").toString(), "secret-key");
}

TEST(SystemDatabase, MissingSystemTablesAreMadeAndExistingOnesLeftAlone)
{
    testsupport::TempDir dir;
    const QString file = dir.file("sys.abs");
    {
        db::Database sys;
        sys.create(file, 8192, Password);
        // An older layout of one table, with a row: it must stay exactly as it is.
        sys.execute(R"(CREATE TABLE "LABELS" (PartNumber VARCHAR(8), VendorName VARCHAR(30)))");
        sys.execute(R"(INSERT INTO "LABELS" VALUES ('5160', 'Avery'))");
        CreateMissingSystemTables(sys);
        QList<db::TableDef> made;
        for (const char *name : {"SYSTEMA", "AGENT", "ENVELOPE"})
            made << *findTable(DatabaseId::System, name);
        expectLayoutsMatch(sys, made);
        // The tables are made empty here. The shipped file has one AGENT row, but that comes from
        // the data folder, which this function does not read.
        EXPECT_EQ(rowCount(sys, "SYSTEMA"), 0);
        EXPECT_EQ(rowCount(sys, "AGENT"), 0);
        EXPECT_EQ(fileColumns(sys, "LABELS"), (QStringList{"PartNumber VARCHAR(8)", "VendorName VARCHAR(30)"}));
        EXPECT_EQ(rowCount(sys, "LABELS"), 1);
    }
    // A file that has them all is not written to: a System database this user may only read opens.
    db::Database readOnly;
    readOnly.open(file, Password, 0, db::Database::Access::ReadOnly);
    // Any attempt to write would throw on this connection, so passing means the function first
    // looks for what is missing.
    EXPECT_NO_THROW(CreateMissingSystemTables(readOnly));
}

TEST(SystemDatabase, FundDataTablesAreMadeOnlyInANewFile)
{
    testsupport::TempDir dir;
    db::Database vyk;
    // The page size is given when the file is created, so it is taken from the connection's
    // definition and not repeated here.
    vyk.create(dir.file("vyk.abs"), connection(DatabaseId::FundData).pageSize);
    CreateFundDataTables(vyk);
    expectLayoutsMatch(vyk, tables(DatabaseId::FundData));
    // A row to watch: it would be gone if the second run dropped the table and made it again.
    vyk.execute(R"(INSERT INTO "FTPLOG" (FileName, NumDownloads) VALUES ('A1.ZIP', 1))");

    // A second run meets existing tables: it fails and changes nothing.
    EXPECT_THROW(CreateFundDataTables(vyk), db::Error);
    EXPECT_EQ(rowCount(vyk, "FTPLOG"), 1);
    expectLayoutsMatch(vyk, tables(DatabaseId::FundData));
}

TEST(SystemDatabase, FundDataTablesAreAllOrNone)
{
    testsupport::TempDir dir;
    db::Database vyk;
    vyk.create(dir.file("vyk.abs"), 16384);
    // One table made beforehand (a half-made file): the run fails and adds none of the others.
    vyk.createTable(tables(DatabaseId::FundData).last());
    EXPECT_THROW(CreateFundDataTables(vyk), db::Error);
    // Just the table made beforehand remains, so the tables are created as one unit.
    EXPECT_EQ(vyk.tableNames(), QStringList{tables(DatabaseId::FundData).last().name});
}

TEST(SystemDatabase, WholeCatalogueCreatedTwiceChangesNothingTheSecondTime)
{
    testsupport::TempDir dir;
    db::Database pelk;
    pelk.create(dir.file("data.abs"), connection(DatabaseId::ClientData).pageSize, Password);
    const QList<db::TableDef> &clientData = tables(DatabaseId::ClientData);

    for (const db::TableDef &t : clientData) {
        // createTable() returns true when it made the table and false when the table was already
        // there. The second loop below relies on the false.
        EXPECT_TRUE(pelk.createTable(t)) << t.name.toStdString();
        // The counter row is added only in this first pass. Without it the UPDATE below would find
        // no row to change, and running it again would make a second one.
        if (t.name == QLatin1String("CLIENTID"))
            pelk.execute(clientIdSeedSql());
    }
    expectLayoutsMatch(pelk, clientData);
    pelk.execute(R"(INSERT INTO "CLIENT" (ClientID, DependentID, LastName) VALUES (7, 0, 'Pfister'))");
    // Set to 7 to match the client just inserted, so a later reset of the counter would show.
    pelk.execute(R"(UPDATE "CLIENTID" SET LastClientID = 7)");
    const QStringList namesBefore = pelk.tableNames();

    for (const db::TableDef &t : clientData)
        EXPECT_FALSE(pelk.createTable(t)) << t.name.toStdString();
    expectLayoutsMatch(pelk, clientData);
    EXPECT_EQ(pelk.tableNames(), namesBefore);
    EXPECT_EQ(rowCount(pelk, "CLIENT"), 1);
    EXPECT_EQ(rowCount(pelk, "CLIENTID"), 1);
    // Still 7, so creating the tables again did not put the counter back to its starting value.
    EXPECT_EQ(pelk.scalar(R"(SELECT LastClientID FROM "CLIENTID")").toInt(), 7);

    // The primary keys hold: a second client 7, or a second tracking item of one type, is refused.
    EXPECT_THROW(pelk.execute(R"(INSERT INTO "CLIENT" (ClientID, DependentID) VALUES (7, 0))"), db::DuplicateKeyError);
    // The first 'MED' item is accepted. The next line repeats all five values and is refused.
    pelk.execute(R"(INSERT INTO "UNDERW" (ClientID, DependentID, SequenceNo, FileType, UWType) VALUES (7, 0, 1, 1, 'MED'))");
    EXPECT_THROW(pelk.execute(R"(INSERT INTO "UNDERW" (ClientID, DependentID, SequenceNo, FileType, UWType) VALUES (7, 0, 1, 1, 'MED'))"),
                 db::DuplicateKeyError);
}

TEST(SystemDatabase, KeysRefuseASecondRowOfTheSameThingAndAcceptNeighbours)
{
    testsupport::TempDir dir;
    db::Database pelk;
    pelk.create(dir.file("data.abs"), connection(DatabaseId::ClientData).pageSize);
    // All cases share this one database, so a case must use keys that no earlier case has left
    // behind. The note and document cases that expect success use client 2, because client 1
    // already has such rows.
    for (const db::TableDef &t : tables(DatabaseId::ClientData))
        pelk.createTable(t);

    struct Case
    {
        const char *name;
        const char *first;
        const char *second;
        bool refused;
    };
    // Each pair shows what belongs to a key. Two family members who differ only in MI collide, so
    // MI is not part of it; two documents that differ only in FileType do not, so FileType is.
    // Product numbers count within one table: ANNUITY and STOCK can both hold 1, 0, 1, while
    // POLICY refuses it twice. Sub-accounts carry no client at all, so contracts with the same
    // account number share them. Deposits may repeat completely.
    const Case cases[] = {
        {"family member of the same names, another middle initial",
         R"(INSERT INTO "FMEMBERS" (ClientID, DependentID, LastName, FirstName, MI) VALUES (1, 0, 'Ames', 'Jo', 'A'))",
         R"(INSERT INTO "FMEMBERS" (ClientID, DependentID, LastName, FirstName, MI) VALUES (1, 0, 'Ames', 'Jo', 'B'))",
         true},
        {"note of the same title for one person",
         R"(INSERT INTO "CNOTE" (ClientID, DependentID, NoteDesc) VALUES (1, 0, 'Call'))",
         R"(INSERT INTO "CNOTE" (ClientID, DependentID, NoteDesc) VALUES (1, 0, 'Call'))", true},
        {"note of that title for a dependent",
         R"(INSERT INTO "CNOTE" (ClientID, DependentID, NoteDesc) VALUES (2, 0, 'Call'))",
         R"(INSERT INTO "CNOTE" (ClientID, DependentID, NoteDesc) VALUES (2, 1, 'Call'))", false},
        {"document of the same description for one owner",
         R"(INSERT INTO "CIMAGE" (ClientID, DependentID, SequenceNo, FileType, ImageDesc) VALUES (1, 0, 1, 2, 'Scan'))",
         R"(INSERT INTO "CIMAGE" (ClientID, DependentID, SequenceNo, FileType, ImageDesc) VALUES (1, 0, 1, 2, 'Scan'))",
         true},
        {"document of that description for another kind of owner",
         R"(INSERT INTO "CIMAGE" (ClientID, DependentID, SequenceNo, FileType, ImageDesc) VALUES (2, 0, 1, 2, 'Scan'))",
         R"(INSERT INTO "CIMAGE" (ClientID, DependentID, SequenceNo, FileType, ImageDesc) VALUES (2, 0, 1, 3, 'Scan'))",
         false},
        {"product number used again in one table",
         R"(INSERT INTO "POLICY" (ClientID, DependentID, SequenceNo) VALUES (1, 0, 1))",
         R"(INSERT INTO "POLICY" (ClientID, DependentID, SequenceNo) VALUES (1, 0, 1))", true},
        {"product number shared by two product tables",
         R"(INSERT INTO "ANNUITY" (ClientID, DependentID, SequenceNo) VALUES (1, 0, 1))",
         R"(INSERT INTO "STOCK" (ClientID, DependentID, SequenceNo) VALUES (1, 0, 1))", false},
        {"variable annuity sub-accounts of two contracts with one account number",
         R"(INSERT INTO "VANNSA" (Number, CUSIP, FundCode) VALUES ('A-1', '123456789', 'F1'))",
         R"(INSERT INTO "VANNSA" (Number, CUSIP, FundCode) VALUES ('A-1', '123456789', 'F1'))", true},
        {"variable life sub-accounts of two policies with one account number",
         R"(INSERT INTO "VLIFESA" (Number, CUSIP, FundCode) VALUES ('L-1', '123456789', 'F1'))",
         R"(INSERT INTO "VLIFESA" (Number, CUSIP, FundCode) VALUES ('L-1', '123456789', 'F1'))", true},
        {"policy split naming an agent twice",
         R"(INSERT INTO "PCOMM" (ClientID, DependentID, SequenceNo, Agent) VALUES (1, 0, 1, 'Kay'))",
         R"(INSERT INTO "PCOMM" (ClientID, DependentID, SequenceNo, Agent) VALUES (1, 0, 1, 'Kay'))", true},
        {"annuity split naming an agent twice",
         R"(INSERT INTO "ACOMM" (ClientID, DependentID, SequenceNo, Agent) VALUES (1, 0, 1, 'Kay'))",
         R"(INSERT INTO "ACOMM" (ClientID, DependentID, SequenceNo, Agent) VALUES (1, 0, 1, 'Kay'))", true},
        {"stock split naming an agent twice",
         R"(INSERT INTO "SCOMM" (ClientID, DependentID, SequenceNo, Agent) VALUES (1, 0, 1, 'Kay'))",
         R"(INSERT INTO "SCOMM" (ClientID, DependentID, SequenceNo, Agent) VALUES (1, 0, 1, 'Kay'))", true},
        {"split of two agents",
         R"(INSERT INTO "PCOMM" (ClientID, DependentID, SequenceNo, Agent) VALUES (2, 0, 1, 'Kay'))",
         R"(INSERT INTO "PCOMM" (ClientID, DependentID, SequenceNo, Agent) VALUES (2, 0, 1, 'Lee'))", false},
        {"tracking items of two types on one product",
         R"(INSERT INTO "UNDERW" (ClientID, DependentID, SequenceNo, FileType, UWType) VALUES (1, 0, 1, 1, 'MED'))",
         R"(INSERT INTO "UNDERW" (ClientID, DependentID, SequenceNo, FileType, UWType) VALUES (1, 0, 1, 1, 'APS'))",
         false},
        {"two deposits of one day",
         R"(INSERT INTO "SDEPOSIT" (ClientID, DependentID, SequenceNo, DepositDate) VALUES (1, 0, 1, '2024-03-01'))",
         R"(INSERT INTO "SDEPOSIT" (ClientID, DependentID, SequenceNo, DepositDate) VALUES (1, 0, 1, '2024-03-01'))",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first row must go in. If an earlier case already used its key, the exception ends
        // the test here.
        pelk.execute(QString::fromUtf8(c.first));
        // The exact error type matters: a misspelt column would raise some other error and must
        // not pass for a refused key.
        if (c.refused)
            EXPECT_THROW(pelk.execute(QString::fromUtf8(c.second)), db::DuplicateKeyError);
        else
            EXPECT_NO_THROW(pelk.execute(QString::fromUtf8(c.second)));
    }
}

TEST(SystemDatabase, MassMailListTakesAnyNameAndNumbersItsRecords)
{
    testsupport::TempDir dir;
    db::Database mm;
    mm.create(dir.file("mm.abs"), connection(DatabaseId::MassMail).pageSize);
    // A list name is the user's text: blanks and quotes are part of one name, never SQL.
    const QString name = QStringLiteral(R"(Prospects "2024"; DROP TABLE x)");
    // The list is named by the user, so its definition is made at run time and not taken from the
    // catalogue.
    const db::TableDef list = MassMailListTable(name);
    ASSERT_TRUE(mm.createTable(list));
    // One table under the full name: the text after the semicolon became part of the name and was
    // not run.
    EXPECT_EQ(mm.tableNames(), QStringList{name});
    expectLayoutsMatch(mm, {list});
    // ClientID is left out of the INSERT, so the table numbers the records itself, in the order
    // they are added and not by name: "beta" gets 1 and "Alpha" gets 2.
    for (const char *last : {"beta", "Alpha", "gamma"})
        mm.execute(QStringLiteral("INSERT INTO %1 (LastName) VALUES (:Name)").arg(db::quoteIdentifier(name)),
                   {{"Name", last}});
    // group_concat() joins the numbers into one text, so a single query checks all three.
    EXPECT_EQ(mm.scalar(QStringLiteral("SELECT group_concat(ClientID) FROM %1").arg(db::quoteIdentifier(name))).toString(),
              "1,2,3");
}
