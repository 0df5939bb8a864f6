// The data export: the CSV text of every column type, the names it accepts, and the window's
// walk over the selected tables.

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

#include <gtest/gtest.h>

#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/savefolder.h"
#include "shell/fmexport.h"
#include "shell/tests/admintoolsfixture.h"
#include "testsupport/support/modal.h"

namespace {

// Checks the CSV writer ExportTableToCsvFile and the window TfmExport that calls for a file name
// per selected table. The first half fills tables in dbPELK and compares the raw bytes returned by
// exportToBytes, so the byte order mark in Bom, the quoting and the CRLF line ends all count. The
// second half builds the window on the shared ctx, selects rows by table name, queues an answer in
// msgs and only then clicks OKBtn, because the click runs the whole export before it returns.
// Results are read from writtenFiles, the status bar and the files in the temporary folder.
const QByteArray Bom = "\xEF\xBB\xBF";

// Adds an open mass-mailing database, a table of mixed types and a byte-level export helper to the
// base fixture, which supplies dir, ctx, msgs and dbPELK.
class ExportTest : public admintest::AdminToolsTest
{
protected:
    void SetUp() override
    {
        // The base goes first, since the next line creates a file in its folder and uses its
        // connection.
        AdminToolsTest::SetUp();
        dbMM.create(dir.file("mm.abs"), 8192);
    }
    void TearDown() override
    {
        // The default locale belongs to the whole process, so it is put back here, where it also
        // happens after a failed test; otherwise the last locale of the loop would leak into later
        // tests.
        QLocale::setDefault(QLocale::c());
        AdminToolsTest::TearDown();
    }

    // A table of every column type, with the awkward values a real table holds.
    void makeMixedTable()
    {
        // Thirteen columns, of which eleven reach the CSV: Notes and Picture are left out. Code
        // stands behind them on purpose of the check, so a dropped column in the middle must not
        // leave an extra comma before it.
        db::TableDef def;
        def.name = "MIXED";
        def.columns = {{"Id", "AUTOINC"},      {"Name", "VARCHAR(40)"}, {"Small", "SMALLINT"}, {"Count", "INTEGER"},
                       {"Rate", "FLOAT"},      {"Amount", "CURRENCY"},  {"Born", "DATE"},      {"Seen", "DATETIME"},
                       {"At", "TIME"},         {"Active", "LOGICAL"},   {"Notes", "MEMO"},     {"Picture", "BLOB"},
                       {"Code", "VARCHAR(3)"}};
        def.indexes = {{"idxPrimaryKey", {"Id"}, true, true}, {"ByName", {"Name"}, false, false}};
        dbPELK.createTable(def);
        db::Table t(dbPELK, "MIXED");
        t.open();
        // Fields missing from the map are not touched and stay empty, and Id is left to the
        // AUTOINC column, which gives 1, 2 and 3. The map is walked in key order, not in the order
        // written in the call.
        auto add = [&](const QVariantMap &values) {
            t.insert();
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                t.field(it.key()).setValue(it.value());
            t.post();
        };
        // The amount is parsed from text, so its four decimals reach the column without passing
        // through a double in this test.
        add({{"Name", "Smith, John"}, {"Small", -3}, {"Count", 1234567}, {"Rate", 1234.5},
             {"Amount", QVariant::fromValue(db::Currency::parse(u"1234567.8912").value())},
             {"Born", QDate(1961, 7, 4)}, {"Seen", QDateTime(QDate(2024, 12, 31), QTime(15, 4, 5))},
             {"At", QTime(9, 5, 0)}, {"Active", true}, {"Notes", "memo, with \"quotes\"\r\nand lines"},
             {"Picture", QByteArray("\x01\x02")}, {"Code", "A"}});
        // Zeros and a midnight time are the edge cases here: 0 has to be written as 0, not as an
        // empty field, and a DATETIME at midnight is written as its date alone.
        add({{"Name", "The \"Best\" Agency"}, {"Small", 0}, {"Count", 0}, {"Rate", 0.1},
             {"Amount", QVariant::fromValue(db::Currency::parse(u"-0.5").value())},
             {"Born", QDate(2000, 1, 1)}, {"Seen", QDateTime(QDate(2001, 2, 3), QTime(0, 0))},
             {"At", QTime(23, 59, 59)}, {"Active", false}, {"Code", "B"}});
        // Everything empty but the name, which holds a line break.
        add({{"Name", "two\r\nlines"}});
    }

    // Returns the file undecoded, since text mode could hide a wrong line end. A second call for
    // the same table overwrites the first file, which the locale loop relies on. EXPECT_TRUE is
    // used because ASSERT_TRUE cannot stand in a function that returns a value.
    QByteArray exportToBytes(const QString &table)
    {
        const QString file = dir.file(table + ".csv");
        ExportTableToCsvFile(dbPELK, table, file);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // A reference to the connection inside ctx, so tables made through it are the ones a TfmExport
    // built on ctx will list.
    DatabaseConnection &dbMM = ctx.dbMM;
};

TEST_F(ExportTest, EveryColumnTypeWrittenTheSameWhateverTheLocale)
{
    makeMixedTable();
    // Numbers stand bare, while text, dates, times, logicals and the AUTOINC Id are quoted, with
    // inner quotes doubled. In the third row the five commas after the name enclose four empty
    // numbers, and the five empty columns after them are written as a pair of quotes each.
    const QByteArray expected = Bom +
        "Id,Name,Small,Count,Rate,Amount,Born,Seen,At,Active,Code\r\n"
        "\"1\",\"Smith, John\",-3,1234567,1234.5,1234567.8912,\"7/4/1961\",\"12/31/2024 3:04:05 PM\","
        "\"9:05:00 AM\",\"True\",\"A\"\r\n"
        "\"2\",\"The \"\"Best\"\" Agency\",0,0,0.1,-0.5,\"1/1/2000\",\"2/3/2001\",\"11:59:59 PM\",\"False\",\"B\"\r\n"
        "\"3\",\"two\r\nlines\",,,,,\"\",\"\",\"\",\"\",\"\"\r\n";
    // A desk with a decimal comma, day-first dates and thousands dots writes the same file.
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::French, QLocale::France)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        EXPECT_EQ(exportToBytes("MIXED"), expected);
    }
}

// Sorted by zip code the rows would come as 00001, 50000, 99999; the expected text keeps 99999
// first. The quotes keep the leading zeros part of a text field.
TEST_F(ExportTest, RowsComeInTheOrderTheyWereAddedNotByIndex)
{
    db::Table zip(dbPELK, "ZIPCODE");
    zip.open();
    for (const char *z : {"99999", "00001", "50000"}) {
        zip.insert();
        zip.field("ZipCode").setString(z);
        zip.field("City").setString("Town");
        zip.post();
    }
    EXPECT_EQ(exportToBytes("ZIPCODE"), Bom +
              "ZipCode,State,City,County,CitySound\r\n"
              "\"99999\",\"\",\"Town\",\"\",\"\"\r\n"
              "\"00001\",\"\",\"Town\",\"\",\"\"\r\n"
              "\"50000\",\"\",\"Town\",\"\",\"\"\r\n");
}

// Covers a memo in the middle (CNOTE, where KeyWords follows it), a memo at the end (ANOTE, where
// no comma may remain after NoteID) and a table without rows, which still gets its header line.
TEST_F(ExportTest, MemoColumnsAreLeftOutWithoutATrailingDelimiter)
{
    dbPELK.execute("INSERT INTO CNOTE (ClientID, DependentID, NoteDesc, NoteText, KeyWords) "
                   "VALUES (7, 1, 'Call \"back\"', 'long text', 'renewal,term')");
    dbPELK.execute("INSERT INTO ANOTE (NoteID, NoteText) VALUES ('Agent, note', 'body')");
    EXPECT_EQ(exportToBytes("CNOTE"), Bom +
              "ClientID,DependentID,NoteDesc,KeyWords\r\n"
              "7,1,\"Call \"\"back\"\"\",\"renewal,term\"\r\n");
    EXPECT_EQ(exportToBytes("ANOTE"), Bom + "NoteID\r\n\"Agent, note\"\r\n");
    EXPECT_EQ(exportToBytes("QWRITE"), Bom + "Name\r\n");
}

// The first name would close the quoted identifier and carry a second statement, the others are
// unknown and empty. That ZIPCODE survives shows no part of the name ran as SQL, and the unchanged
// old.csv shows the name is checked before the target file is opened.
TEST_F(ExportTest, TableNameThatIsNotInTheFileIsRefusedBeforeAnySql)
{
    dir.write("old.csv", "keep me");
    for (const QString &name : {QString("CLIENT\"; DROP TABLE \"ZIPCODE"), QString("NOSUCH"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(ExportTableToCsvFile(dbPELK, name, dir.file("old.csv")), db::InvalidValueError);
    }
    EXPECT_TRUE(dbPELK.tableExists("ZIPCODE"));
    EXPECT_EQ(dir.read("old.csv"), "keep me");
}

// The database keeps text that does not fit the declared column type. Such a value is written as
// quoted text: 12,50 without quotes in the Amount column would turn into two fields and shift the
// rest of the row.
TEST_F(ExportTest, TextInANumberOrDateColumnOfAForeignFileIsWrittenAsItStands)
{
    dbPELK.execute("CREATE TABLE \"RATES\" (Name VARCHAR(10), Rate FLOAT, Amount CURRENCY, Count INTEGER, "
                   "Born DATE, At TIME, Seen DATETIME, Active LOGICAL)");
    dbPELK.execute("INSERT INTO RATES VALUES ('good', 1.5, 2, 3, '1961-07-04', '09:05:00', '2001-02-03 00:00:00', 1), "
                   "('bad', 'n/a, none', '12,50', 'x', '15/03/2020', 'noon', 'soon', 'maybe')");
    EXPECT_EQ(exportToBytes("RATES"), Bom +
              "Name,Rate,Amount,Count,Born,At,Seen,Active\r\n"
              "\"good\",1.5,2,3,\"7/4/1961\",\"9:05:00 AM\",\"2/3/2001\",\"True\"\r\n"
              "\"bad\",\"n/a, none\",\"12,50\",\"x\",\"15/03/2020\",\"noon\",\"soon\",\"maybe\"\r\n");
}

// ---- the window ----------------------------------------------------------------------------

QStringList listed(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Sets the state of every row, so rows not named are deselected and an empty list clears the
// selection. The match is case-sensitive, and a name that is not listed is passed over silently.
void selectTables(QListWidget *list, const QStringList &names)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(names.contains(list->item(i)->text()));
}

TEST_F(ExportTest, WindowListsTheChosenDatabaseSortedWithNothingSelected)
{
    dbMM.execute("CREATE TABLE \"Prospects\" (LastName VARCHAR(25))");
    dbMM.execute("CREATE TABLE \"Donors\" (LastName VARCHAR(25))");
    TfmExport fm(ctx);
    EXPECT_EQ(fm.windowTitle(), "Data Export");
    EXPECT_TRUE(fm.ClientBaseButton->isChecked());
    EXPECT_TRUE(fm.OKBtn->isDefault());
    // The tables are sorted without regard to case, as the window is expected to list them,
    // whatever order the database returns.
    QStringList tables = dbPELK.tableNames();
    tables.sort(Qt::CaseInsensitive);
    EXPECT_EQ(listed(fm.TableList), tables);

    // A selection is made before the switch so that the empty selection afterwards proves
    // something.
    selectTables(fm.TableList, {"CNOTE"});
    fm.MassMailButton->click();
    EXPECT_EQ(listed(fm.TableList), (QStringList{"Donors", "Prospects"}));
    EXPECT_TRUE(fm.TableList->selectedItems().isEmpty());
}

TEST_F(ExportTest, CancellingOneFileDialogSkipsOnlyThatTable)
{
    dbPELK.execute("INSERT INTO ANOTE (NoteID) VALUES ('one'), ('two')");
    dbPELK.execute("INSERT INTO CNOTE (ClientID, DependentID) VALUES (1, 0)");
    dbPELK.execute("INSERT INTO TAGS (Name) VALUES ('VIP')");
    TfmExport fm(ctx);
    selectTables(fm.TableList, {"ANOTE", "CNOTE", "TAGS"});
    QStringList asked;
    // Takes the place of the save dialog; an empty name means that the user cancelled for that
    // table.
    fm.askFileName = [&](const QString &table) {
        asked << table;
        return table == "CNOTE" ? QString() : dir.file(table + ".csv");
    };
    msgs.answerNext(ui::MsgButton::Yes);
    fm.OKBtn->click();
    EXPECT_EQ(msgs.lastText(), "About to export selected table(s)\r\rContinue?");
    EXPECT_EQ(asked, (QStringList{"ANOTE", "CNOTE", "TAGS"}));
    EXPECT_EQ(fm.writtenFiles(), (QStringList{dir.file("ANOTE.csv"), dir.file("TAGS.csv")}));
    EXPECT_FALSE(QFile::exists(dir.file("CNOTE.csv")));
    // Two ANOTE rows and one TAGS row make 3; the skipped CNOTE row is not counted.
    EXPECT_EQ(fm.StatusBar->currentMessage(), "3 rows exported to 2 files");
    EXPECT_TRUE(fm.OKBtn->isEnabled());
    EXPECT_TRUE(fm.CloseBtn->isEnabled());
}

TEST_F(ExportTest, AnsweringNoOrSelectingNothingExportsNothing)
{
    TfmExport fm(ctx);
    int asked = 0;
    fm.askFileName = [&](const QString &) { ++asked; return dir.file("x.csv"); };

    selectTables(fm.TableList, {"CNOTE"});
    msgs.answerNext(ui::MsgButton::No);
    fm.OKBtn->click();

    selectTables(fm.TableList, {});
    msgs.answerNext(ui::MsgButton::Yes);
    fm.OKBtn->click();

    // The question comes up in both rounds, so an empty selection is noticed only after it has
    // been answered with Yes.
    EXPECT_EQ(msgs.count(), 2);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(QFile::exists(dir.file("x.csv")));
}

TEST_F(ExportTest, ErrorStopsTheRemainingTablesAndRestoresTheButtons)
{
    TfmExport fm(ctx);
    selectTables(fm.TableList, {"ANOTE", "CNOTE", "TAGS"});
    // The folder for CNOTE does not exist, so opening that file fails. ANOTE comes before it in
    // the sorted list and stays written, TAGS comes after it and must not be started.
    fm.askFileName = [&](const QString &table) {
        return table == "CNOTE" ? dir.file("no/such/folder/CNOTE.csv") : dir.file(table + ".csv");
    };
    msgs.answerNext(ui::MsgButton::Yes);
    fm.OKBtn->click();
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_TRUE(msgs.lastText().contains("CNOTE.csv")) << msgs.lastText().toStdString();
    EXPECT_EQ(fm.writtenFiles(), QStringList{dir.file("ANOTE.csv")});
    EXPECT_FALSE(QFile::exists(dir.file("TAGS.csv")));
    EXPECT_TRUE(fm.OKBtn->isEnabled());
    EXPECT_TRUE(fm.CloseBtn->isEnabled());
}

TEST_F(ExportTest, SaveDialogStartsInTheDocumentFolder)
{
    dbPELK.execute("INSERT INTO TAGS (Name, Description) VALUES ('VIP', 'Best clients')");
    TfmExport fm(ctx);
    selectTables(fm.TableList, {"TAGS"});
    QString title, folder;
    // Has to be set up before the click, which does not return until the dialog has been closed.
    testsupport::whenModal<QFileDialog>([&](QFileDialog *dlg) {
        title = dlg->windowTitle();
        folder = dlg->directory().absolutePath();
        dlg->selectFile(dir.file("docs/tags"));
        // QFileDialog::accept is protected, so it is called by name through the meta-object
        // system.
        QMetaObject::invokeMethod(dlg, "accept");
    });
    msgs.answerNext(ui::MsgButton::Yes);
    fm.OKBtn->click();
    EXPECT_EQ(title, "Save As");
    EXPECT_EQ(folder, QDir(dir.file("docs")).absolutePath());
    ASSERT_EQ(fm.writtenFiles().size(), 1);
    // The name was typed without an extension; the dialog adds CSV.
    EXPECT_EQ(QFileInfo(fm.writtenFiles().first()).fileName(), "tags.CSV");
    EXPECT_EQ(QFile(fm.writtenFiles().first()).size(), (Bom + "Name,Description\r\n\"VIP\",\"Best clients\"\r\n").size());
    // A single file is reported by its path, and a single row in the singular, unlike the count of
    // files given for several.
    EXPECT_EQ(fm.StatusBar->currentMessage(), "1 row exported to " + fm.writtenFiles().first());
}

// Without a documents folder in the configuration the dialog starts in the user's documents
// folder, and the next time in the folder last saved into, never in the program's folder.
TEST_F(ExportTest, SaveDialogWithoutADocumentFolderStartsInTheUsersDocumentsThenTheLastFolder)
{
    const QString documents = QDir::homePath() + "/Documents";
    ASSERT_TRUE(QDir().mkpath(documents));
    ASSERT_TRUE(QDir().mkpath(dir.file("exports")));
    ctx.UserIni->deleteKey("Directories", "Document");
    // The remembered folder outlives a window, so one left by an earlier test is cleared first.
    ui::rememberSaveFolder({});
    TfmExport fm(ctx);
    QStringList folders;
    auto answer = [&](const QString &name) {
        // The name is captured by value because the handler runs after answer has returned.
        testsupport::whenModal<QFileDialog>([&, name](QFileDialog *dlg) {
            folders << dlg->directory().absolutePath();
            dlg->selectFile(dir.file("exports/" + name));
            QMetaObject::invokeMethod(dlg, "accept");
        });
    };
    for (const char *table : {"TAGS", "ANOTE"}) {
        selectTables(fm.TableList, {table});
        answer(table);
        msgs.answerNext(ui::MsgButton::Yes);
        fm.OKBtn->click();
    }
    // The first dialog opens in the documents folder, the second in exports, where the first file
    // was saved.
    EXPECT_EQ(folders, (QStringList{QDir(documents).absolutePath(), QDir(dir.file("exports")).absolutePath()}));
    EXPECT_TRUE(QFile::exists(dir.file("exports/ANOTE.CSV")));
}

} // namespace
