// Mass-mailing lists and their CSV export: lists made, picked and dropped under any name a user
// types, the CSV dialect written and read back unchanged, and the export of a list or of the
// linear client table as a user runs it, answering its questions and its save dialog.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "clients/fmclient.h"
#include "correspondence/correspondencewiring.h"
#include "correspondence/fmdbopen.h"
#include "correspondence/fmmassmailexport.h"
#include "correspondence/massmaillists.h"
#include "correspondence/tests/correspondencetesting.h"
#include "platform/db/query.h"
#include "shell/core/csvtext.h"
#include "testsupport/support/filemode.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// Makes, picks, drops and exports mass-mailing lists in a database file of a temporary folder,
// then reads the exported files back with CsvReader. Prompts and dialogs block the code that opens
// them, so a test lays down its answers first: messages for questions and names, whenModal() for
// windows. Most export tests go through exportTo(), which answers the save dialog, runs the export
// and returns the path for records() to parse. The database starts without lists, and a test
// creates those it needs.
const QString Reserved = QStringLiteral("List names starting with \"sqlite_\" are reserved by the database.\rChoose another name.");

class MassMail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ws.ctx.dbMM.create(ws.dir.file(QStringLiteral("mm.abs")), 8192);
        // The save dialog's proposal then lies in the temporary folder, so a test can accept it as
        // it stands without writing among a user's own documents.
        ws.ctx.UserIni->writeString("Directories", "Document", ws.dir.path());
    }

    void addRecord(const QString &list, const QVariantMap &values) { corrtest::Workstation::addRow(ws.ctx.dbMM, list, values); }

    // Runs the export of `table` into `file` (in the temporary folder), answering the save dialog.
    QString exportTo(TfmMassMailExport &w, const QString &file, QString *proposed = nullptr)
    {
        const QString path = ws.dir.file(file);
        testsupport::whenModal<QFileDialog>([=](QFileDialog *dlg) {
            // Read before selectFile() replaces the proposal with the test's own path.
            if (proposed)
                *proposed = dlg->selectedFiles().value(0);
            dlg->selectFile(path);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dlg, "accept");
        });
        w.show();
        w.ExportTable();
        // The path comes back even if the export failed; a test has to look at the messages or the
        // contents to know.
        return path;
    }
    // A file that is missing or cannot be opened reads as empty, so tests check how many records
    // they got.
    static QByteArray bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QList<QStringList> records(const QString &path)
    {
        QString text = QString::fromUtf8(bytes(path));
        // A byte order mark left in the text would become part of the first column name, and
        // ClientID would not compare equal.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        QList<QStringList> out;
        CsvReader csv(text);
        while (!csv.atEnd())
            out << csv.next();
        return out;
    }

    corrtest::Workstation ws;
    testsupport::ScriptedMessages messages;
};

} // namespace

TEST(MassMailNames, FromOneTo255CharactersAndNoneTheEngineKeeps)
{
    struct Case
    {
        const char *name;
        QString list;
        QString problem;
    };
    // An empty problem means that the name is accepted. The limit lies between 255 and 256
    // characters, quotes and semicolons are allowed, and the reserved prefix is refused in
    // capitals as well.
    const Case cases[] = {
        {"empty", QString(), QStringLiteral("Invalid Table Name")},
        {"255 characters", QString(255, 'x'), QString()},
        {"256 characters", QString(256, 'x'), QStringLiteral("Invalid Table Name")},
        {"blanks and quotes", QStringLiteral(R"(Spring "VIP" list; 2026)"), QString()},
        {"engine's own", QStringLiteral("sqlite_master"), Reserved},
        {"engine's own in capitals", QStringLiteral("SQLITE_x"), Reserved},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MassMailNameProblem(c.list), c.problem);
    }
}

TEST_F(MassMail, NamePromptAsksAgainUntilANameFitsOrTheUserCancels)
{
    // Answers are used in the order given: three names that are refused, each with its own
    // message, then one that fits. An empty answer is a bad name and not a cancel.
    messages.answerNextInput(QString());
    messages.answerNextInput(QString(256, 'n'));
    messages.answerNextInput(QStringLiteral("sqlite_list"));
    messages.answerNextInput(QStringLiteral("Prospects"));
    EXPECT_EQ(AskMassMailTableName(), QStringLiteral("Prospects"));
    EXPECT_EQ(messages.texts(), QStringList({"Invalid Table Name", "Invalid Table Name", Reserved}));
    ASSERT_FALSE(messages.inputsShown().isEmpty());
    EXPECT_EQ(messages.inputsShown().first().caption, QStringLiteral("Table Name"));

    // No value at all stands for Cancel, which ends the asking with an empty name and no message.
    messages.answerNextInput(std::nullopt);
    EXPECT_EQ(AskMassMailTableName(), QString());
    // Asking for a name just returns it; the table is made by CreateMassMailTable().
    EXPECT_TRUE(ws.ctx.dbMM.tableNames().isEmpty());
}

TEST_F(MassMail, ListsUnderAnyNameAreMadePickedAndDropped)
{
    // Put into a statement without quoting, the quotes and the semicolon in this name would break
    // it or end it early.
    const QString odd = QStringLiteral(R"(Spring "VIP"; DROP TABLE x)");
    const QString longest(255, QLatin1Char('z'));
    for (const QString &name : {odd, longest, QStringLiteral("Alpha")})
        ASSERT_EQ(CreateMassMailTable(ws.ctx.dbMM, name), 0) << messages.lastText().toStdString();
    for (const char *last : {"One", "Two", "Three"})
        addRecord(odd, {{"LastName", last}});
    // The ClientIDs count up from 1 within the list, although the rows were added without one.
    EXPECT_EQ(ws.ctx.dbMM.scalar(QStringLiteral("SELECT group_concat(ClientID) FROM %1").arg(db::quoteIdentifier(odd))).toString(),
              QStringLiteral("1,2,3"));

    // A name that is taken is refused with the database's word, whatever its letter case.
    EXPECT_EQ(CreateMassMailTable(ws.ctx.dbMM, QStringLiteral("ALPHA")), 1);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("already exists"))) << messages.lastText().toStdString();
    // Refused with the text for reserved names and not with the database's own error.
    EXPECT_EQ(CreateMassMailTable(ws.ctx.dbMM, QStringLiteral("sqlite_x")), 1);
    EXPECT_EQ(messages.lastText(), Reserved);

    QStringList shown;
    QString caption, first;
    testsupport::whenModal<TfmDBOpen>([&](TfmDBOpen *d) {
        caption = d->windowTitle();
        for (int i = 0; i < d->FileNameList->count(); ++i)
            shown << d->FileNameList->item(i)->text();
        // Read before the row is changed, so it shows which list the window picks by itself.
        first = d->selectedName();
        // Row 1 is the odd name: the lists are shown by name, Alpha, Spring, zzz, and not in the
        // order they were made.
        d->FileNameList->setCurrentRow(1);
        d->OKBtn->click();
    });
    // The caller's text is added to the title as it is, so its leading blank is what separates it
    // from the dash.
    EXPECT_EQ(SelectMassMailTable(ws.ctx.dbMM, QStringLiteral(" Delete")), odd);
    EXPECT_EQ(caption, QStringLiteral("Mass Mailing - Delete"));
    EXPECT_EQ(shown, QStringList({"Alpha", odd, longest}));
    EXPECT_EQ(first, QStringLiteral("Alpha"));

    EXPECT_EQ(DropMassMailTable(ws.ctx.dbMM, odd), 0);
    EXPECT_EQ(DropMassMailTable(ws.ctx.dbMM, longest), 0);
    EXPECT_EQ(ws.ctx.dbMM.tableNames(), QStringList{"Alpha"});
    // Dropping a list that no longer exists reports failure.
    EXPECT_EQ(DropMassMailTable(ws.ctx.dbMM, odd), 1) << "a list that is gone";
}

TEST_F(MassMail, PickerOfAnEmptyDatabaseWaitsForCancel)
{
    bool stayed = false;
    testsupport::whenModal<TfmDBOpen>([&](TfmDBOpen *d) {
        d->OKBtn->click();
        // Taken between the two clicks: OK with nothing to pick must leave the window open. The
        // click on Cancel is then what ends the modal loop, and the result is an empty name.
        stayed = d->isVisible();
        d->CancelBtn->click();
    });
    EXPECT_EQ(SelectMassMailTable(ws.ctx.dbMM, QStringLiteral(" Open")), QString());
    EXPECT_TRUE(stayed);
}

TEST(CsvDialect, ValuesComeBackAsTheyWereWritten)
{
    // Each value tries one rule: a comma, quotes, a CRLF, a lone line feed, nothing, blanks at
    // both ends. The second record shows that two empty values stay two fields.
    const QList<QStringList> written = {
        {"plain", "with, comma", R"(say "hi")", "two\r\nlines", "one\nline feed", "", " padded "},
        {"", ""},
        {R"(")", ",", "end"},
    };
    QString text;
    for (const QStringList &r : written)
        text += CsvRecordLine(r);
    // Plain text stays bare, while say "hi" is put in quotes and its own quotes are doubled.
    EXPECT_TRUE(text.startsWith(QStringLiteral("plain,\"with, comma\",\"say \"\"hi\"\"\",\"two\r\nlines\"")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    CsvReader csv(text);
    QList<QStringList> read;
    while (!csv.atEnd())
        read << csv.next();
    // The text has five line ends, but two of them stand inside quoted values, so the reader must
    // return three records.
    EXPECT_EQ(read, written);
}

TEST_F(MassMail, ListExportWritesTheListColumnsQuotedOnlyWhereNeeded)
{
    const QString list = QStringLiteral("Spring \"VIP\" 2026");
    ASSERT_EQ(CreateMassMailTable(ws.ctx.dbMM, list), 0);
    // Name, company and address each hold something that forces quotes: a quote, a comma and a
    // line break. Pat needs none.
    addRecord(list, {{"LastName", R"(O"Brien)"}, {"FirstName", "Pat"}, {"Company", "Smith, Jones & Co"},
                     {"Address1", "1 Elm St\r\nSuite 4"}, {"DOB", QDate(1960, 4, 9)}, {"Tag", "VIP,NEW"},
                     {"Comments", "never exported"}});
    addRecord(list, {{"LastName", "Ames"}});

    TfmMassMailExport w(ws.ctx);
    w.WriteFile = true;
    w.IncludeFieldNames = true;
    w.TableName = list;
    QString proposed;
    const QString path = exportTo(w, QStringLiteral("spring.csv"), &proposed);
    // Quotes cannot stand in a file name everywhere, so each becomes an underscore.
    EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("Spring _VIP_ 2026.csv"));
    EXPECT_EQ(w.TotalCount->text(), QStringLiteral("2"));
    EXPECT_EQ(w.CurrentCount->text(), QStringLiteral("3"));

    const QByteArray raw = bytes(path);
    // The literal is split after \xBF because C is a hexadecimal digit too and would be read as
    // part of the escape.
    EXPECT_TRUE(raw.startsWith("\xEF\xBB\xBF" "ClientID,LastName,FirstName,MI,Company,Address1,"));
    // The missing middle initial leaves two commas side by side, so the later values keep their
    // columns.
    EXPECT_TRUE(raw.contains("1,\"O\"\"Brien\",Pat,,\"Smith, Jones & Co\",\"1 Elm St\r\nSuite 4\",,"));
    EXPECT_TRUE(raw.endsWith("\r\n"));
    const QList<QStringList> rows = records(path);
    ASSERT_EQ(rows.size(), 3);
    // The header is compared with the window's own column list, here without the donation columns.
    EXPECT_EQ(rows.at(0), TfmMassMailExport::ListColumns(false));
    const QStringList first = rows.at(1);
    ASSERT_EQ(first.size(), 20);
    EXPECT_EQ(first.at(1), QStringLiteral(R"(O"Brien)"));
    EXPECT_EQ(first.at(4), QStringLiteral("Smith, Jones & Co"));
    EXPECT_EQ(first.at(5), QStringLiteral("1 Elm St\r\nSuite 4"));
    // Month and day come without leading zeros, month first: 9 April 1960 gives 4/9/1960.
    EXPECT_EQ(first.at(15), QStringLiteral("4/9/1960"));
    EXPECT_EQ(first.at(17), QStringLiteral("VIP,NEW"));
    EXPECT_FALSE(raw.contains("never exported"));
    EXPECT_EQ(messages.lastText(), QStringLiteral("Successfully exported %1 as %2").arg(list, QDir::toNativeSeparators(path)));
}

TEST_F(MassMail, TagFilterKeepsIncludedAndLeavesExcludedOut)
{
    ASSERT_EQ(CreateMassMailTable(ws.ctx.dbMM, QStringLiteral("Prospects")), 0);
    addRecord("Prospects", {{"LastName", "Vip"}, {"Tag", "VIP"}});
    addRecord("Prospects", {{"LastName", "Both"}, {"Tag", "VIP,DNC"}});
    addRecord("Prospects", {{"LastName", "None"}});
    addRecord("Prospects", {{"LastName", "Stop"}, {"Tag", "DNC"}});
    struct Case
    {
        const char *include;
        const char *exclude;
        QStringList names;
    };
    // Excluding DNC keeps the record without a tag, unlike the tag range of the print window. In
    // the last case Both has VIP but also DNC, and the exclusion wins.
    const Case cases[] = {
        {"VIP", "", {"Vip", "Both"}},
        {"", "DNC", {"Vip", "None"}},
        {"VIP", "DNC", {"Vip"}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(c.include, c.exclude).toStdString());
        TfmMassMailExport w(ws.ctx);
        w.WriteFile = true;
        w.TableName = QStringLiteral("Prospects");
        w.TagFilter.on = true;
        w.TagFilter.include = QString::fromLatin1(c.include);
        w.TagFilter.exclude = QString::fromLatin1(c.exclude);
        QStringList names;
        // No header row is asked for, so every row is a record; value 1 is the last name. The
        // counter gives each case its own file, and nothing is there to overwrite.
        for (const QStringList &r : records(exportTo(w, QStringLiteral("f%1.csv").arg(++n))))
            names << r.value(1);
        EXPECT_EQ(names, c.names);
        // The total counts the records that pass the filter and not the whole list of four.
        EXPECT_EQ(w.TotalCount->text(), QString::number(c.names.size()));
    }
}

TEST_F(MassMail, EmptyListGivesOnlyTheHeaderOrAnEmptyFile)
{
    ASSERT_EQ(CreateMassMailTable(ws.ctx.dbMM, QStringLiteral("Empty")), 0);
    for (const bool header : {true, false}) {
        TfmMassMailExport w(ws.ctx);
        w.WriteFile = true;
        w.IncludeFieldNames = header;
        w.TableName = QStringLiteral("Empty");
        const QString path = exportTo(w, header ? QStringLiteral("h.csv") : QStringLiteral("n.csv"));
        EXPECT_EQ(records(path).size(), header ? 1 : 0);
        // Without header and records not even the byte order mark is written.
        if (!header)
            EXPECT_EQ(QFileInfo(path).size(), 0);
        EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Successfully exported Empty as ")));
    }
}

TEST_F(MassMail, DonationColumnsAndQuestionsWhileTheMarkerFileIsThere)
{
    ASSERT_EQ(CreateMassMailTable(ws.ctx.dbMM, QStringLiteral("Donors")), 0);
    ws.ctx.dbMM.execute("ALTER TABLE Donors ADD COLUMN LastPaidAmount SMALLINT");
    ws.ctx.dbMM.execute("ALTER TABLE Donors ADD COLUMN Year2005pd CURRENCY");
    ws.ctx.dbMM.execute("ALTER TABLE Donors ADD COLUMN Year2006pd CURRENCY");
    // Zero and NULL are kept apart in the table to show that both count as not having given.
    ws.ctx.dbMM.execute("INSERT INTO Donors (LastName, Year2006pd) VALUES ('Gave', 25), ('Zero', 0), ('Never', NULL)");
    // The file stays empty: its being there is what brings up the donation questions.
    QFile marker(ws.dir.file("qelt.txt"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();

    struct Case
    {
        const char *name;
        QList<ui::MsgButton> answers;
        QStringList names;
    };
    // Yes to the first question settles the filter with one answer. After No a second question
    // follows: Yes keeps those who gave nothing, No keeps everyone.
    const Case cases[] = {
        {"prior donators", {ui::MsgButton::Yes}, {"Gave"}},
        {"zero donators", {ui::MsgButton::No, ui::MsgButton::Yes}, {"Zero", "Never"}},
        {"everyone", {ui::MsgButton::No, ui::MsgButton::No}, {"Gave", "Zero", "Never"}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the former case's texts, so that first() below is the question asked in this
        // one.
        messages.clear();
        for (ui::MsgButton b : c.answers)
            messages.answerNext(b);
        TfmMassMailExport w(ws.ctx);
        w.WriteFile = true;
        w.IncludeFieldNames = true;
        w.TableName = QStringLiteral("Donors");
        const QList<QStringList> rows = records(exportTo(w, QStringLiteral("d%1.csv").arg(++n)));
        EXPECT_EQ(messages.texts().first(), QStringLiteral("Include only prior donators?"));
        ASSERT_FALSE(rows.isEmpty());
        // The donation columns follow the 20 usual ones. The header has year2006pd in the export's
        // own spelling, although the table's column was made as Year2006pd.
        EXPECT_EQ(rows.first().mid(20), QStringList({"LastPaidAmount", "Year2005pd", "year2006pd"}));
        QStringList names;
        for (const QStringList &r : rows.mid(1))
            names << r.value(1);
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(MassMail, AFileThatCannotBeWrittenIsReportedAndNothingIsLeft)
{
    ASSERT_EQ(CreateMassMailTable(ws.ctx.dbMM, QStringLiteral("Prospects")), 0);
    addRecord("Prospects", {{"LastName", "Ames"}});
    TfmMassMailExport w(ws.ctx);
    w.WriteFile = true;
    w.TableName = QStringLiteral("Prospects");
    // The folder does not exist, so the file cannot be created there.
    exportTo(w, QStringLiteral("missing folder/p.csv"));
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("The file \""))) << messages.lastText().toStdString();
    // After a failed export no file name is kept that could be taken for a finished file.
    EXPECT_EQ(w.FileName(), QString());
    // A pair of dots becomes one underscore, and so does each slash and quote: "../" gives two,
    // and the dots and quote before "over" give two more. The result can no longer lead to another
    // folder.
    EXPECT_EQ(TfmMassMailExport::CleanFileName(QStringLiteral("../up/and..\"over\"")), QStringLiteral("__up_and__over_"));
}

TEST_F(MassMail, ClientScreenExportWritesEveryLinearClientColumn)
{
    ws.addRow("CLIENT", {{"ClientID", 7}, {"FirstName", "Ann"}, {"LastName", "Cole"}, {"SearchName", "COLE ANN"}});
    ws.addPerson(7, 0, {{"FirstName", "Ann"}, {"LastName", "Cole"}, {"Company", "Cole, Inc."}});
    // A static hook shared by all client screens. It is connected here by hand and cleared after
    // the export, so later tests in the same process do not inherit it.
    TfmClient::OpenExport = &ExportClientTable;
    // With the usual file-creation mask a new file would be everyone's to read.
    testsupport::UsualUmask umask;
    const QString path = ws.dir.file("clients.csv");
    TfmClient screen(ws.ctx);
    screen.show();
    ASSERT_TRUE(screen.Export1->isEnabled());
    messages.answerNext(ui::MsgButton::Yes);
    QString proposed;
    testsupport::whenModal<QFileDialog>([&](QFileDialog *dlg) {
        proposed = dlg->selectedFiles().value(0);
        dlg->selectFile(path);
        QMetaObject::invokeMethod(dlg, "accept");
    });
    screen.Export1->trigger();
    TfmClient::OpenExport = nullptr;
    EXPECT_EQ(messages.texts().first(), QStringLiteral("Include Field Names In First Record?"));
    EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("LCLIENT.csv"));
    const QList<QStringList> rows = records(path);
    ASSERT_EQ(rows.size(), 2);
    QStringList columns;
    // The expected header is read from the table itself, so a column added there must also reach
    // the export.
    for (const db::ColumnInfo &c : ws.ctx.dbPELK.columns("LCLIENT"))
        columns << c.name;
    EXPECT_EQ(rows.at(0), columns);
    EXPECT_EQ(rows.at(1).value(int(columns.indexOf("Company"))), QStringLiteral("Cole, Inc."));
    // Read and write for the owner and nothing for anyone else.
    EXPECT_EQ(testsupport::modeOf(path), 0600);
}

TEST_F(MassMail, TheLongestListNameStillGivesAFileName)
{
    const QString longest(255, QLatin1Char('z'));
    ASSERT_EQ(CreateMassMailTable(ws.ctx.dbMM, longest), 0);
    addRecord(longest, {{"LastName", "Ames"}});
    TfmMassMailExport w(ws.ctx);
    w.WriteFile = true;
    w.TableName = longest;
    QString proposed;
    testsupport::whenModal<QFileDialog>([&](QFileDialog *dlg) {
        proposed = dlg->selectedFiles().value(0);
        // The proposal is accepted unchanged, which shows that a file can be created under it;
        // w.FileName() then tells where it went.
        QMetaObject::invokeMethod(dlg, "accept");
    });
    w.show();
    w.ExportTable();
    // 255 letters plus .csv would be 259, above the 255 that common file systems allow, so the
    // name is cut to 251.
    EXPECT_EQ(QFileInfo(proposed).fileName(), QString(251, QLatin1Char('z')) + QStringLiteral(".csv"));
    // One record without a header: ClientID, last name and 18 empty values fill the 20 columns.
    EXPECT_EQ(records(w.FileName()), QList<QStringList>({{"1", "Ames", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}}));
    // The limit is in bytes of UTF-8. This letter takes two, so 125 of them make 250, and the odd
    // byte up to 251 stays unused.
    EXPECT_EQ(TfmMassMailExport::CleanFileName(QString(300, QChar(0x00E9))).toUtf8().size(), 250) << "never half a character";
}
