/*
 * Exercises saved query files and the SQL query window against real files in a temporary folder.
 * The first tests turn a QueryFile into bytes, parse it back, and damage it to see what the parser
 * reports. The window tests name a client database in an INI file, construct the window, type SQL
 * and run it, then look at the grid, buttons, messages and the table itself. The INI entry must
 * exist before the window does, since the constructor opens the file it names. Loading a query
 * file fills in text and layout; its SQL runs only on a later ExecuteQuery.
 */
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include "platform/config/inifile.h"
#include "platform/db/query.h"
#include "reports/frmqtool.h"
#include "reports/queryfile.h"
#include "reports/tests/commissiondata.h"
#include "shell/core/csvtext.h"
#include "testsupport/support/scriptedmessages.h"

using namespace reports;

namespace {

// Holds values that a loose format would lose: an empty last SQL line and title line, leading
// blanks, a comma inside a title, letters outside ASCII and three different colours.
QueryFile sampleFile()
{
    QueryFile f;
    f.database = QStringLiteral("C:\\QUORVIN7\\Data\\Quorvin Data.abs");
    f.sql = {QStringLiteral("SELECT ClientID, SearchName"), QStringLiteral("  FROM LCLIENT -- Zoë's list"), QString()};
    QueryPrintSettings &s = f.settings;
    s.Orientation = 1;
    s.LeftMargin = 1.25;
    s.LinesLeftForNewPage = 5;
    s.ColumnFieldNames = {QStringLiteral("ClientID"), QStringLiteral("SearchName")};
    s.ColumnTitles = {QStringLiteral("No."), QStringLiteral("Name, Full")};
    s.ColumnSizes = {QStringLiteral("0.75"), QStringLiteral("2.5")};
    s.ColumnChecks = {QStringLiteral("0"), QStringLiteral("1")};
    s.TitleLines = {QStringLiteral("Clients of Müller & Söhne"), QString()};
    // The file stores the four flags in another order than this initialiser: true, false, true,
    // false is written as 0, 1, 0, 1.
    s.SectionFonts[0] = {QStringLiteral("Times New Roman"), 14, true, false, true, false, QColor(0x12, 0x34, 0x56)};
    s.SectionFonts[1] = {QStringLiteral("Arial"), 10, false, true, false, true, Qt::black};
    s.SectionFonts[2] = {QStringLiteral("Courier New"), 9, false, false, false, false, Qt::red};
    return f;
}

} // namespace

TEST(QueryFiles, AreWrittenLineByLineAndReadBackAsTheyWere)
{
    const QueryFile f = sampleFile();
    const QByteArray bytes = QueryFileBytes(f);
    // SQL lines and title lines follow their own counts, while one column count of 2 covers four
    // lists: sizes, checks, field names and titles. A colour is one number with red in the low
    // byte: 0x12, 0x34, 0x56 gives 0x563412 = 5649426, and pure red gives 255.
    const QString expected = QStringLiteral(
        "C:\\QUORVIN7\\Data\\Quorvin Data.abs\r\n1\r\n1.25\r\n5\r\n"
        "3\r\nSELECT ClientID, SearchName\r\n  FROM LCLIENT -- Zoë's list\r\n\r\n"
        "2\r\n0.75\r\n2.5\r\n0\r\n1\r\nClientID\r\nSearchName\r\nNo.\r\nName, Full\r\n"
        "Times New Roman\r\n5649426\r\n14\r\n0\r\n1\r\n0\r\n1\r\n"
        "Arial\r\n0\r\n10\r\n1\r\n0\r\n1\r\n0\r\n"
        "Courier New\r\n255\r\n9\r\n0\r\n0\r\n0\r\n0\r\n"
        "2\r\nClients of Müller & Söhne\r\n\r\n");
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n")), expected.split(QStringLiteral("\r\n")));
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));

    QString why;
    const std::optional<QueryFile> back = ParseQueryFile(bytes, &why);
    ASSERT_TRUE(back) << why.toStdString();
    EXPECT_EQ(back->database, f.database);
    EXPECT_EQ(back->sql, f.sql);
    EXPECT_TRUE(back->settings == f.settings);

    // A whole-number margin is written bare, and a file of the old kind (Windows-1252, no
    // byte-order mark, a decimal comma) reads as well.
    QueryFile plain = f;
    // Orientation 1, margin 1 and lines left 5 must stand in the file as 1, 1, 5; a margin written
    // as 1.0 would break the run searched for.
    plain.settings.LeftMargin = 1;
    EXPECT_TRUE(QString::fromUtf8(QueryFileBytes(plain)).contains(QStringLiteral("\r\n1\r\n1\r\n5\r\n")));
    QByteArray old = QueryFileBytes(f).mid(3);
    old.replace("1.25", "1,25");
    // The single byte EB followed by an apostrophe is not valid UTF-8, so the text cannot be read
    // as that. The title keeps its UTF-8 bytes; the checks look at the margin and this SQL line
    // alone.
    old.replace("Zo\xC3\xAB", "Zo\xEB");
    const std::optional<QueryFile> oldBack = ParseQueryFile(old, &why);
    ASSERT_TRUE(oldBack) << why.toStdString();
    EXPECT_EQ(oldBack->settings.LeftMargin, 1.25);
    EXPECT_EQ(oldBack->sql.at(1), f.sql.at(1));
}

TEST(QueryFiles, DamagedFileIsRefusedWholeNamingItsLine)
{
    const QString good = QString::fromUtf8(QueryFileBytes(sampleFile()));
    QStringList lines = good.split(QStringLiteral("\r\n"));
    // Splitting at the final line break leaves an empty last piece. Without it the list holds
    // exactly the 41 lines of the sample, so cutting at a number removes real content.
    lines.removeLast();
    const auto without = [&](int from) { return QStringList(lines.mid(0, from)).join(QStringLiteral("\r\n")); };
    // Takes the line number as the parser reports it, counted from 1, and changes a copy so that
    // the cases do not affect each other.
    const auto replaced = [&](int line, const char *text) {
        QStringList l = lines;
        l[line - 1] = QString::fromLatin1(text);
        return l.join(QStringLiteral("\r\n"));
    };
    // Positions in the sample: 2 orientation, 3 margin, 5 SQL count, 9 column count, 20 size of
    // the first font, 39 title count. A count that promises too much is itself the line named:
    // with 40 lines kept, one of the two titles is there and 39 is reported. Keeping 25 ends right
    // after the name of the second font.
    const struct
    {
        const char *name;
        QString text;
        const char *says;
    } cases[] = {
        {"empty", QString(), "ends before the database file"},
        {"letter in the margin", replaced(3, "1.2x5"), "line 3"},
        {"orientation out of range", replaced(2, "2"), "orientation"},
        {"more SQL lines than the file", replaced(5, "400"), "line 5"},
        {"negative column count", replaced(9, "-1"), "line 9"},
        {"ends inside the fonts", without(25), "ends before"},
        {"font size not a number", replaced(20, "big"), "line 20"},
        {"title count missing", without(38), "ends before title lines"},
        {"fewer title lines than counted", without(40), "line 39"},
        {"a line past the end", good + QStringLiteral("SELECT 1\r\n"), "follows the last value"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        EXPECT_FALSE(ParseQueryFile(c.text.toUtf8(), &why));
        EXPECT_TRUE(why.contains(QString::fromLatin1(c.says))) << why.toStdString();
    }
    // Blank lines after the last value are no damage.
    EXPECT_TRUE(ParseQueryFile((good + QStringLiteral("\r\n\r\n")).toUtf8()));
}

namespace {

// A client-data file with a few persons, named as the configured data file, and the tool on it.
struct ToolFixture : reportstest::CommissionData
{
    // The window looks up this entry while it is constructed, so it is written here, before a test
    // makes one. The addresses hold a comma with quotes, a line break, and plain text, which the
    // CSV test relies on.
    ToolFixture()
    {
        ctx.UserIni = std::make_unique<config::IniFile>(dir.file(QStringLiteral("PELKW.INI")));
        ctx.UserIni->writeString(QStringLiteral("Databases"), QStringLiteral("Data"), clientFile);
        addPerson(1, 0, QStringLiteral("Ann"), QStringLiteral("Lee"), {{QStringLiteral("Address1"), QStringLiteral("1 Main St, Apt \"B\"")}});
        addPerson(2, 0, QStringLiteral("José"), QStringLiteral("Núñez"),
                  {{QStringLiteral("Address1"), QStringLiteral("Line one\r\nLine two")}});
        addPerson(3, 0, QStringLiteral("Bo"), QStringLiteral("Ames"), {{QStringLiteral("Address1"), QStringLiteral("Plain")}});
    }

    // Counts through the fixture's pelk(), not the window's TVDB, so a test checks the table
    // itself and not what the window reports.
    qint64 persons() { return pelk().scalar(QStringLiteral("SELECT count(*) FROM LCLIENT")).toLongLong(); }
};

void type(TfrmQTool &w, const QString &sql)
{
    w.queryLines->setPlainText(sql);
}

} // namespace

TEST(QueryToolWindow, OpensTheConfiguredDataFileAndShowsTheRowsOfAQuery)
{
    ToolFixture f;
    testsupport::ScriptedMessages msgs;
    TfrmQTool w(f.ctx);
    EXPECT_EQ(frmQTool, &w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("SQL Query Tool"));
    EXPECT_TRUE(w.TVDB.isOpen());
    EXPECT_EQ(QFileInfo(w.FileEdit1->text()), QFileInfo(f.clientFile));
    EXPECT_FALSE(w.cmdPrint->isEnabled());
    EXPECT_FALSE(w.cmdExport->isEnabled());

    type(w, QStringLiteral("-- everyone\nselect ClientID, SearchName from LCLIENT order by SearchName"));
    w.cmdActivate->click();
    EXPECT_EQ(w.Grid->model()->rowCount(), 3);
    // SearchName is last name, then first name, so Ames Bo sorts ahead of Lee Ann and fills row 0.
    EXPECT_EQ(w.Grid->model()->data(w.Grid->model()->index(0, 1)).toString(), QStringLiteral("Ames Bo"));
    EXPECT_TRUE(w.cmdPrint->isEnabled());
    EXPECT_TRUE(w.cmdExport->isEnabled());
    EXPECT_EQ(w.ResultLabel->text(), QStringLiteral("3 rows"));
    // Activating a query gives each result column a layout entry: the field name as title, a width
    // of "1.0" and no check mark.
    EXPECT_EQ(w.QueryPrintSettings.ColumnFieldNames, (QStringList{QStringLiteral("ClientID"), QStringLiteral("SearchName")}));
    EXPECT_EQ(w.QueryPrintSettings.ColumnTitles, w.QueryPrintSettings.ColumnFieldNames);
    EXPECT_EQ(w.QueryPrintSettings.ColumnSizes, (QStringList{QStringLiteral("1.0"), QStringLiteral("1.0")}));
    EXPECT_EQ(w.QueryPrintSettings.ColumnChecks, (QStringList{QStringLiteral("0"), QStringLiteral("0")}));

    // No rows: nothing to export, still a result to print.
    type(w, QStringLiteral("SELECT * FROM LCLIENT WHERE ClientID = 99"));
    w.cmdActivate->click();
    EXPECT_FALSE(w.cmdExport->isEnabled());
    EXPECT_TRUE(w.cmdPrint->isEnabled());
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
}

TEST(QueryToolWindow, WhatTheEngineSaysWritesRunsAsACommandWhateverItsFirstWord)
{
    // Three persons at the start: the first command leaves two, the second one, and the last tries
    // to delete whoever remains.
    ToolFixture f;
    testsupport::ScriptedMessages msgs;
    TfrmQTool w(f.ctx);
    // A first line of one word, a comment first, WITH ... DELETE: each is a command.
    type(w, QStringLiteral("DELETE\nFROM LCLIENT WHERE ClientID = 3"));
    w.cmdActivate->click();
    EXPECT_EQ(f.persons(), 2);
    EXPECT_EQ(w.ResultLabel->text(), QStringLiteral("Done: 1 row changed"));
    EXPECT_FALSE(w.cmdPrint->isEnabled());
    // The WITH part yields the single value 2, so ClientID 2 goes and ClientID 1 stays.
    type(w, QStringLiteral("/* tidy */ WITH gone AS (SELECT 2) DELETE FROM LCLIENT WHERE ClientID IN gone"));
    w.cmdActivate->click();
    EXPECT_EQ(f.persons(), 1);
    // A reading pragma shows its rows.
    type(w, QStringLiteral("PRAGMA table_info(LCLIENT)"));
    w.cmdActivate->click();
    EXPECT_GT(w.Grid->model()->rowCount(), 10);
    EXPECT_TRUE(w.cmdPrint->isEnabled());
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();

    // A transaction left open would lock other users out: it is rolled back, and the user told.
    type(w, QStringLiteral("BEGIN; DELETE FROM LCLIENT"));
    // No COMMIT follows the BEGIN, so the delete is still pending when the statements end. After
    // the rollback the last person is counted as before and TVDB is out of the transaction.
    w.cmdActivate->click();
    EXPECT_EQ(f.persons(), 1);
    EXPECT_FALSE(w.TVDB.inTransaction());
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("rolled back")));
}

TEST(QueryToolWindow, ErrorsAreShownAndTheWindowKeepsItsText)
{
    ToolFixture f;
    testsupport::ScriptedMessages msgs;
    TfrmQTool w(f.ctx);
    // An unknown table, a parameter without a value, and two statements the engine denies: "not
    // authorized" is SQLite's text when an authorizer callback turns a statement down.
    const struct
    {
        const char *sql;
        const char *says;
    } cases[] = {
        {"SELECT * FROM NOSUCH", "NOSUCH"},
        {"SELECT * FROM LCLIENT WHERE ClientID = :Id", "Id"},
        {"PRAGMA writable_schema = ON", "not authorized"},
        {"ATTACH 'x.abs' AS x", "not authorized"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        msgs.clear();
        type(w, QString::fromLatin1(c.sql));
        w.cmdActivate->click();
        ASSERT_EQ(msgs.count(), 1);
        EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
        EXPECT_TRUE(msgs.lastText().contains(QString::fromLatin1(c.says))) << msgs.lastText().toStdString();
        EXPECT_EQ(w.queryLines->toPlainText(), QString::fromLatin1(c.sql));
        EXPECT_FALSE(w.cmdPrint->isEnabled());
    }
    EXPECT_EQ(f.persons(), 3);
}

TEST(QueryToolWindow, EncryptedFileOpensWithTheProgramsKey)
{
    ToolFixture f;
    const QString keyed = f.dir.file(QStringLiteral("keyed.abs"));
    {
        // The block closes the database before the window opens the same file.
        db::Database d;
        d.create(keyed, 8192, QStringLiteral("s3cret"));
        d.execute(QStringLiteral("CREATE TABLE T (A INTEGER)"));
        d.execute(QStringLiteral("INSERT INTO T VALUES (42)"));
    }
    f.ctx.EncryptionKey = QStringLiteral("s3cret");
    testsupport::ScriptedMessages msgs;
    TfrmQTool w(f.ctx);
    // Calls the handler directly, in place of a choice in the file dialog.
    w.FileEdit1AfterDialog(keyed);
    ASSERT_TRUE(w.TVDB.isOpen());
    type(w, QStringLiteral("SELECT A FROM T"));
    w.cmdActivate->click();
    EXPECT_EQ(w.Grid->model()->data(w.Grid->model()->index(0, 0)).toString(), QStringLiteral("42"));
    // A file that is not there gives way to the configured data file.
    w.FileEdit1AfterDialog(f.dir.file(QStringLiteral("gone.abs")));
    EXPECT_EQ(QFileInfo(w.TVDB.fileName()), QFileInfo(f.clientFile));
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
}

TEST(QueryToolWindow, CsvHoldsEveryRowAndReadsBackUnchanged)
{
    ToolFixture f;
    // ClientID 1 alone gets a note. The LEFT JOIN keeps the other two persons with a null note, so
    // the result still has three rows.
    f.addRow(QStringLiteral("CNOTE"), {{QStringLiteral("ClientID"), 1}, {QStringLiteral("DependentID"), 0},
                                       {QStringLiteral("NoteDesc"), QStringLiteral("First")},
                                       {QStringLiteral("NoteText"), QStringLiteral("a memo")}});
    testsupport::ScriptedMessages msgs;
    TfrmQTool w(f.ctx);
    type(w, QStringLiteral("SELECT l.ClientID, l.SearchName, l.Address1, l.DOB, n.NoteText "
                           "FROM LCLIENT l LEFT JOIN CNOTE n ON n.ClientID = l.ClientID ORDER BY l.ClientID"));
    w.cmdActivate->click();
    ASSERT_TRUE(w.cmdExport->isEnabled());
    // The user looks at the last row first: the file still holds them all.
    w.query->last();
    const QString csv = f.dir.file(QStringLiteral("out.csv"));
    ASSERT_TRUE(w.ExportToCsv(csv));
    // recNo counts from 1: the export must leave the query on the last row, where it was before.
    EXPECT_EQ(w.query->recNo(), 3);

    QFile in(csv);
    // Opened without the Text flag, which would turn CR LF into LF on reading and spoil the
    // comparison of the address with a line break.
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    CsvReader reader(QString::fromUtf8(bytes.mid(3)));
    QList<QStringList> records;
    while (!reader.atEnd())
        records << reader.next();
    // The memo column is left out; a value with a comma, quotes or a line break is one field.
    ASSERT_EQ(records.size(), 4);
    // Five columns were selected and four are written; this header and the three rows make up the
    // four records.
    EXPECT_EQ(records.at(0), (QStringList{"ClientID", "SearchName", "Address1", "DOB"}));
    EXPECT_EQ(records.at(1), (QStringList{"1", "Lee Ann", "1 Main St, Apt \"B\"", ""}));
    EXPECT_EQ(records.at(2), (QStringList{"2", QStringLiteral("Núñez José"), "Line one\r\nLine two", ""}));
    EXPECT_EQ(records.at(3), (QStringList{"3", "Ames Bo", "Plain", ""}));
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
}

TEST(QueryToolWindow, QueryFileKeepsItsLayoutAndAsksBeforeItWrites)
{
    ToolFixture f;
    testsupport::ScriptedMessages msgs;
    TfrmQTool w(f.ctx);
    const QString iqf = f.dir.file(QStringLiteral("q.iqf"));

    type(w, QStringLiteral("SELECT ClientID, SearchName FROM LCLIENT"));
    // Nothing has been activated yet, so the save is refused and leaves no file behind.
    EXPECT_FALSE(w.SaveIQF(iqf));
    EXPECT_EQ(msgs.lastText(), QStringLiteral("No Query Active\r\rClick \"Activate\""));
    EXPECT_FALSE(QFile::exists(iqf));

    w.cmdActivate->click();
    // Set after the click, because activating the query fills in the default layout and would
    // overwrite these values.
    w.QueryPrintSettings.ColumnChecks = {QStringLiteral("1"), QStringLiteral("1")};
    w.QueryPrintSettings.ColumnSizes = {QStringLiteral("0.5"), QStringLiteral("3")};
    w.QueryPrintSettings.TitleLines = {QStringLiteral("Everyone")};
    const QueryPrintSettings saved = w.QueryPrintSettings;
    ASSERT_TRUE(w.SaveIQF(iqf));

    TfrmQTool other(f.ctx);
    ASSERT_TRUE(other.OpenIQF(iqf));
    EXPECT_EQ(other.queryLines->toPlainText(), QStringLiteral("SELECT ClientID, SearchName FROM LCLIENT"));
    // This run must keep the layout read from the file instead of putting the defaults in its
    // place, as the comparison with the saved copy shows.
    EXPECT_TRUE(other.ExecuteQuery(false));
    EXPECT_TRUE(other.QueryPrintSettings == saved);

    // A file whose SQL writes: it shows, and runs only when the user agrees.
    QueryFile writing;
    writing.database = f.clientFile;
    // The first line is a comment, so judging the SQL by how it begins would miss the delete.
    writing.sql = {QStringLiteral("-- harmless, it says"), QStringLiteral("DELETE FROM LCLIENT")};
    WriteQueryFile(writing, iqf);
    msgs.clear();
    ASSERT_TRUE(other.OpenIQF(iqf));
    msgs.answerNext(ui::MsgButton::No);
    EXPECT_FALSE(other.ExecuteQuery(false));
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("DELETE FROM LCLIENT")));
    EXPECT_TRUE(msgs.lastText().contains(QDir::toNativeSeparators(f.clientFile)));
    EXPECT_EQ(f.persons(), 3);
    // After a No the query stays loaded, and the same call runs it once the user agrees.
    msgs.answerNext(ui::MsgButton::Yes);
    EXPECT_TRUE(other.ExecuteQuery(false));
    EXPECT_EQ(f.persons(), 0);

    // A damaged file changes nothing of what the window holds.
    QFile::resize(iqf, 40);
    msgs.clear();
    const QString before = other.queryLines->toPlainText();
    const QueryPrintSettings layout = other.QueryPrintSettings;
    EXPECT_FALSE(other.OpenIQF(iqf));
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("Nothing of it was loaded")));
    EXPECT_EQ(other.queryLines->toPlainText(), before);
    EXPECT_TRUE(other.QueryPrintSettings == layout);
}
