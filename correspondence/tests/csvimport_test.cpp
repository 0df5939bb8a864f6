// The CSV import: the data file read by its schema file, the mapping file's lines and masks, and
// the import into a mass-mailing list and into the client file, on real database files: every
// record stored whole or reported by its line, nothing half made, a cancel keeping what was done.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include "clients/fmclient.h"
#include "correspondence/correspondencewiring.h"
#include "correspondence/csvimport.h"
#include "correspondence/fmmapedit.h"
#include "correspondence/fmmmimport.h"
#include "correspondence/fmschemaedit.h"
#include "correspondence/fmschemafieldedit.h"
#include "correspondence/fmschemamain.h"
#include "correspondence/massmaillists.h"
#include "correspondence/tests/correspondencetesting.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// Each field line reads name, type, length, decimals, offset. The offsets add up the lengths
// before them: 25, then 25+15=40, 40+15=55, 55+10=65. A DATE has length 0, so Note starts at 65 as
// well. The order also fixes the value indexes: Last is 0 and Note is 5.
const QString ProspectSchema = QStringLiteral("[PROSPECTS]\r\nFiletype=VARYING\r\n"
                                              "Field1=Last,CHAR,25,0,0\r\n"
                                              "Field2=First,CHAR,15,0,25\r\n"
                                              "Field3=Middle,CHAR,15,0,40\r\n"
                                              "Field4=Zip,CHAR,10,0,55\r\n"
                                              "Field5=Born,DATE,0,0,65\r\n"
                                              "Field6=Note,CHAR,60,0,65\r\n");

// Gives each test a fresh workstation plus a mass-mailing database and a client counter, with
// helpers to write an import's three files and to count rows.
class CsvImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The workstation creates the client-data file and opens the System database, but the
        // mass-mailing database has to be created here.
        ws.ctx.dbMM.create(ws.dir.file(QStringLiteral("mm.abs")), 8192);
        // The counter needs one row, because the tests set it with UPDATE, which changes nothing
        // in an empty table. The check keeps a second row from being added.
        if (ws.ctx.dbPELK.scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTID")).toInt() == 0)
            ws.addRow(QStringLiteral("CLIENTID"), {{QStringLiteral("LastClientID"), 0}});
    }

    // Writes the trio into `folder` of the temporary folder; the data path.
    QString writeTrio(const QString &schema, const QString &mapping, const QString &data,
                      const QString &folder = QStringLiteral("in.coming"), const QString &base = QStringLiteral("prospects"))
    {
        // The default folder name contains a dot on purpose: the base name must be cut at the
        // first dot of the file name, not of the whole path.
        QDir().mkpath(ws.dir.file(folder));
        ws.dir.write(folder + QLatin1Char('/') + base + QStringLiteral(".SCH"), schema.toUtf8());
        ws.dir.write(folder + QLatin1Char('/') + base + QStringLiteral(".MAP"), mapping.toUtf8());
        return ws.dir.write(folder + QLatin1Char('/') + base + QStringLiteral(".csv"), data.toUtf8());
    }

    // A query that yields null counts as 0, since that is what QVariant::toInt returns for it.
    int count(db::Database &db, const QString &sql) { return db.scalar(sql).toInt(); }

    corrtest::Workstation ws;
};

// Writes the text to a file and reads it through the real schema reader, so an ImportError from a
// bad field line passes straight to the caller.
ImportSchema schemaOf(const QString &iniText, const QString &section = QStringLiteral("PROSPECTS"))
{
    testsupport::TempDir dir;
    return ReadImportSchema(dir.write(QStringLiteral("s.SCH"), iniText.toUtf8()), section);
}

} // namespace

TEST(CsvImportFiles, CompanionsSitBesideTheDataFileUnderItsNameUpToTheFirstDot)
{
    testsupport::TempDir dir;
    // The folder has a dot as well, so a search for the first dot over the whole path would stop
    // at "lists".
    QDir().mkpath(dir.file(QStringLiteral("lists.2024")));
    const QString data = dir.write(QStringLiteral("lists.2024/prospects.v2.csv"), "x");
    dir.write(QStringLiteral("lists.2024/prospects.sch"), "x"); // another letter case is found
    EXPECT_EQ(ImportBaseName(data), QStringLiteral("prospects"));
    // The schema file exists in lower case, so the path found carries the name as it is on disk.
    // No mapping file exists, so the next line expects the default upper-case extension.
    EXPECT_EQ(ImportSchemaPath(data), dir.file(QStringLiteral("lists.2024/prospects.sch")));
    EXPECT_EQ(ImportMappingPath(data), dir.file(QStringLiteral("lists.2024/prospects.MAP")));
}

TEST(CsvImportSchema, FieldLinesTheirDefaultsAndTheirFaults)
{
    // The section and the type "char" are in lower case although PROSPECTS is asked for, so both
    // are matched without regard to case. Field3 is absent, so Field4 is not reached. With no file
    // type or separator given, VARYING and a comma are expected.
    const ImportSchema s = schemaOf(QStringLiteral("[prospects]\nField1=Name,char,25,0,0\nField2=Paid,FLOAT,0,2,25\n"
                                                   "Field4=Lost,CHAR,5,0,0\n"));
    ASSERT_EQ(s.fields.size(), 2); // the first missing number ends the list
    EXPECT_EQ(s.fields[0].type, SchemaType::Char);
    EXPECT_EQ(s.fields[0].length, 25);
    EXPECT_EQ(s.fields[1].type, SchemaType::Float);
    EXPECT_EQ(s.fields[1].decimals, 2);
    EXPECT_EQ(s.fileType, QStringLiteral("VARYING"));
    EXPECT_EQ(s.separator, QStringLiteral(","));
    EXPECT_EQ(SchemaTypeOf(QStringLiteral("MONEY")), SchemaType::Unknown);
    // A section that is not in the file gives an empty field list, not an exception.
    EXPECT_TRUE(schemaOf(QStringLiteral("[OTHER]\nField1=A,CHAR,1,0,0\n")).fields.isEmpty());

    // The three faults are a missing fifth part, a length that is not a number and decimals that
    // are not a number. Each must raise an ImportError whose text starts with the key of the line.
    for (const char *bad : {"Field1=Name,CHAR,25,0", "Field1=Name,CHAR,twenty,0,0", "Field1=Name,CHAR,25,x,0"}) {
        SCOPED_TRACE(bad);
        try {
            schemaOf(QStringLiteral("[PROSPECTS]\n") + QLatin1String(bad));
            // Reached only when the bad line was accepted. ADD_FAILURE records the failure without
            // leaving the test, so the remaining lines are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const ImportError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Field1"))) << e.message().toStdString();
        }
    }
}

TEST(CsvImportData, TheDialectAsRead)
{
    const ImportSchema s = schemaOf(QStringLiteral("[PROSPECTS]\nField1=Name,CHAR,8,0,0\nField2=Paid,FLOAT,0,2,8\n"
                                                   "Field3=Member,BOOL,0,0,8\nField4=Born,DATE,0,0,8\n"
                                                   "Field5=Count,NUMBER,0,0,8\nField6=Seen,TIMESTAMP,0,0,8\n"));
    // `field` is an index into the schema, not a column of the text: in "Extra,Name" the name is
    // the second column but still field 0. `line` is the line of the file, counted from 1, on
    // which the last record starts.
    struct Case
    {
        const char *name;
        QString text;
        int field;
        QVariant expected;
        int line;
    };
    const QDate born(1960, 12, 31);
    const Case cases[] = {
        {"header in another case", QStringLiteral("NAME\r\nSmith\r\n"), 0, QStringLiteral("Smith"), 2},
        {"unknown column ignored", QStringLiteral("Extra,Name\nx,Smith\n"), 0, QStringLiteral("Smith"), 2},
        {"doubled quotes and comma", QStringLiteral("Name\n\"a,\"\"b\"\"\"\n"), 0, QStringLiteral("a,\"b\""), 2},
        {"CR alone ends lines", QStringLiteral("Name\rSmith\r"), 0, QStringLiteral("Smith"), 2},
        {"blank lines skipped", QStringLiteral("\r\nName\r\n\r\n\nSmith"), 0, QStringLiteral("Smith"), 5},
        {"escapes", QStringLiteral("Name\n%%a%cb%nc\n"), 0, QStringLiteral("%a\rb\nc"), 2},
        {"CHAR cut to its length", QStringLiteral("Name\nABCDEFGHIJ\n"), 0, QStringLiteral("ABCDEFGH"), 2},
        {"empty value stays empty", QStringLiteral("Name,Paid\nx,\n"), 1, QVariant(), 2},
        {"decimal point", QStringLiteral("Paid\n1234.5\n"), 1, 1234.5, 2},
        {"BOOL exactly True", QStringLiteral("Member\nTrue\n"), 2, true, 2},
        {"BOOL anything else", QStringLiteral("Member\ntrue\n"), 2, false, 2},
        {"DATE dd/mm/yyyy", QStringLiteral("Born\n31/12/1960\n"), 3, born, 2},
        {"NUMBER", QStringLiteral("Count\n-42\n"), 4, -42, 2},
        {"TIMESTAMP", QStringLiteral("Seen\n31/12/1960 13:05:09\n"), 5, QDateTime(born, QTime(13, 5, 9)), 2},
        {"quoted line break counts a line", QStringLiteral("Name,Born\n\"a\nb\",\nSmith,\n"), 0, QStringLiteral("Smith"), 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ImportData d = ReadImportData(c.text, s);
        // last() must not be called on an empty list, so the test stops here if nothing was read.
        ASSERT_FALSE(d.records.isEmpty());
        // The last record is compared because the case with the quoted line break has two, and the
        // second one shows whether the line count is right.
        EXPECT_EQ(d.records.last().values.at(c.field), c.expected);
        EXPECT_EQ(d.records.last().line, c.line);
    }
}

TEST(CsvImportData, AValueThatDoesNotConvertIsReportedByLineAndColumnAndItsRecordSkipped)
{
    const ImportSchema s = schemaOf(QStringLiteral("[PROSPECTS]\nField1=Name,CHAR,8,0,0\nField2=Born,DATE,0,0,8\n"
                                                   "Field3=Paid,FLOAT,0,2,8\n"));
    const ImportData d = ReadImportData(QStringLiteral("Name,Born,Paid\nA,1/2/1970,1\nB,31/13/1960,2\nC,,x\nD,,\n"), s);
    ASSERT_EQ(d.records.size(), 2);
    EXPECT_EQ(d.records[0].values[0], QStringLiteral("A"));
    // Dates are read day first, so 1/2/1970 is the first of February.
    EXPECT_EQ(d.records[0].values[1], QDate(1970, 2, 1));
    EXPECT_EQ(d.records[1].values[0], QStringLiteral("D"));
    // Numbers start at 0: A is 0, B and C take 1 and 2 although they are skipped, and D is 3.
    EXPECT_EQ(d.records[1].number, 3); // its place in the file, the skipped ones counted
    EXPECT_EQ(d.skipped, 2);
    ASSERT_EQ(d.problems.size(), 2);
    EXPECT_EQ(d.problems[0].line, 3);
    // Columns count from 1 in the data file, so Born is 2 and Paid is 3.
    EXPECT_EQ(d.problems[0].column, 2);
    EXPECT_EQ(d.problems[1].line, 4);
    EXPECT_EQ(d.problems[1].column, 3);
    EXPECT_TRUE(d.problems[0].text().startsWith(QStringLiteral("Line 3, column 2: Born \"31/13/1960\"")))
        << d.problems[0].text().toStdString();
}

TEST(CsvImportMapping, LinesAndValues)
{
    // A line reads target=source, with an optional mask after a comma. The empty line and the one
    // without an equals sign are passed over, which leaves four mappings, and both kinds of line
    // ending are accepted.
    const QList<ImportMapping> m = ParseImportMapping(
        QStringLiteral("FirstName=First+Middle\r\nTag=Zip,$PROSPECT\r\n\r\nno equals sign\r\n"
                       "ZipCode=Zip,99999XXXXX\nAVeryLongTargetNameOfMoreThanTwenty=Last\n"));
    ASSERT_EQ(m.size(), 4);
    EXPECT_EQ(m[0].source, QStringLiteral("First+Middle"));
    EXPECT_EQ(m[1].mask, QStringLiteral("$PROSPECT"));
    EXPECT_EQ(m[2].target, QStringLiteral("ZipCode"));
    // Target names are cut to 20 characters.
    EXPECT_EQ(m[3].target.size(), 20);

    ImportJob job;
    job.schema = schemaOf(ProspectSchema);
    // Builds a record in the field order of ProspectSchema, leaving Born and Note null.
    auto record = [&](const QString &last, const QString &first, const QString &middle, const QString &zip) {
        ImportRecord r;
        r.values = {last, first, middle, zip, QVariant(), QVariant()};
        // Empty texts become null values, because that is what the data reader delivers for an
        // empty column.
        for (QVariant &v : r.values)
            if (v.toString().isEmpty())
                v = QVariant();
        return r;
    };
    struct Case
    {
        const char *name;
        QString line;
        ImportRecord record;
        QString expected;
    };
    // In the mask cases 99999XXXXX keeps five positions of "12345-6789" and drops the rest. With
    // 99-99 the blank in "12 34" falls on the dash and takes it. With 999 the blank in "123 45" is
    // the fourth character, beyond the mask, so it stays. A mask starting with $ replaces the
    // source value with the text after the sign.
    const Case cases[] = {
        {"A+B with A empty", QStringLiteral("FirstName=First+Middle"), record("S", "", "Lee", ""), QStringLiteral("Lee")},
        {"A+B both there", QStringLiteral("FirstName=First+Middle"), record("S", "Ann", "Lee", ""), QStringLiteral("Ann Lee")},
        {"A+B both empty", QStringLiteral("FirstName=First+Middle"), record("S", "", "", ""), QString()},
        {"constant", QStringLiteral("Tag=Zip,$PROSPECT"), record("S", "", "", "1"), QStringLiteral("PROSPECT")},
        {"dropped positions", QStringLiteral("ZipCode=Zip,99999XXXXX"), record("S", "", "", "12345-6789"), QStringLiteral("12345")},
        {"blank beyond the mask kept", QStringLiteral("ZipCode=Zip,999"), record("S", "", "", "123 45"), QStringLiteral("123 45")},
        {"blank filled from the mask", QStringLiteral("ZipCode=Zip,99-99"), record("S", "", "", "12 34"), QStringLiteral("12-34")},
        {"dashes aligned", QStringLiteral("PhoneHome=Zip,!999-999-9999;1;_"), record("S", "", "", "5551234567"),
         QStringLiteral("555-123-4567")},
        {"upper case", QStringLiteral("State=Last,>LL"), record("ny", "", "", ""), QStringLiteral("NY")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<ImportMapping> one = ParseImportMapping(c.line);
        ASSERT_EQ(one.size(), 1);
        // A null result turns into an empty string here, which is how the case with both parts
        // empty can match.
        EXPECT_EQ(MapValue(job, one[0], c.record).toString(), c.expected);
    }
}

TEST(CsvImportMapping, TargetsAreColumnsOfTheirTablesAndUnknownNamesAreRefusedBeforeTheRun)
{
    corrtest::Workstation ws;
    ws.ctx.dbMM.create(ws.dir.file(QStringLiteral("mm.abs")), 8192);
    // A return value of 0 means the table was created.
    ASSERT_EQ(CreateMassMailTable(ws.ctx.dbMM, QStringLiteral("L")), 0);
    db::Table list(ws.ctx.dbMM, QStringLiteral("L"));
    list.open();
    db::Table client(ws.ctx.dbPELK, QStringLiteral("CLIENT"));
    client.open();
    // These counts pin the lists of targets on offer. The figure 59 is also expected by the
    // mapping editor test at the end, so a new client target changes both.
    EXPECT_EQ(ImportTargets(ImportKind::List).size(), 21);
    EXPECT_EQ(ImportTargets(ImportKind::Clients).size(), 59);
    // A negative index means that the table has no such column, which would make the target
    // impossible to fill.
    for (const QString &t : ImportTargets(ImportKind::List))
        EXPECT_GE(list.fieldIndex(t), 0) << t.toStdString();
    // Comments is left out because a client's comments become a CNOTE row and not a value in
    // CLIENT. The mailing list does have a column for them.
    for (const QString &t : ImportTargets(ImportKind::Clients))
        if (t != QStringLiteral("Comments"))
            EXPECT_GE(client.fieldIndex(t), 0) << t.toStdString();

    const ImportSchema s = schemaOf(ProspectSchema);
    const auto problems = [&](const QString &line, ImportKind kind) {
        return MappingProblems(ParseImportMapping(line), s, kind).size();
    };
    // Both sides are matched without regard to case: the target is LastName and the schema field
    // is Last.
    EXPECT_EQ(problems(QStringLiteral("lastname=LAST"), ImportKind::List), 0);
    EXPECT_EQ(problems(QStringLiteral("SearchName=Last"), ImportKind::Clients), 1); // a column, but not offered
    // Home is a target for clients, so the same mapping can be right for one kind of import and
    // wrong for the other.
    EXPECT_EQ(problems(QStringLiteral("Home=Last"), ImportKind::List), 1);
    EXPECT_EQ(problems(QStringLiteral("LastName=Surname"), ImportKind::List), 1);
    // Each part of a sum is looked up, so one unknown name beside a known one is enough for a
    // problem.
    EXPECT_EQ(problems(QStringLiteral("LastName=Last+Surname"), ImportKind::List), 1);
    // A constant does not use the source value, so the field name in front of it need not exist.
    EXPECT_EQ(problems(QStringLiteral("Tag=Anything,$X"), ImportKind::List), 0);
}

TEST_F(CsvImport, MissingCompanionsAndABadMappingStopBeforeAnythingIsImported)
{
    // Nickname is not a target, so the first case fails on the contents of the mapping file while
    // all three files are present.
    const QString data = writeTrio(ProspectSchema, QStringLiteral("Nickname=Last\n"), QStringLiteral("Last\nSmith\n"));
    const struct
    {
        const char *name;
        QString remove;
        QString message;
    } cases[] = {
        {"bad target", QString(), QStringLiteral("The mapping file cannot be used")},
        {"no mapping file", QStringLiteral("in.coming/prospects.MAP"), QStringLiteral("Field Mapping File Not Found")},
        {"no schema file", QStringLiteral("in.coming/prospects.SCH"), QStringLiteral("Schema File Not Found")},
    };
    // The cases build on each other, as a removed file stays removed. In the last one both
    // companions are gone and the message names the schema, so the schema is looked for first.
    // Their order must be kept.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.remove.isEmpty())
            QFile::remove(ws.dir.file(c.remove));
        try {
            LoadImport(data, ImportKind::List);
            ADD_FAILURE() << "loaded";
        } catch (const ImportError &e) {
            EXPECT_TRUE(e.message().startsWith(c.message)) << e.message().toStdString();
        }
    }
}

TEST_F(CsvImport, ProspectsIntoAListWithNotesAndABadLineInTheMiddle)
{
    ASSERT_EQ(CreateMassMailTable(ws.ctx.dbMM, QStringLiteral("Spring prospects")), 0);
    const QString data = writeTrio(ProspectSchema,
                                   QStringLiteral("LastName=Last\nFirstName=First+Middle\nTag=Zip,$PROSPECT\n"
                                                  "ZipCode=Zip,99999XXXXX\nDOB=Born\nComments=Note\nComments=Zip\n"),
                                   QStringLiteral("Last,First,Middle,Zip,Born,Note\r\n"
                                                  "Smith,,Lee,12345-6789,31/12/1960,met at fair\r\n"
                                                  "Jones,Ann,,99999,31/02/1960,\r\n"
                                                  "Brown,Al,,,,\r\n"));
    const ImportJob job = LoadImport(data, ImportKind::List);
    const ImportResult r = ImportMassMailList(ws.ctx.dbMM, QStringLiteral("Spring prospects"), job);
    EXPECT_EQ(r.imported, 2);
    EXPECT_EQ(r.skipped, 1);
    // The problem was found while the file was read, and the import passes it on in its own result
    // together with the skipped record.
    ASSERT_EQ(r.problems.size(), 1);
    EXPECT_EQ(r.problems[0].line, 3);
    EXPECT_EQ(r.problems[0].column, 5);

    // The table name contains a space, so the SQL has to quote it.
    db::Query q(ws.ctx.dbMM, QStringLiteral("SELECT * FROM \"Spring prospects\" ORDER BY ClientID"));
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("ClientID")).asInteger(), 1);
    EXPECT_EQ(q.field(QStringLiteral("LastName")).asString(), QStringLiteral("Smith"));
    // First is empty, so First+Middle gives "Lee" with no blank in front.
    EXPECT_EQ(q.field(QStringLiteral("FirstName")).asString(), QStringLiteral("Lee"));
    EXPECT_EQ(q.field(QStringLiteral("Tag")).asString(), QStringLiteral("PROSPECT"));
    EXPECT_EQ(q.field(QStringLiteral("ZipCode")).asString(), QStringLiteral("12345"));
    EXPECT_EQ(q.field(QStringLiteral("DOB")).asDate(), QDate(1960, 12, 31));
    // Each Comments source adds a line of its field name and value. The zip appears in full here,
    // while ZipCode above was cut to five digits by its mask.
    EXPECT_EQ(q.field(QStringLiteral("Comments")).asString(), QStringLiteral("Note: met at fair\nZip: 12345-6789"));
    q.next();
    // Brown gets 2, so the skipped Jones leaves no gap in the list's numbers.
    EXPECT_EQ(q.field(QStringLiteral("ClientID")).asInteger(), 2);
    EXPECT_EQ(q.field(QStringLiteral("LastName")).asString(), QStringLiteral("Brown"));
    EXPECT_TRUE(q.field(QStringLiteral("Comments")).isNull()); // no note values, no note
}

TEST_F(CsvImport, ClientsGetNumbersFromTheCounterTheSaveRulesTheirMirrorRowAndNotes)
{
    // The note descriptions below contain the time of the import, so the clock is held still to
    // make them predictable.
    os::FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(9, 8, 7)));
    // The counter holds the last number given out, so the first new client must get 42.
    ws.ctx.dbPELK.execute(QStringLiteral("UPDATE CLIENTID SET LastClientID = 41"));
    // Jones has no note and Nobody has no first name or zip; both are still imported. The zip of
    // the first record doubles as a phone number, to run the Home mask through the whole import.
    const QString data = writeTrio(ProspectSchema,
                                   QStringLiteral("LastName=Last\nFirstName=First\nZipCode=Zip\nComments=Note\n"
                                                  "Home=Zip,!999-999-9999;1;_\n"),
                                   QStringLiteral("Last,First,Zip,Note\nSmith,Ann,5551234567,one\n"
                                                  "Smyth,Bob,,two\nJones,Cy,,\nNobody,,,three\n"));
    const ImportResult r = ImportClients(ws.ctx.dbPELK, LoadImport(data, ImportKind::Clients));
    EXPECT_EQ(r.imported, 4);
    EXPECT_EQ(r.skipped, 0);

    db::Query q(ws.ctx.dbPELK, QStringLiteral("SELECT * FROM CLIENT ORDER BY ClientID"));
    q.open();
    QList<int> ids;
    // The loop starts without first(), since an opened query already stands on its first row.
    for (; !q.eof(); q.next()) {
        ids << q.field(QStringLiteral("ClientID")).asInteger();
        EXPECT_EQ(q.field(QStringLiteral("DependentID")).asInteger(), 0);
    }
    EXPECT_EQ(ids, (QList<int>{42, 43, 44, 45}));
    // The loop above ran to the end, so the query goes back to Smith before single columns are
    // checked.
    q.first();
    // S530 is the Soundex code of Smith: S, then 5 for m, 3 for t, filled up with a zero.
    EXPECT_EQ(q.field(QStringLiteral("NameMetaCode")).asString(), QStringLiteral("S530")); // the save rules ran
    // The blank at the end belongs to the stored value.
    EXPECT_EQ(q.field(QStringLiteral("SearchName")).asString(), QStringLiteral("Smith Ann "));
    EXPECT_EQ(q.field(QStringLiteral("Home")).asString(), QStringLiteral("555-123-4567"));
    // Four new clients must have four matching LCLIENT rows.
    EXPECT_EQ(count(ws.ctx.dbPELK, QStringLiteral("SELECT COUNT(*) FROM LCLIENT WHERE DependentID = 0")), 4);

    db::Query notes(ws.ctx.dbPELK, QStringLiteral("SELECT * FROM CNOTE ORDER BY ClientID"));
    notes.open();
    QStringList got;
    for (; !notes.eof(); notes.next())
        got << QStringLiteral("%1|%2|%3").arg(notes.field(QStringLiteral("ClientID")).asString(),
                                              notes.field(QStringLiteral("NoteDesc")).asString(),
                                              notes.field(QStringLiteral("NoteText")).asString());
    // The figure at the start of the description is the record's place in the file, counted from
    // 0. Jones is record 2 and has no note, so the figures go 0, 1, 3 and client 44 is missing.
    EXPECT_EQ(got, (QStringList{QStringLiteral("42|0 - 2026-03-04 09:08:07|Note: one"),
                                QStringLiteral("43|1 - 2026-03-04 09:08:07|Note: two"),
                                QStringLiteral("45|3 - 2026-03-04 09:08:07|Note: three")}));
}

TEST_F(CsvImport, AClientAColumnRefusesIsReportedAndNothingOfItStays)
{
    // DOB is filled from Note, a CHAR field, so the reader accepts "not a date" and the value is
    // refused only when the client is stored. That is the point at which a half-made client could
    // arise.
    const QString data = writeTrio(ProspectSchema, QStringLiteral("LastName=Last\nDOB=Note\nComments=Zip\n"),
                                   QStringLiteral("Last,Note,Zip\nGood,31/12/1960,1\nBad,not a date,2\nAlso good,,3\n"));
    const ImportResult r = ImportClients(ws.ctx.dbPELK, LoadImport(data, ImportKind::Clients));
    // "Also good" has an empty Note, which leaves the birth date empty and is not an error.
    EXPECT_EQ(r.imported, 2);
    EXPECT_EQ(r.skipped, 1);
    ASSERT_EQ(r.problems.size(), 1);
    EXPECT_EQ(r.problems[0].line, 3);
    EXPECT_TRUE(r.problems[0].message.contains(QStringLiteral("DOB"))) << r.problems[0].message.toStdString();
    // The refused client also had a comment, so it would have left a row in each of the three
    // tables. The counts of 2 belong to the two good clients.
    EXPECT_EQ(count(ws.ctx.dbPELK, QStringLiteral("SELECT COUNT(*) FROM CLIENT WHERE LastName = 'Bad'")), 0);
    EXPECT_EQ(count(ws.ctx.dbPELK, QStringLiteral("SELECT COUNT(*) FROM LCLIENT")), 2);
    EXPECT_EQ(count(ws.ctx.dbPELK, QStringLiteral("SELECT COUNT(*) FROM CNOTE")), 2);
    // The text 31/12/1960 was converted to a real date on the way in, as it comes back in ISO
    // form.
    EXPECT_EQ(ws.ctx.dbPELK.scalar(QStringLiteral("SELECT DOB FROM CLIENT WHERE LastName = 'Good'")).toString(),
              QStringLiteral("1960-12-31"));
}

TEST_F(CsvImport, TenThousandRowsIntoAListAndIntoClientsWithACancelThatKeepsWhatWasDone)
{
    ASSERT_EQ(CreateMassMailTable(ws.ctx.dbMM, QStringLiteral("Big")), 0);
    QString text = QStringLiteral("Last,First,Zip,Born\r\n");
    for (int i = 0; i < 10000; ++i)
        text += i == 5000 ? QStringLiteral("Broken,Row,1,99/99/1999\r\n")
                          : QStringLiteral("Last%1,First%1,%2,1/1/1970\r\n").arg(i).arg(10000 + i);
    const QString data = writeTrio(ProspectSchema, QStringLiteral("LastName=Last\nFirstName=First\nZipCode=Zip\nDOB=Born\n"), text);

    const ImportJob listJob = LoadImport(data, ImportKind::List);
    int lastDone = 0;
    // The callback gets the records done and the total, and returns true to go on. The total is
    // 9999 and not 10000, since the broken record was dropped while reading.
    const ImportResult list = ImportMassMailList(ws.ctx.dbMM, QStringLiteral("Big"), listJob, [&](int done, int total) {
        EXPECT_EQ(total, 9999);
        lastDone = done;
        return true;
    });
    EXPECT_EQ(lastDone, 9999);
    EXPECT_EQ(list.imported, 9999);
    EXPECT_EQ(list.skipped, 1);
    ASSERT_EQ(list.problems.size(), 1);
    EXPECT_EQ(list.problems[0].line, 5002);
    EXPECT_EQ(count(ws.ctx.dbMM, QStringLiteral("SELECT COUNT(*) FROM Big")), 9999);

    const ImportJob clientJob = LoadImport(data, ImportKind::Clients);
    // No callback is passed here, so this run cannot be cancelled.
    const ImportResult all = ImportClients(ws.ctx.dbPELK, clientJob);
    EXPECT_EQ(all.imported, 9999);
    EXPECT_EQ(count(ws.ctx.dbPELK, QStringLiteral("SELECT COUNT(*) FROM CLIENT")), 9999);
    EXPECT_EQ(count(ws.ctx.dbPELK, QStringLiteral("SELECT COUNT(*) FROM LCLIENT")), 9999);
    // As many distinct numbers as rows means that no client number was given out twice.
    EXPECT_EQ(count(ws.ctx.dbPELK, QStringLiteral("SELECT COUNT(DISTINCT ClientID) FROM CLIENT")), 9999);

    // Cancelled after 300 records: those 300 stay, committed, and nothing after them.
    const ImportResult cut = ImportClients(ws.ctx.dbPELK, clientJob, [](int done, int) { return done < 300; });
    // The callback first returns false when 300 records are done. The job is the one used before,
    // so the same people are stored again under new numbers and the table grows to 10299 rows.
    EXPECT_TRUE(cut.cancelled);
    EXPECT_EQ(cut.imported, 300);
    EXPECT_EQ(count(ws.ctx.dbPELK, QStringLiteral("SELECT COUNT(*) FROM CLIENT")), 9999 + 300);
}

TEST_F(CsvImport, ClientScreenImportAsAUserRunsItAndTheScreenShowsTheNewClients)
{
    testsupport::ScriptedMessages messages;
    // One client is there beforehand, so the screen opens on existing data. The counter is set to
    // its number 7 below, which makes the new clients 8 and 9.
    ws.addRow("CLIENT", {{"ClientID", 7}, {"FirstName", "Ann"}, {"LastName", "Cole"}, {"SearchName", "Cole Ann "}});
    ws.addPerson(7, 0, {{"FirstName", "Ann"}, {"LastName", "Cole"}});
    ws.ctx.dbPELK.execute(QStringLiteral("UPDATE CLIENTID SET LastClientID = 7"));
    const QString data = writeTrio(ProspectSchema, QStringLiteral("LastName=Last\nDOB=Born\n"),
                                   QStringLiteral("Last,Born\nAdams,1/2/1950\nBaker,31/2/1950\nClark,\n"));
    // The hook is static, so it is cleared again once the menu item has run and later tests do not
    // inherit it.
    TfmClient::OpenImport = &ImportNewClients;
    TfmClient screen(ws.ctx);
    screen.show();
    ASSERT_TRUE(screen.Import1->isEnabled());
    QString caption, from, to;
    // Both handlers are in place before the menu item is triggered, since the trigger returns only
    // after the dialogs have closed. The file dialog comes first, then the import dialog.
    testsupport::whenModal<QFileDialog>([&](QFileDialog *dlg) {
        caption = dlg->windowTitle();
        dlg->selectFile(data);
        // QFileDialog::accept is protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dlg, "accept");
    });
    testsupport::whenModal<TfmMMImport>([&](TfmMMImport *dlg) {
        // The texts are copied while the dialog is open and are compared after the import has
        // finished.
        from = dlg->windowTitle() + QLatin1Char('|') + dlg->FromLabel->text();
        to = dlg->ToLabel->text();
        dlg->OKBtn->click();
    });
    screen.Import1->trigger();
    TfmClient::OpenImport = nullptr;
    EXPECT_EQ(caption, QStringLiteral("Open Import File"));
    EXPECT_EQ(from, QStringLiteral("Client Import|") + QDir::toNativeSeparators(data));
    EXPECT_EQ(to, QStringLiteral("CLIENT"));
    // The message separates its lines with carriage returns: the two counts first, then the
    // skipped lines with their reasons.
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("2 Records Imported\r1 Records Skipped:\rLine 3, column 2")))
        << messages.lastText().toStdString();
    EXPECT_EQ(count(ws.ctx.dbPELK, QStringLiteral("SELECT COUNT(*) FROM CLIENT WHERE ClientID IN (8, 9)")), 2);
    // Cole and the two new clients make three, which shows that the screen reread its data after
    // the import.
    EXPECT_EQ(screen.DBclient.recordCount(), 3);
}

TEST_F(CsvImport, AFileWithoutItsCompanionsIsRefusedBeforeTheDialogShows)
{
    testsupport::ScriptedMessages messages;
    const QString data = writeTrio(ProspectSchema, QStringLiteral("LastName=Last\n"), QStringLiteral("Last\nAdams\n"));
    // The first round removes the mapping file and the second also the schema file, so in the
    // second both are missing and the schema is the one named.
    for (const char *ext : {".MAP", ".SCH"}) {
        SCOPED_TRACE(ext);
        QFile::remove(ws.dir.file(QStringLiteral("in.coming/prospects") + QLatin1String(ext)));
        TfmMMImport dlg(ws.ctx);
        testsupport::whenModal<QFileDialog>([&](QFileDialog *d) {
            d->selectFile(data);
            QMetaObject::invokeMethod(d, "accept");
        });
        // The refusal comes from the file selection itself, so no handler for the import dialog is
        // needed.
        EXPECT_FALSE(dlg.SelectImportFile());
        // The extension is wrapped in a QByteArray because comparing two char pointers would
        // compare addresses, not text.
        EXPECT_EQ(messages.lastText(), QString::fromLatin1(QByteArray(ext) == ".MAP" ? "Field Mapping File Not Found"
                                                                                     : "Schema File Not Found"));
    }
    EXPECT_EQ(count(ws.ctx.dbPELK, QStringLiteral("SELECT COUNT(*) FROM CLIENT")), 0);
}

namespace {

// Fills the field dialog the editor opens and presses OK (or Cancel when `name` is empty).
void answerFieldDialog(const QString &name, const QString &type, const QString &size, QString *caption = nullptr)
{
    // The values are captured by copy, as the handler runs after this function has returned.
    // `caption` is copied as a pointer, so the string it points to must still exist when the
    // button is clicked.
    testsupport::whenModal<TfmSchemaFieldEdit>([=](TfmSchemaFieldEdit *d) {
        if (caption)
            *caption = d->windowTitle() + QLatin1Char('|') + d->FieldName->text();
        // The caption is taken before this branch, so the suggested field name can be read even
        // when the dialog is then cancelled.
        if (name.isEmpty()) {
            d->CancelBtn->click();
            return;
        }
        d->FieldName->setText(name);
        d->FieldType->setCurrentText(type);
        d->FieldSize->setText(size);
        d->OKBtn->click();
    });
}

} // namespace

TEST_F(CsvImport, SchemaEditorWritesRunningOffsetsAndSkipsTheRowsLeftEmpty)
{
    testsupport::ScriptedMessages messages;
    TfmSchemaEdit editor(ws.ctx);
    editor.show();
    editor.ePath->setText(ws.dir.path());
    editor.eFileName->setText(QStringLiteral("PROSPECT"));
    QString caption;
    answerFieldDialog(QStringLiteral("Last"), QStringLiteral("CHAR"), QStringLiteral("10"), &caption);
    editor.AppendBtn->click();
    EXPECT_EQ(caption, QStringLiteral("Add Field|Field2")); // the new schema's empty first row counts
    answerFieldDialog(QString(), QString(), QString());       // Cancel: an empty row, never written
    editor.AppendBtn->click();
    answerFieldDialog(QStringLiteral("First"), QStringLiteral("CHAR"), QStringLiteral("25"));
    editor.AppendBtn->click();
    // The rows are now empty, Last, empty, First. Inserting at row 2 gives empty, Last, Born,
    // empty, First.
    editor.FieldGrid->setCurrentCell(2, 0); // the row left empty: Born goes in before it
    answerFieldDialog(QStringLiteral("Born"), QStringLiteral("DATE"), QStringLiteral("0"), &caption);
    editor.InsertBtn->click();
    EXPECT_TRUE(caption.startsWith(QStringLiteral("Insert Field|")));
    ASSERT_TRUE(editor.SaveSchema()) << messages.lastText().toStdString();

    config::IniFile ini(ws.dir.file(QStringLiteral("PROSPECT.SCH")));
    // The rows left empty take no number, so three fields are written as Field1 to Field3. Last
    // has size 10, so Born starts at 10. Born has size 0, so First starts at 10 too.
    EXPECT_EQ(ini.readString("prospect", "Field1"), QStringLiteral("Last,CHAR,10,0,0"));
    EXPECT_EQ(ini.readString("prospect", "Field2"), QStringLiteral("Born,DATE,0,0,10"));
    EXPECT_EQ(ini.readString("prospect", "Field3"), QStringLiteral("First,CHAR,25,0,10"));
    // No fourth field may appear, which would mean that an empty row had been written.
    EXPECT_FALSE(ini.valueExists("prospect", "Field4"));
    EXPECT_EQ(ini.readString("prospect", "Filetype"), QStringLiteral("VARYING"));

    // A size that is not a number stops the save before anything is written.
    editor.FieldGrid->item(1, TfmSchemaEdit::colSize)->setText(QStringLiteral("1x")); // Last
    EXPECT_FALSE(editor.SaveSchema());
    EXPECT_EQ(messages.lastText(), QStringLiteral("'1x' is not a valid integer value"));
    // A new IniFile reads the file from disk again, so the check does not rest on what the earlier
    // object may still hold.
    EXPECT_EQ(config::IniFile(ws.dir.file(QStringLiteral("PROSPECT.SCH"))).readString("PROSPECT", "Field1"),
              QStringLiteral("Last,CHAR,10,0,0"));
}

TEST_F(CsvImport, SchemaEditorOpensASectionInAnyCaseAndItsTestPageShowsTheDataAsSaved)
{
    // The section is in lower case and must still be found for the file; the editor then shows the
    // name in upper case.
    ws.dir.write(QStringLiteral("prospect.sch"), "[prospect]\r\nFiletype=FIXED\r\nField1=Last,CHAR,10,0,0\r\n"
                                                 "Field2=Born,DATE,0,0,10\r\n");
    TfmSchemaEdit editor(ws.ctx);
    editor.show();
    editor.OpenSchema(ws.dir.file(QStringLiteral("prospect.sch")));
    EXPECT_EQ(editor.eFileName->text(), QStringLiteral("PROSPECT"));
    // This file name is one letter longer than the first, and both files lie in the same folder,
    // so a shortened name would point to the other schema.
    ws.dir.write(QStringLiteral("prospects.sch"), "[PROSPECTS]\r\nField1=Last,CHAR,10,0,0\r\n");
    TfmSchemaEdit longer(ws.ctx);
    longer.OpenSchema(ws.dir.file(QStringLiteral("prospects.sch")));
    EXPECT_EQ(longer.eFileName->text(), QStringLiteral("PROSPECTS")); // never cut to another file's name
    EXPECT_EQ(longer.FieldGrid->rowCount(), 1);
    EXPECT_FALSE(editor.eSeparator->isEnabled()); // FIXED
    ASSERT_EQ(editor.FieldGrid->rowCount(), 2);
    EXPECT_EQ(editor.FieldGrid->item(1, TfmSchemaEdit::colType)->text(), QStringLiteral("DATE"));

    // No data file yet: the test page is not entered.
    editor.Notebook->setCurrentIndex(TfmSchemaEdit::pgTest);
    // The change of page is refused, and the notebook stands on the import file page instead.
    EXPECT_EQ(editor.Notebook->currentIndex(), TfmSchemaEdit::pgImportFile);
    // The header is in lower case and still has to match the schema's Last and Born.
    ws.dir.write(QStringLiteral("prospect.csv"), "last,born\r\nSmith,31/12/1960\r\n");
    editor.Notebook->setCurrentIndex(TfmSchemaEdit::pgTest);
    // The grid checks below mean something only if the test page was really entered, so the test
    // stops here otherwise.
    ASSERT_EQ(editor.Notebook->currentIndex(), TfmSchemaEdit::pgTest);
    ASSERT_EQ(editor.TestGrid->rowCount(), 1);
    EXPECT_EQ(editor.TestGrid->item(0, 0)->text(), QStringLiteral("Smith"));
    // The file holds the day first and the grid shows the month first, so this also proves that
    // the text was read as a date.
    EXPECT_EQ(editor.TestGrid->item(0, 1)->text(), QStringLiteral("12/31/1960"));
}

TEST_F(CsvImport, AMappingMadeInTheEditorsImportsClients)
{
    testsupport::ScriptedMessages messages;
    ws.dir.write(QStringLiteral("prospect.SCH"), "[PROSPECT]\r\nField1=Last,CHAR,10,0,0\r\nField2=First,CHAR,10,0,10\r\n"
                                                 "Field3=Mid,CHAR,10,0,20\r\n");
    const QString data = ws.dir.write(QStringLiteral("prospect.csv"), "Last,First,Mid\r\nSmith,Ann,Lee\r\n");
    ws.ctx.UserIni->writeString("Directories", "MassMail", ws.dir.path());

    // From the client screen: "Import &Utility...", "&Mapping Files", the schema file.
    TfmClient::OpenImportUtility = &ShowClientImportUtility;
    ws.addRow("CLIENT", {{"ClientID", 7}, {"LastName", "Cole"}});
    TfmClient screen(ws.ctx);
    screen.show();
    QString title, targets;
    QStringList fields;
    // The handlers are nested in the way the dialogs are: the file dialog and the mapping editor
    // open from the Mapping button of this one, so they are registered before that button is
    // clicked at the end.
    testsupport::whenModal<TfmSchemaMain>([&](TfmSchemaMain *d) {
        title = d->windowTitle();
        testsupport::whenModal<QFileDialog>([&](QFileDialog *f) {
            f->selectFile(ws.dir.file(QStringLiteral("prospect.SCH")));
            QMetaObject::invokeMethod(f, "accept");
        });
        testsupport::whenModal<TfmMapEdit>([&](TfmMapEdit *m) {
            // The number of targets and the first of them go into one string, to be compared after
            // the dialogs have closed.
            targets = QString::number(m->TargetList->count()) + QLatin1Char(' ') + m->TargetList->item(0)->text();
            for (int i = 0; i < m->ImportFieldList->count(); ++i)
                fields << m->ImportFieldList->item(i)->text();
            EXPECT_EQ(m->MapList->count(), 0);
            // The list shows the targets in the order of ImportTargets, so an index there is also
            // a row here.
            m->TargetList->setCurrentRow(int(ImportTargets(ImportKind::Clients).indexOf("LastName")));
            m->ImportFieldList->setCurrentRow(0);
            m->AddBtn->click();
            m->TargetList->setCurrentRow(int(ImportTargets(ImportKind::Clients).indexOf("FirstName")));
            m->ImportFieldList->setCurrentRow(1);
            m->AddBtn->click();
            // The answer is queued before the Edit button is clicked, because the button asks for
            // the new line at once. It replaces the mapping added last, FirstName.
            messages.answerNextInput(QStringLiteral("FirstName=First+Mid"));
            m->EditBtn->click();
            m->SaveBtn->click();
            m->CloseBtn->click();
            // Both windows have to be closed from here, as the menu trigger does not return while
            // the outer dialog is open.
            d->CloseBtn->click();
        });
        d->MappingBtn->click();
    });
    screen.ImportUtility1->trigger();
    TfmClient::OpenImportUtility = nullptr;
    EXPECT_EQ(title, QStringLiteral("Schema and Mapping File Editor"));
    EXPECT_EQ(targets, QStringLiteral("59 CustomerNo"));
    EXPECT_EQ(fields, (QStringList{"Last", "First", "Mid"}));
    // The file is compared byte for byte: one line per mapping in the order they were added, each
    // ended by a carriage return and a line feed, with the edited line in place of the original.
    EXPECT_EQ(ws.dir.read(QStringLiteral("prospect.MAP")), QByteArray("LastName=Last\r\nFirstName=First+Mid\r\n"));

    // The import finds the schema and the saved mapping through the data file's name, so the
    // editor's output is used here just as it was written.
    const ImportResult r = ImportClients(ws.ctx.dbPELK, LoadImport(data, ImportKind::Clients));
    EXPECT_EQ(r.imported, 1);
    EXPECT_EQ(ws.ctx.dbPELK.scalar(QStringLiteral("SELECT FirstName FROM CLIENT WHERE LastName = 'Smith'")).toString(),
              QStringLiteral("Ann Lee"));
}
