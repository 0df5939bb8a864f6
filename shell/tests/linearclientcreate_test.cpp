// The rebuild of LCLIENT from CLIENT and DEPEND.

#include <QTimer>

#include <gtest/gtest.h>

#include "platform/config/inifile.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "shell/fmlinearclientcreate.h"
#include "shell/tests/admintoolsfixture.h"

namespace {

// Fills CLIENT and DEPEND with rows, runs RebuildLinearClientTable on the fixture's database, and
// compares what LCLIENT holds afterwards. The earlier tests call the function directly and read
// its result counts, its list of failures and its gauge callback. The last two run the same
// rebuild through the TfmLinearClientCreate window, with Timer1 set to zero so that exec() starts
// the work without waiting. Expected rows are written in the text form that linearRows builds, so
// a change to the defaults in addClient or addDependent changes many expectations at once.
class RebuildTest : public admintest::AdminToolsTest
{
protected:
    void addClient(int id, const QString &last, const QVariantMap &more = {})
    {
        QVariantMap v{{"ClientID", id}, {"DependentID", 0}, {"LastName", last}, {"FirstName", "Ann"},
                      {"City", "Springfield"}, {"DOB", "1960-02-29"}, {"PrintAltAddress", 1},
                      {"GrossIncome", 55000.25}, {"LastChanged", "2024-05-06 07:08:09"}};
        // Goes in after the defaults, because inserting one QMap into another replaces the values
        // of keys already there. An entry such as {"DOB", QVariant()} therefore turns a default
        // into a null.
        v.insert(more);
        insert("CLIENT", v);
    }
    // Sets no PrintAltAddress, yet the copied dependent rows are expected to end in 0, while
    // client rows carry the 1 that addClient stores.
    void addDependent(int id, int dep, const QString &last, const QVariantMap &more = {})
    {
        QVariantMap v{{"ClientID", id}, {"DependentID", dep}, {"LastName", last}, {"FirstName", "Kid"},
                      {"Relationship", "Son"}, {"Profile", "Student"}};
        v.insert(more);
        insert("DEPEND", v);
    }
    void insert(const QString &table, const QVariantMap &values)
    {
        QStringList cols, params;
        // The map is walked once for both lists, so column and placeholder stay in step.
        // {ClientID: 9, LastName: "Gone"} becomes "(ClientID,LastName) VALUES
        // (:ClientID,:LastName)", and the same map then supplies the values by name.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            cols << it.key();
            params << ":" + it.key();
        }
        dbPELK.execute(QString("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(','), params.join(',')), values);
    }

    // Each LCLIENT row as "id-dep last relationship profile altaddress", in key order.
    QStringList linearRows()
    {
        QStringList out;
        db::Query q(dbPELK, "SELECT ClientID, DependentID, LastName, Relationship, Profile, PrintAltAddress FROM LCLIENT "
                            "ORDER BY ClientID, DependentID");
        q.open();
        // A null is written as "-" and an empty text as nothing, so the two can be told apart:
        // "2-1 Baker  Student 0" has two blanks because its Relationship is empty, not null.
        for (; !q.eof(); q.next())
            out << QString("%1-%2 %3 %4 %5 %6")
                       .arg(q.field(0).asString(), q.field(1).asString(), q.field(2).asString(),
                            q.field(3).isNull() ? "-" : q.field(3).asString(), q.field(4).isNull() ? "-" : q.field(4).asString(),
                            q.field(5).isNull() ? "-" : q.field(5).storedValue().toString());
        return out;
    }

    // The LCLIENT columns a person row shares with it must hold the same stored values.
    void expectSameValues(const QString &source, int id, int dep)
    {
        const QString key = QString("ClientID = %1 AND DependentID = %2").arg(id).arg(dep);
        // A CLIENT row is looked up by ClientID alone, since its own DependentID column may hold
        // anything, even null. In LCLIENT the same person is found under DependentID 0.
        db::Query from(dbPELK, QString("SELECT * FROM %1 WHERE %2").arg(source, source == "CLIENT" ? QString("ClientID = %1").arg(id) : key));
        db::Query to(dbPELK, "SELECT * FROM LCLIENT WHERE " + key);
        from.open();
        to.open();
        // Reading fields needs a row on both sides. A failed ASSERT leaves only this helper, so
        // the calling test goes on with its next line.
        ASSERT_FALSE(from.isEmpty());
        ASSERT_FALSE(to.isEmpty());
        for (int i = 0; i < from.fieldCount(); ++i) {
            const QString name = from.fieldDef(i).name;
            const db::Field mirror = to.findField(name);
            // Source columns that LCLIENT lacks give an invalid field and are passed over. The two
            // named columns are left out because the rebuild may store something other than the
            // source value, such as 0 for a dependent's alternate address.
            if (!mirror.isValid() || name == "PrintAltAddress" || name == "DependentID")
                continue;
            EXPECT_EQ(mirror.storedValue(), from.field(i).storedValue()) << source.toStdString() << " " << name.toStdString();
        }
    }
};

TEST_F(RebuildTest, RebuildGivesExactlyOneRowPerPersonWithItsValues)
{
    addClient(1, "Adams");
    addClient(2, "Baker", {{"DOB", QVariant()}});
    addDependent(1, 1, "Adams");
    addDependent(1, 2, "Adams", {{"Profile", QVariant()}});
    addDependent(2, 1, "Baker", {{"Relationship", ""}});
    // What the mirror held before: a person who is gone and a stale copy of Baker.
    insert("LCLIENT", {{"ClientID", 9}, {"DependentID", 0}, {"LastName", "Gone"}});
    // Carries a Relationship that the CLIENT row does not have. The expected "2-0 Baker - - 1"
    // shows that the old row is replaced as a whole and not merely updated.
    insert("LCLIENT", {{"ClientID", 2}, {"DependentID", 0}, {"LastName", "Old Baker"}, {"Relationship", "Self"}});

    const LinearClientRebuildResult r = RebuildLinearClientTable(dbPELK);
    EXPECT_EQ(r.clients, 2);
    EXPECT_EQ(r.dependents, 3);
    EXPECT_TRUE(r.failures.isEmpty());
    EXPECT_EQ(linearRows(), (QStringList{"1-0 Adams - - 1", "1-1 Adams Son Student 0", "1-2 Adams Son - 0",
                                         "2-0 Baker - - 1", "2-1 Baker  Student 0"}));
    expectSameValues("CLIENT", 1, 0);
    expectSameValues("CLIENT", 2, 0);
    expectSameValues("DEPEND", 1, 1);
    expectSameValues("DEPEND", 2, 1);
}

TEST_F(RebuildTest, SecondRebuildAfterAPersonIsDeletedLeavesNoOrphanRow)
{
    addClient(1, "Adams");
    addClient(2, "Baker");
    addDependent(2, 1, "Baker");
    // This first run puts 1-0, 2-0 and 2-1 into LCLIENT. The changes below then touch only the
    // source tables, so the second run has to drop 1-0 and 2-1, rename 2-0 and add 3-0.
    RebuildLinearClientTable(dbPELK);
    dbPELK.execute("DELETE FROM CLIENT WHERE ClientID = 1");
    dbPELK.execute("DELETE FROM DEPEND WHERE ClientID = 2");
    dbPELK.execute("UPDATE CLIENT SET LastName = 'Barker' WHERE ClientID = 2");
    addClient(3, "Clark");

    RebuildLinearClientTable(dbPELK);
    EXPECT_EQ(linearRows(), (QStringList{"2-0 Barker - - 1", "3-0 Clark - - 1"}));
}

TEST_F(RebuildTest, ClientRowIsKeyedAsTheClientWhateverItsDependentColumnHolds)
{
    // Even a null DependentID in CLIENT must end up as 0 in LCLIENT, the key that marks the
    // client's own row.
    addClient(4, "Dole", {{"DependentID", QVariant()}});
    RebuildLinearClientTable(dbPELK);
    EXPECT_EQ(linearRows(), QStringList{"4-0 Dole - - 1"});
}

TEST_F(RebuildTest, RowThatFailsIsReportedAndEveryOtherRowIsCopied)
{
    addClient(1, "Adams");
    // More dependents than one statement copies, one of them clashing with its client's key.
    {
        db::Transaction tx(dbPELK);
        // Dependent 1500 is stored with DependentID 0, which gives it the key 1-0 that Adams
        // himself takes in LCLIENT. The other 2499 have keys of their own, and with the one client
        // that makes the 2500 rows counted below.
        for (int i = 1; i <= 2500; ++i)
            addDependent(1, i == 1500 ? 0 : i, "Adams");
        tx.commit();
    }
    const LinearClientRebuildResult r = RebuildLinearClientTable(dbPELK);
    ASSERT_EQ(r.failures.size(), 1);
    EXPECT_TRUE(r.failures.first().startsWith("Dependent 1-0: ")) << r.failures.first().toStdString();
    EXPECT_EQ(r.clients, 1);
    EXPECT_EQ(r.dependents, 2499);
    EXPECT_EQ(dbPELK.scalar("SELECT count(*) FROM LCLIENT").toInt(), 2500);
    EXPECT_EQ(dbPELK.scalar("SELECT LastName FROM LCLIENT WHERE ClientID = 1 AND DependentID = 0").toString(), "Adams");
    // 1499 and 1501 are the neighbours of the failing row and 2500 is the last one, so this shows
    // that a clash neither drops the rows copied with it nor ends the run.
    EXPECT_EQ(dbPELK.scalar("SELECT count(*) FROM LCLIENT WHERE DependentID IN (1499, 1501, 2500)").toInt(), 3);
}

TEST_F(RebuildTest, DatabaseErrorLeavesTheTableAsItWas)
{
    addClient(1, "Adams");
    insert("LCLIENT", {{"ClientID", 9}, {"DependentID", 0}, {"LastName", "Kept"}});
    // With a source table gone the rebuild cannot finish. It has to throw and not list a failure,
    // and LCLIENT must still hold 9-0 and no trace of client 1.
    dbPELK.execute("DROP TABLE DEPEND");
    EXPECT_THROW(RebuildLinearClientTable(dbPELK), db::Error);
    EXPECT_EQ(linearRows(), QStringList{"9-0 Kept - - -"});
}

TEST_F(RebuildTest, OlderClientTableWithAWiderColumnIsCutToTheLinearWidthAndExtraColumnsIgnored)
{
    dbPELK.execute("DROP TABLE CLIENT");
    dbPELK.execute("CREATE TABLE CLIENT (ClientID INTEGER, DependentID SMALLINT, LastName VARCHAR(40), Hobby VARCHAR(10))");
    // The name has 36 characters, 26 letters and 10 digits, and fits the 40 of this table. The
    // first 25, up to "y", are expected in LCLIENT, and the cut does not count as a failure.
    dbPELK.execute("INSERT INTO CLIENT VALUES (5, 0, 'Abcdefghijklmnopqrstuvwxyz0123456789', 'Golf')");
    const LinearClientRebuildResult r = RebuildLinearClientTable(dbPELK);
    EXPECT_TRUE(r.failures.isEmpty());
    EXPECT_EQ(dbPELK.scalar("SELECT LastName FROM LCLIENT WHERE ClientID = 5").toString(), "Abcdefghijklmnopqrstuvwxy");
}

TEST_F(RebuildTest, GaugeRunsFromNoughtToAHundredForEachSourceTable)
{
    {
        db::Transaction tx(dbPELK);
        for (int i = 1; i <= 5000; ++i)
            addClient(i, "Adams");
        tx.commit();
    }
    addDependent(1, 1, "Adams");
    QList<int> gauge;
    RebuildLinearClientTable(dbPELK, [&](int p) { gauge << p; });
    // The values fit a report after every 2000 rows: 2000 of 5000 is 40, 4000 is 80, and the end
    // is 100. DEPEND, with its single row, then starts again at 0 and goes straight to 100.
    EXPECT_EQ(gauge, (QList<int>{0, 40, 80, 100, 0, 100}));
}

// ---- the window ----------------------------------------------------------------------------

TEST_F(RebuildTest, WindowRebuildsMarksItsRunInStartupIniAndClosesItself)
{
    addClient(1, "Adams");
    addDependent(1, 1, "Adams");
    config::IniFile startup(dir.file("program/STARTUP.INI"));
    TfmLinearClientCreate fm(dbPELK, &startup);
    fm.Timer1->setInterval(0);
    // -1 means that no sample has been taken yet. It is also the default passed to readInteger, so
    // a missing entry cannot pass for 0 or 1.
    int inUseWhileRunning = -1;
    dbPELK.execute("CREATE TEMP TRIGGER watch AFTER INSERT ON LCLIENT BEGIN SELECT 1; END");
    QTimer probe;
    // Runs from the event loop, so it gets a turn during the rebuild only if the window lets
    // events through. It samples once, when the bar has moved past 0, and the entry must read 1 at
    // that moment.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (inUseWhileRunning < 0 && fm.ProgressBar1->value() > 0)
            inUseWhileRunning = startup.readInteger("System", "UpdateClientInUse", -1);
    });
    probe.start(0);
    // Nothing in the test presses a button, so exec() returns only because the window accepts
    // itself when the work is done.
    EXPECT_EQ(fm.exec(), QDialog::Accepted);
    EXPECT_EQ(fm.windowTitle(), "Updating Linear Client Table");
    EXPECT_EQ(fm.TitleLabel->text(), "Updating Linear Client Table");
    EXPECT_EQ(fm.WaitLabel->text(), "Please Wait.....");
    EXPECT_EQ(inUseWhileRunning, 1);
    EXPECT_EQ(startup.readInteger("System", "UpdateClientInUse", -1), 0);
    EXPECT_EQ(startup.readInteger("System", "UpdateClientRebuild", -1), 0);
    EXPECT_EQ(fm.gaugePositions(), (QList<int>{0, 100, 0, 100}));
    EXPECT_EQ(linearRows(), (QStringList{"1-0 Adams - - 1", "1-1 Adams Son Student 0"}));
    EXPECT_EQ(msgs.count(), 0);
}

TEST_F(RebuildTest, WindowShowsTheEngineErrorAndTheRowsThatFailed)
{
    config::IniFile startup(dir.file("program/STARTUP.INI"));
    addClient(1, "Adams");
    // DependentID 0 gives this row the same LCLIENT key as client 1, so it is the one person
    // reported as not copied.
    addDependent(1, 0, "Clash");
    {
        TfmLinearClientCreate fm(dbPELK, &startup);
        fm.Timer1->setInterval(0);
        fm.exec();
        EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
        EXPECT_TRUE(msgs.lastText().startsWith("These persons could not be copied into the linear client table:\r"
                                               "Dependent 1-0: "))
            << msgs.lastText().toStdString();
    }
    // Drops the first window's message, so that the count of 1 below belongs to the second run
    // alone.
    msgs.clear();
    dbPELK.execute("DROP TABLE DEPEND");
    TfmLinearClientCreate fm(dbPELK, &startup);
    fm.Timer1->setInterval(0);
    // The window closes as accepted after an engine error too, and the in-use entry must be back
    // at 0, as after a good run.
    EXPECT_EQ(fm.exec(), QDialog::Accepted);
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_EQ(startup.readInteger("System", "UpdateClientInUse", -1), 0);
    EXPECT_EQ(linearRows(), QStringList{"1-0 Adams - - 1"}); // the earlier rebuild's table stays
}

} // namespace
