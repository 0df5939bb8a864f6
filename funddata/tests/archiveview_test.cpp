// The archive folder: which archive Find picks, and the window as the user works it: archives
// unpacked and staged again (the failed ones stay selected, imported records stay imported, a
// cancel stops the run where it is), archives deleted with their log rows, and a folder that is
// not there.

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "funddata/fmarchiveview.h"
#include "funddata/fmdownloadstatus.h"
#include "shell/core/storedpassword.h"
#include "testsupport/funddata/funddatabuilder.h"
#include "testsupport/support/modal.h"

#include "funddata/tests/vykfixture.h"

using namespace funddata;
namespace ts = testsupport;

// Readable QStrings in failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A name counts only when typed whole, its extension optional and its case ignored. A piece of a
// name finds nothing: "1234503" begins two archives and "A1234" ends "VykA1234", yet both give -1.
TEST(ArchiveFind, TheWholeNameWithOrWithoutItsExtensionFindsTheArchive)
{
    const QStringList names{"1234503.A0001.ZIP", "1234503.A0002.ZIP", "VykA1234.ZIP", "VykR1234.ZIP"};
    struct Case
    {
        const char *typed;
        // Index into `names`, or -1 for no match; "VykA1234" is the third entry, hence 2.
        int found;
    } cases[] = {
        {"VykA1234.ZIP", 2}, {"VykA1234", 2},  {"vyka1234.zip", 2},       {"A1234", -1},
        {"VykR1234.ZIP", 3}, {"1234503.A0002.ZIP", 1}, {"1234503.A0002", 1}, {"1234503", -1},
        {"", -1},            {"Vyk", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(findArchiveByName(names, c.typed), c.found) << c.typed;
}

// Each test works on real folders below `dir` and a manager opened on the fixture's context.
// Windows from openWindow() refer to that manager, so they must go before it; as locals of the
// test body they do, because the fixture's members outlive the body.
class ArchiveFolderTest : public vyktest::VykFixture
{
protected:
    void SetUp() override
    {
        QDir().mkpath(dir.file("zip"));
        QDir().mkpath(dir.file("work"));
        config::IniFile &ini = *ctx.UserIni;
        ini.writeString("VYK", "Zip", dir.file("zip"));
        ini.writeString("VYK", "Work", dir.file("work"));
        // Must be the same text as the default password of archive(). An archive written with
        // another one fails to unpack, which the first extract test uses on purpose.
        ASSERT_TRUE(WriteStoredPassword(ini, "VYK", "ZipPassword", "zip pw"));
        manager = std::make_unique<TfmVykMain>(ctx);
        ASSERT_TRUE(manager->OpenTables());
    }

    // An archive in the archive folder: a group of `records` account positions.
    void archive(const QString &name, int records, const QString &password = "zip pw", const QString &reqNo = "0000007")
    {
        ts::FundDataFileBuilder file;
        file.group({.typeName = ts::kAcctPosition, .reqNo = reqNo, .sysMgmtCode = "12345"});
        for (int i = 0; i < records; ++i)
            file.records(ts::accountPositionLines({.accountNo = QString("%1").arg(i + 1, 20, 10, QChar('0'))}));
        file.trailer();
        ts::writeFundDataArchive(dir.file("zip"), name, file.bytes(), password);
    }
    std::unique_ptr<TfmArchiveView> openWindow()
    {
        auto w = std::make_unique<TfmArchiveView>(*manager);
        w->show();
        QApplication::processEvents();
        return w;
    }
    static QStringList listed(const TfmArchiveView &w)
    {
        QStringList out;
        for (int i = 0; i < w.FileList->count(); ++i)
            out << w.FileList->item(i)->text();
        return out;
    }
    // Clears first, then sets every item, so nothing of an earlier selection survives. A name that
    // is not in the list is passed over silently and selects nothing.
    static void selectOnly(TfmArchiveView &w, const QStringList &names)
    {
        w.FileList->clearSelection();
        for (int i = 0; i < w.FileList->count(); ++i)
            w.FileList->item(i)->setSelected(names.contains(w.FileList->item(i)->text()));
    }
    // Takes the file identifier under which rows are staged, not the archive's name:
    // "1234503.A0001.ZIP" stages as "A0001" and "VykA1234.ZIP" as "A1234".
    qint64 staged(const QString &fileName)
    {
        return count("SELECT COUNT(*) FROM vykdata WHERE FileName = :F", {{"F", fileName}});
    }

    std::unique_ptr<TfmVykMain> manager;
};

// Two archives that fail in different ways, a wrong password and damaged content, stand between
// two good ones, so the run has to go on past a failure to reach VykA1234.ZIP.
TEST_F(ArchiveFolderTest, ExtractStagesTheSelectedArchivesAndLeavesTheFailedOnesSelected)
{
    archive("1234503.A0001.ZIP", 2);
    archive("1234503.A0002.ZIP", 3, "another password");
    archive("VykA1234.ZIP", 1);
    QFile damaged(dir.file("zip/1234503.A0003.ZIP"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Starts with the signature of a ZIP entry, so a look at the first bytes alone would take it
    // for an archive. The blank after \x04 also ends the hex escape.
    damaged.write("PK\x03\x04 this is no archive");
    damaged.close();
    dir.write("zip/readme.txt", "not an archive");

    auto w = openWindow();
    EXPECT_EQ(w->windowTitle(), "Archive Folder");
    // The text file is left out and the names come in sorted order; the comparisons of selected
    // names and messages below rely on that order.
    EXPECT_EQ(listed(*w), (QStringList{"1234503.A0001.ZIP", "1234503.A0002.ZIP", "1234503.A0003.ZIP", "VykA1234.ZIP"}));
    selectOnly(*w, listed(*w));
    w->ExtractBtn->click();

    EXPECT_EQ(staged("A0001"), 2);
    EXPECT_EQ(staged("A0002"), 0);
    EXPECT_EQ(staged("A1234"), 1);
    // One tracking row for each of the two archives that staged; the failed ones leave none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM VYKTRAK"), 2);
    EXPECT_EQ(w->selectedNames(), (QStringList{"1234503.A0002.ZIP", "1234503.A0003.ZIP"}));
    const QStringList texts = messages.texts();
    // One message for each failed archive and then the closing one, which appears even though two
    // failed. An assertion, because the lines below index into the list.
    ASSERT_EQ(texts.size(), 3) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.at(0).startsWith("Corrupt or Invlid Archive File\rFile: 1234503.A0002.ZIP"));
    EXPECT_TRUE(texts.at(1).startsWith("Corrupt or Invlid Archive File\rFile: 1234503.A0003.ZIP"));
    EXPECT_EQ(texts.at(2), "Extract Completed!");
    // Each staged archive is logged as unpacked under its file identifier; no text stays behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM FTPLOG WHERE Unpacked = 1 AND FileName IN ('A0001', 'A1234')"), 2);
    EXPECT_TRUE(QDir(dir.file("work")).entryList(QDir::Files).isEmpty());
    // The run must give back the buttons of both windows, also when archives failed.
    EXPECT_TRUE(w->ExtractBtn->isEnabled());
    EXPECT_TRUE(manager->DeleteBtn->isEnabled());
}

// On the second run the key refuses each insert and the row is updated instead; that update does
// not name ImportDate or ImportTime, which is what keeps the record imported.
TEST_F(ArchiveFolderTest, ExtractingAgainKeepsImportedRecordsImported)
{
    archive("1234503.A0001.ZIP", 2);
    auto w = openWindow();
    selectOnly(*w, {"1234503.A0001.ZIP"});
    w->ExtractBtn->click();
    // Marks one record of the two, so the final count of 1 shows both that the mark was kept and
    // that it did not spread to the other row.
    dbVYK().execute("UPDATE vykdata SET ImportDate = '2024-03-01', ImportTime = '09:00:00' WHERE SequenceNo = 1");
    // Needed again because an archive that staged well does not stay selected after the run.
    selectOnly(*w, {"1234503.A0001.ZIP"});
    w->ExtractBtn->click();
    EXPECT_EQ(staged("A0001"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vykdata WHERE ImportDate = '2024-03-01'"), 1);
}

TEST_F(ArchiveFolderTest, CancelStopsInTheFileBeingStagedAndStagesNothingBehindIt)
{
    // Large enough that the status window is looked at while the first archive stages.
    archive("1234503.A0001.ZIP", 30000);
    archive("1234503.A0002.ZIP", 2);
    auto w = openWindow();
    selectOnly(*w, listed(*w));
    // Cancel as soon as the status window counts records.
    QTimer press;
    // The click on ExtractBtn returns only when the run is over, so Cancel has to be pressed from
    // inside it. The timer fires while the run lets the user interface process its messages.
    // Waiting for the "Loading" heading and a record number puts the press in the middle of
    // staging, not before it.
    QObject::connect(&press, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *status = qobject_cast<TfmDownloadStatus *>(top))
                if (status->isVisible() && status->Heading->text().startsWith("Loading")
                    && !status->RecordsProcessed->text().isEmpty()) {
                    status->CancelBtn->click();
                    press.stop();
                }
    });
    press.start(1);
    w->ExtractBtn->click();
    const qint64 done = staged("A0001");
    // Both bounds matter: more than 0 means the rows staged before the cancel were kept, fewer
    // than 30000 that the run stopped inside the file and did not finish it first.
    EXPECT_GT(done, 0);
    EXPECT_LT(done, 30000);
    EXPECT_EQ(staged("A0002"), 0);
    // A cancelled run deselects nothing, not even the archive that was partly staged.
    EXPECT_EQ(w->selectedNames(), listed(*w));
    EXPECT_EQ(messages.lastText(), "Extract Cancelled!");
    EXPECT_TRUE(QDir(dir.file("work")).entryList(QDir::Files).isEmpty());
}

TEST_F(ArchiveFolderTest, DeleteRemovesTheFilesAndTheirLogRowsAfterAYes)
{
    archive("1234503.A0001.ZIP", 1);
    archive("1234503.A0002.ZIP", 1);
    // The log is keyed by file identifier, so deleting "1234503.A0001.ZIP" has to find the row
    // 'A0001'. The second row shows that only the selected archive's entry goes.
    dbVYK().execute("INSERT INTO FTPLOG (FileName, Unpacked, Replaced, NumDownloads) VALUES ('A0001', 1, 0, 1), "
                    "('A0002', 1, 0, 1)");
    auto w = openWindow();
    selectOnly(*w, {"1234503.A0001.ZIP"});
    // The answer is set before the click, since the question is asked and answered within it.
    messages.answerNext(ui::MsgButton::No);
    w->DeleteBtn->click();
    EXPECT_EQ(messages.lastText(), "Delete Selected Files.\rAre You Sure?");
    EXPECT_TRUE(QFile::exists(dir.file("zip/1234503.A0001.ZIP")));

    // The archive is not selected again: a No must leave the selection as it was for this second
    // click to delete anything.
    messages.answerNext(ui::MsgButton::Yes);
    w->DeleteBtn->click();
    EXPECT_FALSE(QFile::exists(dir.file("zip/1234503.A0001.ZIP")));
    EXPECT_EQ(listed(*w), QStringList{"1234503.A0002.ZIP"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM FTPLOG WHERE FileName = 'A0001'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM FTPLOG WHERE FileName = 'A0002'"), 1);
}

TEST_F(ArchiveFolderTest, FindSelectsTheArchiveAndShowsItsContents)
{
    archive("1234503.A0001.ZIP", 1);
    archive("VykA1234.ZIP", 1);
    auto w = openWindow();
    selectOnly(*w, {"1234503.A0001.ZIP"});

    // Only the end of "VykA1234", so nothing matches and the earlier selection has to stay.
    messages.answerNextInput(QString("A1234"));
    w->FindBtn->click();
    EXPECT_EQ(w->selectedNames(), QStringList{"1234503.A0001.ZIP"});
    // No text at all, as opposed to a text without a match; the selection stays here too.
    messages.answerNextInput(std::nullopt);
    w->FindBtn->click();
    EXPECT_EQ(w->selectedNames(), QStringList{"1234503.A0001.ZIP"});

    messages.answerNextInput(QString("VykA1234.ZIP"));
    w->FindBtn->click();
    EXPECT_EQ(w->selectedNames(), QStringList{"VykA1234.ZIP"});
    EXPECT_FALSE(w->Contents->isHidden());
    // Stops the test when the table is empty, because item(0, 0) would then be null and the next
    // line would dereference it.
    ASSERT_EQ(w->Contents->rowCount(), 1);
    EXPECT_EQ(w->Contents->item(0, 0)->text(), "VykA1234.TXT");
}

TEST_F(ArchiveFolderTest, AMissingFolderIsSaidAndTheListStaysEmpty)
{
    // Changed after SetUp has already built the manager, so the test also requires that the folder
    // setting is read no earlier than the opening of the window.
    ctx.UserIni->writeString("VYK", "Zip", dir.file("nowhere"));
    auto w = openWindow();
    EXPECT_EQ(messages.lastText(), "Error: Check File Location For Zip Folder");
    EXPECT_EQ(w->FileList->count(), 0);
}

TEST_F(ArchiveFolderTest, TheManagersArchiveCommandsOpenItAndTheListFollows)
{
    archive("1234503.A0001.ZIP", 2);
    // The code equals the sysMgmtCode that archive() writes into the group header, which ties the
    // staged file to this company.
    company("12345", "Alpha Funds");
    manager->BuildImportLogQuery();
    EXPECT_EQ(manager->DBGrid1->model()->rowCount(), 0);
    bool buttonOff = true;
    // Has to be set up before the click: the archive window is modal and the click does not return
    // until the window is closed, so all work in it happens in this callback.
    testsupport::whenModal<TfmArchiveView>([&](TfmArchiveView *w) {
        buttonOff = !manager->ArchiveBtn->isEnabled() && !manager->OpenArchiveFolder1->isEnabled();
        selectOnly(*w, {"1234503.A0001.ZIP"});
        w->ExtractBtn->click();
        w->CloseBtn->click();
    });
    manager->ArchiveBtn->click();
    EXPECT_TRUE(buttonOff);
    EXPECT_TRUE(manager->ArchiveBtn->isEnabled());
    EXPECT_TRUE(manager->OpenArchiveFolder1->isEnabled());
    // The grid had no rows before; the archive's single group adds one, without the test building
    // the query again.
    EXPECT_EQ(manager->DBGrid1->model()->rowCount(), 1);

    // The menu command opens the same window as the button. The callback closes it at once, or
    // trigger() would not return.
    testsupport::whenModal<TfmArchiveView>([](TfmArchiveView *w) { w->CloseBtn->click(); });
    manager->OpenArchiveFolder1->trigger();
}

} // namespace
