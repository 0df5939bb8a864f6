// Pack and reindex: indexes rebuilt and the file compacted, never while someone else works in it.

#include <QFileInfo>
#include <QListWidget>
#include <QProgressBar>
#include <QStatusBar>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "platform/db/errors.h"
#include "platform/db/transaction.h"
#include "shell/fmrebuildindexes.h"
#include "shell/tests/admintoolsfixture.h"

namespace {

// Runs PackAndReindexTables directly, then through the TfmRebuildIndexes window, on real database
// files in a temporary folder. Most tests first fill and thin CNOTE, so that dbPELK's file holds
// far more room than its rows need, and then compare file sizes before and after a pack. A refused
// pack must leave the size unchanged, and a later pack on the same connection or window must still
// work. dbMM is a second database with a single table, there to show that the window's list
// follows the chosen database.
class PackTest : public admintest::AdminToolsTest
{
protected:
    void SetUp() override
    {
        AdminToolsTest::SetUp();
        dbMM.create(dir.file("mm.abs"), 8192);
        dbMM.execute("CREATE TABLE \"Prospects\" (LastName VARCHAR(25))");
    }

    // Many notes, most of them deleted again: a file with room to give back.
    void fillAndThinNotes()
    {
        // One transaction covers all the inserts; otherwise each of the 3000 would be committed to
        // disk on its own.
        db::Transaction tx(dbPELK);
        for (int i = 0; i < 3000; ++i)
            dbPELK.execute("INSERT INTO CNOTE (ClientID, DependentID, NoteDesc, NoteText) VALUES (:c, 0, :d, :t)",
                           {{"c", i}, {"d", QString("Note %1").arg(i)}, {"t", QString(300, 'x')}});
        tx.commit();
        // Clients 0 to 99 stay, so 100 rows remain. Deleting leaves the freed pages inside the
        // file, which is why its size still counts them until a pack.
        dbPELK.execute("DELETE FROM CNOTE WHERE ClientID >= 100");
    }

    // A new QFileInfo is made on each call, so the size comes from the disk and not from a cached
    // value.
    qint64 fileSize() const { return QFileInfo(dir.file("pelk.abs")).size(); }

    // Makes the selection exactly these names: other items are deselected, and a name missing from
    // the list is passed over silently.
    void select(QListWidget *list, const QStringList &names)
    {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(names.contains(list->item(i)->text()));
    }

    db::Database dbMM{"dbMM"};
};

TEST_F(PackTest, PackGivesBackTheRoomOfDeletedRowsAndKeepsEveryRowFindable)
{
    fillAndThinNotes();
    const qint64 before = fileSize();
    QList<int> done;
    // The callback gets the number of tables finished so far, hence 1 and 2 for two tables.
    PackAndReindexTables(dbPELK, {"CNOTE", "ZIPCODE"}, [&](int n) { done << n; });
    EXPECT_EQ(done, (QList<int>{1, 2}));
    EXPECT_LT(fileSize(), before - 500000); // the notes took 900 KB
    EXPECT_EQ(dbPELK.scalar("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(dbPELK.scalar("SELECT count(*) FROM CNOTE").toInt(), 100);
    EXPECT_EQ(dbPELK.scalar("SELECT NoteDesc FROM CNOTE WHERE ClientID = 42 AND DependentID = 0").toString(), "Note 42");
}

TEST_F(PackTest, FileInUseByAnotherConnectionIsRefusedAndLeftAsItWas)
{
    fillAndThinNotes();
    const qint64 before = fileSize();
    struct Case
    {
        const char *name;
        db::Transaction::Mode mode;
    };
    for (const Case c : {Case{"reading", db::Transaction::Mode::Deferred}, Case{"writing", db::Transaction::Mode::Immediate}}) {
        SCOPED_TRACE(c.name);
        db::Database other;
        other.open(dir.file("pelk.abs"));
        db::Transaction busy(other, c.mode);
        // A deferred transaction takes no lock until its first statement, so this read is what
        // makes the "reading" case hold the file. The immediate one already has the write lock
        // from its start.
        other.scalar("SELECT count(*) FROM CNOTE");
        try {
            PackAndReindexTables(dbPELK, {"CNOTE"});
            ADD_FAILURE() << "the pack ran while another user held the file";
        } catch (const db::BusyError &e) {
            EXPECT_EQ(e.message(), DatabaseInUseMessage);
        }
        EXPECT_EQ(fileSize(), before);
        // The connection waits for other users as long as before.
        EXPECT_EQ(dbPELK.busyTimeout(), db::Database::DefaultBusyTimeoutMs);
    }
    // Each pass ended its transaction and then closed its connection, in reverse order of
    // declaration, so nobody holds the file now and the same dbPELK can pack it.
    PackAndReindexTables(dbPELK, {"CNOTE"});
    EXPECT_LT(fileSize(), before);
}

TEST_F(PackTest, NamesThatAreNotTablesOfTheFileAreRefusedBeforeAnyWork)
{
    fillAndThinNotes();
    const qint64 before = fileSize();
    // The first name is valid and the second is not. An unchanged size therefore shows that all
    // names are checked before the first table is touched. The quote in the second name would end
    // a quoted identifier early, which is why ZIPCODE is looked for afterwards.
    EXPECT_THROW(PackAndReindexTables(dbPELK, {"CNOTE", "CNOTE\"; DROP TABLE \"ZIPCODE"}), db::InvalidValueError);
    EXPECT_EQ(fileSize(), before);
    EXPECT_TRUE(dbPELK.tableExists("ZIPCODE"));
}

// ---- the window ----------------------------------------------------------------------------

TEST_F(PackTest, WindowWalksTheSelectionWithItsBarAndPacksTheChosenDatabase)
{
    fillAndThinNotes();
    const qint64 before = fileSize();
    TfmRebuildIndexes fm(dbPELK, dbMM);
    EXPECT_EQ(fm.windowTitle(), "Pack And Reindex");
    EXPECT_TRUE(fm.ClientDatabaseButton->isChecked());
    EXPECT_EQ(fm.TableList->count(), dbPELK.tableNames().size());
    // Three tables give whole steps of 100 / 3 = 33, so the bar passes 33, 66 and 99 and needs a
    // last move to reach 100.
    select(fm.TableList, {"CNOTE", "TAGS", "ZIPCODE"});
    fm.OKBtn->click();
    EXPECT_EQ(msgs.count(), 0) << msgs.lastText().toStdString();
    // The bar ends full and the line below it says what was done.
    EXPECT_EQ(fm.barPositions(), (QList<int>{0, 33, 66, 99, 100}));
    EXPECT_EQ(fm.ProgressBar->value(), 100);
    EXPECT_EQ(fm.StatusBar->currentMessage(), "3 tables packed and reindexed");
    EXPECT_TRUE(fm.OKBtn->isEnabled());
    EXPECT_TRUE(fm.CloseBtn->isEnabled());
    EXPECT_LT(fileSize(), before - 500000); // the notes took 900 KB
}

TEST_F(PackTest, WindowShowsTheRefusalOfAFileInUseAndStaysUsable)
{
    fillAndThinNotes();
    const qint64 before = fileSize();
    TfmRebuildIndexes fm(dbPELK, dbMM);
    select(fm.TableList, {"CNOTE"});
    {
        db::Database other;
        other.open(dir.file("pelk.abs"));
        db::Transaction reading(other, db::Transaction::Mode::Deferred);
        other.scalar("SELECT count(*) FROM CNOTE");
        fm.OKBtn->click();
    }
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_EQ(msgs.lastText(), DatabaseInUseMessage);
    EXPECT_EQ(fileSize(), before);
    EXPECT_TRUE(fm.OKBtn->isEnabled());
    EXPECT_EQ(fm.ProgressBar->value(), 0);
    EXPECT_EQ(fm.StatusBar->currentMessage(), "Nothing packed: the database is as it was");

    fm.OKBtn->click(); // the other user has gone
    EXPECT_LT(fileSize(), before);
    EXPECT_EQ(fm.StatusBar->currentMessage(), "1 table packed and reindexed");
}

TEST_F(PackTest, ChoiceOfDatabaseFillsTheListAndNoSelectionDoesNothing)
{
    TfmRebuildIndexes fm(dbPELK, dbMM);
    fm.MassMailButton->click();
    ASSERT_EQ(fm.TableList->count(), 1);
    EXPECT_EQ(fm.TableList->item(0)->text(), "Prospects");
    // This choice leaves the list empty, so the OK click below has no selection to work on.
    fm.VykButton->click();
    EXPECT_EQ(fm.TableList->count(), 0);

    fm.OKBtn->click();
    EXPECT_EQ(msgs.lastText(), "Select the tables to pack and reindex first.");
    // Not even the starting 0 is recorded: the selection is checked before the bar first moves.
    EXPECT_TRUE(fm.barPositions().isEmpty());
}

} // namespace
