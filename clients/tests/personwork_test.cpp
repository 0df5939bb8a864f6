/*
 * Tests the three large changes to a person: moving a client under another client, turning a
 * dependent into a client, and purging. Tests that need data start from the five clients of fill,
 * run one change and count the rows under the old and new keys in each table that carries a person
 * key. They also use mirrorDifferences to see that LCLIENT still agrees with CLIENT and DEPEND.
 * The failure tests make a trigger raise an error in the middle of the work and require the same
 * snapshot before and after.
 */
#include <gtest/gtest.h>

#include "clients/personwork.h"
#include "clients/tests/clientdata.h"
#include "platform/db/transaction.h"
#include "shell/schema/catalogue.h"

using clienttest::ClientData;

namespace {

// Every table that records something of a person under its key.
QStringList personKeyedTables()
{
    // The list for true fits a client that becomes a dependent and takes its family members along.
    // The opposite move is checked with false, because there the FMEMBERS rows turn into
    // dependents instead of getting a new key.
    return PersonRekeyTables(true);
}

// Records what the work told its window.
struct Recorder
{
    QStringList statuses;
    QList<QPair<int, int>> bars;
    PersonWorkProgress progress()
    {
        // Both callbacks hold a pointer to this recorder, so it has to stay in place until the
        // work is done.
        return {[this](const QString &s) { statuses << s; }, [this](int p, int m) { bars.append({p, m}); }};
    }
};

// Client 10 (with everything), client 20 with dependents 1 and 3, client 30 without dependents,
// client 40 whose dependent 2 has two family members and products, client 50 whose variable
// products carry client 10's account number.
void fill(ClientData &data)
{
    db::Transaction tx(data.db());
    data.addPerson({10, 0}, "Moved", "Mary", {{"Company", "Acme"}, {"DOB", QDate(1950, 1, 1)}, {"Tag", "VIP"},
                                              {"PrintAltAddress", true}, {"GrossIncome", 5000}});
    // Puts one row under this key into each person-keyed table; the variable products get the
    // account number given.
    data.addEverything({10, 0}, "ACC-10");
    data.addPerson({20, 0}, "Target", "Tom");
    data.addPerson({20, 1}, "Target", "Tina");
    data.addPerson({20, 3}, "Target", "Ted");
    data.addEverything({20, 1}, "ACC-21");
    data.addPerson({30, 0}, "Lonely", "Lou");
    data.addPerson({40, 0}, "Parent", "Pat");
    data.addPerson({40, 2}, "Child", "Chris", {{"Relationship", "Son"}, {"Profile", "Student"}, {"Tag", "GOLD"}});
    // The 3 is the sequence number that ANNUITY must still show after the move.
    data.addEverything({40, 2}, "ACC-42", 3);
    // Removes the family member that addEverything put in, so that the two known ones below are
    // the only members of dependent 2.
    data.db().execute("DELETE FROM FMEMBERS WHERE ClientID = 40");
    // Zoe is added before Adam, so sorting by name gives another order than adding. Her address
    // has 40 characters, more than the 35 that are kept in DEPEND.
    data.addRow("FMEMBERS", {{"ClientID", 40}, {"DependentID", 2}, {"LastName", "Child"}, {"FirstName", "Zoe"},
                             {"Sex", "F"}, {"DOB", QDate(2010, 5, 6)}, {"Address1", QString(40, 'x')}});
    data.addRow("FMEMBERS", {{"ClientID", 40}, {"DependentID", 2}, {"LastName", "Child"}, {"FirstName", "Adam"},
                             {"SSN", "123-45-6789"}});
    data.addPerson({50, 0}, "Sharer", "Sam");
    // Sub-accounts and transactions are tied to the account number and not to a person, so clients
    // 10 and 50 share one row of each.
    data.addEverything({50, 0}, "ACC-10");
    // The clients above got their numbers by hand, without the counter. It is set to the highest
    // of them, so the next number drawn is 51.
    data.db().execute("UPDATE CLIENTID SET LastClientID = 50");
    tx.commit();
}

// The framework builds a new fixture for each test, so no test sees the changes of another.
class PersonWorkTest : public ::testing::Test
{
protected:
    void SetUp() override { fill(data); }

    ClientData data;
};

} // namespace

TEST_F(PersonWorkTest, ClientWithDependentsIsNotMovedAndNothingChanges)
{
    const QStringList before = data.snapshot();
    // This refusal is a returned result, not an exception, unlike the invalid keys tested further
    // down.
    EXPECT_EQ(MoveClientToDependent(data.db(), 20, 30), MoveResult::SourceHasDependents);
    EXPECT_EQ(data.snapshot(), before);
}

TEST(PersonMove, MovedClientBecomesTheNextDependentWithEverythingItOwned)
{
    struct Case
    {
        const char *name;
        int target;
        int expectedDependent;
    };
    const Case cases[] = {
        {"target with dependents 1 and 3", 20, 4},
        {"target without dependents", 30, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Client 10 can be moved only once, so each case fills its own file; that is why this test
        // does not use the fixture.
        ClientData data;
        fill(data);
        const qint64 sequenceBefore = data.count("SELECT SequenceNo FROM POLICY WHERE ClientID = 10");
        int newDependent = 0;
        Recorder rec;
        ASSERT_EQ(MoveClientToDependent(data.db(), 10, c.target, rec.progress(), &newDependent), MoveResult::Moved);
        EXPECT_EQ(newDependent, c.expectedDependent);
        const PersonKey now{c.target, c.expectedDependent};

        for (const QString &table : personKeyedTables()) {
            SCOPED_TRACE(table.toStdString());
            EXPECT_EQ(data.rowsOf(table, {10, 0}), 0);
            // Exactly one row shows both that the row arrived and that it was not copied twice.
            EXPECT_EQ(data.rowsOf(table, now), 1);
        }
        EXPECT_EQ(data.count("SELECT SequenceNo FROM POLICY WHERE ClientID = :c AND DependentID = :d",
                             {{"c", now.ClientID}, {"d", now.DependentID}}),
                  sequenceBefore);
        // CLIENT and DEPEND are not in the list of keyed tables: the person's own row is not given
        // a new key there but passes from one table to the other.
        EXPECT_EQ(data.count("SELECT count(*) FROM CLIENT WHERE ClientID = 10"), 0);
        EXPECT_EQ(data.count("SELECT count(*) FROM DEPEND WHERE ClientID = :c AND DependentID = :d AND LastName = 'Moved' "
                             "AND FirstName = 'Mary' AND Company = 'Acme' AND DOB = '1950-01-01' AND Tag = 'VIP' AND "
                             "GrossIncome = 5000",
                             {{"c", now.ClientID}, {"d", now.DependentID}}),
                  1);
        EXPECT_EQ(data.mirrorDifferences(), QStringList());
        // The sub-accounts follow their account number, which did not change.
        EXPECT_EQ(data.count("SELECT count(*) FROM VANNSA WHERE Number = 'ACC-10'"), 1);
        EXPECT_EQ(rec.statuses.first(), "Checking For Dependendents");
        EXPECT_TRUE(rec.statuses.contains("Updating AIXALLOC Table"));
        EXPECT_EQ(rec.statuses.last(), "Removing Client");
        // A move reports its progress out of 100, while a purge counts its steps.
        EXPECT_EQ(rec.bars.last(), qMakePair(100, 100));
    }
}

TEST_F(PersonWorkTest, ClientIsNeverMovedUnderItselfOrAMissingClient)
{
    const QStringList before = data.snapshot();
    // The three calls are a client under itself, a target that does not exist and a source that
    // does not exist.
    EXPECT_THROW(MoveClientToDependent(data.db(), 10, 10), db::Error);
    EXPECT_THROW(MoveClientToDependent(data.db(), 10, 999), db::Error);
    EXPECT_THROW(MoveClientToDependent(data.db(), 998, 30), db::Error);
    EXPECT_EQ(data.snapshot(), before);
}

TEST_F(PersonWorkTest, DependentNumberSkipsNumbersStillInDependEvenWhenTheMirrorLacksThem)
{
    // Only the mirror row goes. Going by LCLIENT alone the highest number would be 1 and the
    // answer 2, which DEPEND already holds next to 3; looking at both gives 4.
    data.db().execute("DELETE FROM LCLIENT WHERE ClientID = 20 AND DependentID = 3");
    int newDependent = 0;
    ASSERT_EQ(MoveClientToDependent(data.db(), 10, 20, {}, &newDependent), MoveResult::Moved);
    EXPECT_EQ(newDependent, 4);
}

TEST_F(PersonWorkTest, FailureDuringAMoveLeavesTheClientWhereItWas)
{
    // RAISE(ABORT) makes the first change to PCRD fail as a database error, and whatever the move
    // had written before has to be undone.
    data.db().execute("CREATE TRIGGER injected BEFORE UPDATE ON PCRD BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    const QStringList before = data.snapshot();
    EXPECT_THROW(MoveClientToDependent(data.db(), 10, 30), db::Error);
    EXPECT_EQ(data.snapshot(), before);
}

TEST_F(PersonWorkTest, DependentBecomesAClientAndItsFamilyMembersItsDependents)
{
    Recorder rec;
    const int client = MoveDependentToClient(data.db(), {40, 2}, rec.progress());
    // The counter stood at 50, so the new client is 51.
    EXPECT_EQ(client, 51);
    EXPECT_EQ(data.count("SELECT LastClientID FROM CLIENTID"), 51);

    // PrintAltAddress was never set for the dependent. The comparison with 0 also rules out NULL,
    // which equals nothing in SQL.
    EXPECT_EQ(data.count("SELECT count(*) FROM CLIENT WHERE ClientID = 51 AND DependentID = 0 AND LastName = 'Child' "
                         "AND FirstName = 'Chris' AND Tag = 'GOLD' AND PrintAltAddress = 0"),
              1);
    for (const QString &table : PersonRekeyTables(false)) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(data.rowsOf(table, {40, 2}), 0);
        EXPECT_EQ(data.rowsOf(table, {51, 0}), 1);
    }
    EXPECT_EQ(data.count("SELECT SequenceNo FROM ANNUITY WHERE ClientID = 51"), 3);
    // What remains is one member each for 10/0, 20/1 and 50/0.
    EXPECT_EQ(data.count("SELECT count(*) FROM FMEMBERS"), 3) << "only the moved dependent's members are gone";
    EXPECT_EQ(data.rowsOf("FMEMBERS", {40, 2}), 0);
    EXPECT_EQ(data.rowsOf("DEPEND", {40, 2}), 0);
    EXPECT_EQ(data.rowsOf("LCLIENT", {40, 2}), 0);

    // Members come in the order read (by name): Adam is dependent 1, Zoe dependent 2.
    EXPECT_EQ(data.count("SELECT count(*) FROM DEPEND WHERE ClientID = 51 AND DependentID = 1 AND FirstName = 'Adam' "
                         "AND Greeting = 'Adam' AND SSN = '123-45-6789' AND NameMetaCode = 'C430' AND CompanyMetaCode = '' "
                         "AND StateCode = '2' AND Profile = 'None' AND Status = 'A' AND PreferredPhoneName = 'Home' "
                         "AND BestCallTime = 'AM' AND EnableGroup = 0 AND ReportCompany = 0 AND LastChanged IS NOT NULL "
                         "AND SearchName = 'Child Adam '"),
              1);
    // The 40 characters of the address are cut to 35 on the way into DEPEND.
    EXPECT_EQ(data.count("SELECT count(*) FROM DEPEND WHERE ClientID = 51 AND DependentID = 2 AND FirstName = 'Zoe' "
                         "AND Greeting = 'Zoe' AND Sex = 'F' AND DOB = '2010-05-06' AND length(Address1) = 35"),
              1);
    // One mirror row for the new client and one for each of its two new dependents.
    EXPECT_EQ(data.count("SELECT count(*) FROM LCLIENT WHERE ClientID = 51"), 3);
    // Son and Student described the person as a dependent, so the mirror row of the new client
    // must no longer carry them.
    EXPECT_EQ(data.count("SELECT count(*) FROM LCLIENT WHERE ClientID = 51 AND DependentID = 0 AND Relationship IS NULL "
                         "AND Profile IS NULL"),
              1);
    EXPECT_EQ(data.mirrorDifferences(), QStringList());
    EXPECT_TRUE(rec.statuses.contains("Promoting Family Members As Dependents"));
    // The bar also counts the family members, here the second of two.
    EXPECT_TRUE(rec.bars.contains(qMakePair(2, 2)));
    EXPECT_EQ(rec.statuses.last(), "Removing Family Members");
}

TEST_F(PersonWorkTest, FailureDuringTheMoveOfADependentLeavesItWhole)
{
    // Zoe is the second member in name order, so the failure comes after the client number is
    // drawn and Adam has been added.
    data.db().execute("CREATE TRIGGER injected BEFORE INSERT ON DEPEND WHEN NEW.FirstName = 'Zoe' "
                      "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    const QStringList before = data.snapshot();
    EXPECT_THROW(MoveDependentToClient(data.db(), {40, 2}), db::Error);
    // A snapshot line starts with the table name and the first value, so putting 50 back cancels
    // the one difference that is expected.
    QStringList after = data.snapshot();
    // The client number taken is not given back; everything else is as it was.
    after.replaceInStrings("CLIENTID: 51|", "CLIENTID: 50|");
    EXPECT_EQ(after, before);
}

TEST_F(PersonWorkTest, PurgingADependentLeavesTheClientAndOtherDependents)
{
    // The client and its other dependent now own rows in the same tables, so a purge that went by
    // client number alone would be noticed.
    data.addEverything({20, 3}, "ACC-23");
    data.addEverything({20, 0}, "ACC-20");
    PurgePerson(data.db(), {20, 1});
    for (const QString &table : personKeyedTables()) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(data.rowsOf(table, {20, 1}), 0);
        EXPECT_EQ(data.rowsOf(table, {20, 3}), 1);
        EXPECT_EQ(data.rowsOf(table, {20, 0}), 1);
    }
    EXPECT_EQ(data.rowsOf("DEPEND", {20, 1}), 0);
    EXPECT_EQ(data.rowsOf("DEPEND", {20, 3}), 1);
    EXPECT_EQ(data.rowsOf("CLIENT", {20, 0}), 1);
    // Nobody else holds ACC-21, so its sub-accounts go with the product; ACC-23 belongs to
    // dependent 3 and stays.
    EXPECT_EQ(data.count("SELECT count(*) FROM VANNSA WHERE Number = 'ACC-21'"), 0);
    EXPECT_EQ(data.count("SELECT count(*) FROM VLIFETX WHERE Number = 'ACC-21'"), 0);
    EXPECT_EQ(data.count("SELECT count(*) FROM VANNSA WHERE Number = 'ACC-23'"), 1);
    EXPECT_EQ(data.mirrorDifferences(), QStringList());
}

TEST_F(PersonWorkTest, PurgingAClientRemovesItsDependentsAndEveryRowOfTheirs)
{
    Recorder rec;
    PurgePerson(data.db(), {20, 0}, rec.progress());
    // The query leaves out the dependent number and so covers the client and dependents 1 and 3 at
    // once.
    for (const QString &table : personKeyedTables() + QStringList{"CLIENT", "DEPEND", "LCLIENT"}) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(data.count(QStringLiteral("SELECT count(*) FROM %1 WHERE ClientID = 20").arg(table)), 0);
    }
    for (const char *table : {"VANNSA", "VANNTX", "VLIFESA", "VLIFETX"})
        EXPECT_EQ(data.count(QStringLiteral("SELECT count(*) FROM %1 WHERE Number = 'ACC-21'").arg(table)), 0) << table;
    // Everyone else is untouched.
    EXPECT_EQ(data.rowsOf("POLICY", {10, 0}), 1);
    EXPECT_EQ(data.rowsOf("DEPEND", {40, 2}), 1);
    EXPECT_EQ(data.mirrorDifferences(), QStringList());

    const QStringList steps = PurgeSteps(true);
    EXPECT_EQ(steps.first(), "DEPEND");
    EXPECT_EQ(rec.statuses.first(), "Purging Data From DEPEND");
    EXPECT_TRUE(rec.statuses.contains("Purging Data From VANN, VANNSA, VANNTX"));
    EXPECT_TRUE(rec.statuses.contains("Purging Data From VLIFE, VLIFESA, VLIFETX"));
    EXPECT_EQ(rec.statuses.last(), "Purging Data From CIMAGE");
    // The bar ends on the number of steps, which for a client is 27; joined tables such as VANN,
    // VANNSA, VANNTX count as one step.
    EXPECT_EQ(rec.bars.last(), qMakePair(int(steps.size()), int(steps.size())));
}

TEST_F(PersonWorkTest, LockedNotesMoveWithTheirPersonAndGoOnlyWithItsPurge)
{
    // The mark inside the note text is what locks a note.
    data.db().execute("UPDATE CNOTE SET NoteText = :t", {{"t", QString("<html><head>%1</head></html>").arg(schema::LockedNoteMark)}});
    // Proves first that the lock holds against a plain delete; without that the rest of the test
    // would show nothing.
    ASSERT_THROW(data.db().execute("DELETE FROM CNOTE WHERE ClientID = 40"), db::FrozenRowError);

    const int client = MoveDependentToClient(data.db(), {40, 2});
    EXPECT_EQ(data.rowsOf("CNOTE", {client, 0}), 1);
    ASSERT_EQ(MoveClientToDependent(data.db(), 10, 30), MoveResult::Moved);
    EXPECT_EQ(data.rowsOf("CNOTE", {30, 1}), 1);

    PurgePerson(data.db(), {client, 0});
    EXPECT_EQ(data.rowsOf("CNOTE", {client, 0}), 0);
    // The note lies under dependent 1 of client 30, so purging the client must also get past the
    // lock for its dependents.
    PurgePerson(data.db(), {30, 0});
    EXPECT_EQ(data.rowsOf("CNOTE", {30, 1}), 0);
    // There were four notes; those of 20/1 and 50/0 are left.
    EXPECT_EQ(data.count("SELECT count(*) FROM CNOTE"), 2) << "the other persons' locked notes stay";
    // The purges may delete locked notes, but that permission must not outlast them on this
    // connection.
    EXPECT_THROW(data.db().execute("DELETE FROM CNOTE"), db::FrozenRowError);
}

TEST(PurgeSteps, FollowTheOrderOfTheTablesForAClientAndADependent)
{
    const QStringList common = {"CNOTE", "PCOMM", "PPAY", "POLICY", "ACOMM", "ADEPOSIT", "AIXALLOC", "ANNUITY", "SCOMM",
                                "SDEPOSIT", "STOCK", "PCRD", "OASSETS", "AGENTAPP", "UNDERW", "PRBALHST", "FMEMBERS",
                                "LETTERQ", "LABELQ", "ENVELOPQ"};
    const QStringList variable = {"VANN, VANNSA, VANNTX", "VLIFE, VLIFESA, VLIFETX", "ACTIVITY", "CIMAGE"};
    // The person's own row goes after the tables in common and before the variable products. For a
    // client, the first step removes its dependents from DEPEND.
    const QStringList dependent = common + QStringList{"DEPEND", "LCLIENT"} + variable;
    const QStringList client = QStringList{"DEPEND"} + common + QStringList{"CLIENT", "LCLIENT"} + variable;
    EXPECT_EQ(PurgeSteps(false), dependent);
    EXPECT_EQ(PurgeSteps(true), client);
}

TEST_F(PersonWorkTest, PurgeLeavesOtherClientsSameAccountNumber)
{
    PurgePerson(data.db(), {10, 0});
    EXPECT_EQ(data.count("SELECT count(*) FROM CLIENT WHERE ClientID = 10"), 0);
    // Products are deleted by person key, but the four tables below by account number, and only
    // when no product of another person still uses it.
    EXPECT_EQ(data.rowsOf("VANN", {10, 0}), 0);
    EXPECT_EQ(data.rowsOf("VLIFE", {10, 0}), 0);
    // Client 50's products carry the same account number: their sub-accounts and transactions stay.
    for (const char *table : {"VANNSA", "VANNTX", "VLIFESA", "VLIFETX"})
        EXPECT_EQ(data.count(QStringLiteral("SELECT count(*) FROM %1 WHERE Number = 'ACC-10'").arg(table)), 1) << table;
    for (const QString &table : personKeyedTables())
        EXPECT_EQ(data.rowsOf(table, {50, 0}), 1) << table.toStdString();

    // Once the last holder of the number is purged, they go too.
    PurgePerson(data.db(), {50, 0});
    for (const char *table : {"VANNSA", "VANNTX", "VLIFESA", "VLIFETX"})
        EXPECT_EQ(data.count(QStringLiteral("SELECT count(*) FROM %1 WHERE Number = 'ACC-10'").arg(table)), 0) << table;
}

TEST_F(PersonWorkTest, FailureInTheMiddleOfAPurgeLeavesThePersonWhole)
{
    struct Case
    {
        const char *name;
        const char *trigger;
        const char *table;
    };
    // The failures come at different depths: in a table of its own, inside a joined step and in
    // the last step, when all other rows are already deleted. SQLite fires such a trigger per
    // deleted row, so it works only because dependent 20/1 has a row in each of these tables.
    const Case cases[] = {
        {"product table", "BEFORE DELETE ON STOCK", "STOCK"},
        {"sub-account transactions", "BEFORE DELETE ON VANNTX", "VANNTX"},
        {"last table", "BEFORE DELETE ON CIMAGE", "CIMAGE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        data.db().execute(QStringLiteral("CREATE TRIGGER injected %1 BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                              .arg(QLatin1String(c.trigger)));
        const QStringList before = data.snapshot();
        // Written as try and catch because the error itself is examined: it has to name the single
        // table that failed, VANNTX for example, not the whole joined step.
        try {
            PurgePerson(data.db(), {20, 0});
            ADD_FAILURE() << "the purge went through";
        } catch (const PurgeError &e) {
            EXPECT_EQ(e.table(), c.table);
            EXPECT_TRUE(e.message().contains("injected failure")) << e.message().toStdString();
        }
        EXPECT_EQ(data.snapshot(), before);
        // The cases share one file and one trigger name, so the trigger has to go before the next
        // case creates its own.
        data.db().execute("DROP TRIGGER injected");
    }
}
