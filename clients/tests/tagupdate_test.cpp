/*
 * Checks renaming, removing and listing tags, which are kept as comma lists in one column.
 * ReplaceTag is tested on plain strings, GlobalTagUpdate on clients, dependents and their mirror
 * rows, and ListTaggedClients on clients alone. The global update reports through its result and
 * an optional progress callback, so the tests look at the counts, the failures and the stored rows
 * together.
 */
#include <gtest/gtest.h>

#include "clients/tagupdate.h"
#include "clients/tests/clientdata.h"
#include "testsupport/support/scriptedmessages.h"

using clienttest::ClientData;

// Tags are compared as whole parts without regard to case, and an empty new value removes the tag.
// Parts are not trimmed, so "GOLD, VIP" holds the tag " VIP" with a blank, which does not match
// "VIP". In the last case "A," takes 2 of the 40 characters, leaving room for 38 of the 45 Zs.
TEST(ReplaceTag, RenamesOrRemovesOneTagOfACommaList)
{
    struct Case
    {
        const char *name;
        QString tags, from, to, expected;
    };
    const Case cases[] = {
        {"modify the second tag", "GOLD,VIP", "VIP", "PLATINUM", "GOLD,PLATINUM"},
        {"delete leaves the other tag alone", "GOLD,VIP", "GOLD", "", "VIP"},
        {"delete the only tag", "VIP", "VIP", "", ""},
        {"letter case is ignored", "gold,Vip", "VIP", "PLATINUM", "gold,PLATINUM"},
        {"empty parts are dropped", ",GOLD,,VIP,", "VIP", "X", "GOLD,X"},
        {"no trimming: a blank makes another tag", "GOLD, VIP", "VIP", "X", "GOLD, VIP"},
        {"a tag that only starts alike stays", "VIPER", "VIP", "X", "VIPER"},
        {"cut to the column's 40 characters", "A,VIP", "VIP", QString(45, 'Z'), "A," + QString(38, 'Z')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReplaceTag(c.tags, c.from, c.to), c.expected);
    }
}

TEST(GlobalTagUpdate, ChangesClientsAndDependentsAndTheirMirrorRows)
{
    testsupport::ScriptedMessages msgs;
    ClientData data;
    data.addPerson({1, 0}, "A", "", {{"Tag", "GOLD,VIP"}});
    data.addPerson({1, 1}, "B", "", {{"Tag", "vip"}});
    data.addPerson({2, 0}, "C", "", {{"Tag", "GOLD"}});
    data.addPerson({3, 0}, "D");

    // Client 1 and its dependent both match, giving 2 changes across the two tables. Client 2 has
    // only GOLD and client 3 has no tag, so neither counts.
    TagUpdateResult r = GlobalTagUpdate(data.db(), "VIP", "PLATINUM");
    EXPECT_EQ(r.changed, 2);
    EXPECT_TRUE(r.failures.isEmpty());
    EXPECT_EQ(data.db().scalar("SELECT Tag FROM CLIENT WHERE ClientID = 1").toString(), "GOLD,PLATINUM");
    EXPECT_EQ(data.db().scalar("SELECT Tag FROM DEPEND WHERE ClientID = 1").toString(), "PLATINUM");
    EXPECT_EQ(data.db().scalar("SELECT Tag FROM CLIENT WHERE ClientID = 2").toString(), "GOLD");
    EXPECT_EQ(data.mirrorDifferences(), QStringList());

    // Works on the result of the first run: "GOLD,PLATINUM" becomes "PLATINUM", and client 2 loses
    // its only tag and ends up empty.
    r = GlobalTagUpdate(data.db(), "GOLD", "");
    EXPECT_EQ(r.changed, 2);
    EXPECT_EQ(data.db().scalar("SELECT Tag FROM CLIENT WHERE ClientID = 1").toString(), "PLATINUM");
    EXPECT_EQ(data.db().scalar("SELECT Tag FROM CLIENT WHERE ClientID = 2").toString(), "");
    EXPECT_EQ(data.mirrorDifferences(), QStringList());
    // The function shows no messages itself; reporting is left to its caller.
    EXPECT_EQ(msgs.count(), 0);
}

TEST(GlobalTagUpdate, RowThatCannotBeSavedIsReportedAndTheOthersAreStillUpdated)
{
    ClientData data;
    data.addPerson({1, 0}, "A", "", {{"Tag", "VIP"}});
    data.addPerson({2, 0}, "B", "", {{"Tag", "VIP"}});
    data.addPerson({3, 0}, "C", "", {{"Tag", "VIP"}});
    data.addPerson({3, 1}, "D", "", {{"Tag", "VIP"}});
    // The WHEN clause makes the update fail for client 2 alone, so the other three people show
    // whether the walk goes on after an error.
    data.db().execute("CREATE TRIGGER locked BEFORE UPDATE ON CLIENT WHEN NEW.ClientID = 2 "
                      "BEGIN SELECT RAISE(ABORT, 'row is locked'); END");
    qint64 walked = 0;
    const TagUpdateResult r = GlobalTagUpdate(data.db(), "VIP", "", [&](qint64 done, qint64 total) {
        walked = done;
        EXPECT_EQ(total, 4);
        return true;
    });
    // The failed row still counts as walked, so progress reaches 4 of 4 although only 3 rows
    // changed.
    EXPECT_EQ(walked, 4);
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.changed, 3);
    ASSERT_EQ(r.failures.size(), 1);
    EXPECT_EQ(r.failures[0].table, "CLIENT");
    EXPECT_EQ(r.failures[0].person, (PersonKey{2, 0}));
    EXPECT_TRUE(r.failures[0].message.contains("row is locked"));
    EXPECT_EQ(data.count("SELECT count(*) FROM CLIENT WHERE Tag = 'VIP'"), 1);
    EXPECT_EQ(data.count("SELECT count(*) FROM DEPEND WHERE Tag = 'VIP'"), 0);
    // The failed save must not leave the two copies apart: the mirror row of client 2 has to keep
    // VIP just as its CLIENT row does.
    EXPECT_EQ(data.mirrorDifferences(), QStringList());
}

TEST(GlobalTagUpdate, CancelKeepsTheRowsAlreadyDone)
{
    ClientData data;
    for (int id = 1; id <= 3; ++id)
        data.addPerson({id, 0}, "P", "", {{"Tag", "VIP"}});
    // The callback returns true at 1 and false at 2, which stops the walk with client 3 untouched.
    // The two finished rows stay changed in both CLIENT and LCLIENT.
    const TagUpdateResult r = GlobalTagUpdate(data.db(), "VIP", "GOLD", [](qint64 done, qint64) { return done < 2; });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.changed, 2);
    EXPECT_EQ(data.count("SELECT count(*) FROM CLIENT WHERE Tag = 'GOLD'"), 2);
    EXPECT_EQ(data.count("SELECT count(*) FROM LCLIENT WHERE Tag = 'GOLD'"), 2);
}

TEST(ListTaggedClients, ListsClientsCarryingEveryTypedTagInTagThenPhoneOrder)
{
    ClientData data;
    data.addPerson({1, 0}, "Smith", "John", {{"Tag", "VIP,GOLD"}, {"PreferredPhone", "555-2"}, {"MI", "Q"}, {"Company", "Acme"}});
    data.addPerson({2, 0}, "Jones", "Ann", {{"Tag", "VIP,GOLD"}, {"PreferredPhone", "555-1"}});
    data.addPerson({3, 0}, "Brown", "Bob", {{"Tag", "GOLD"}});
    data.addPerson({4, 0}, "Able", "Al", {{"Tag", "gold,vip,NEW"}});
    data.addPerson({5, 0}, "Empty", "Ed");
    data.addPerson({1, 1}, "Smith", "Dep", {{"Tag", "VIP,GOLD"}});

    // The typed tags may stand in another order or case and among others, but all of them must be
    // present. That drops client 3 with GOLD alone, client 5 without tags, and the dependent
    // because only clients are listed. Clients 2 and 1 share "VIP,GOLD" and are ordered by phone,
    // 555-1 before 555-2. Client 4 comes last because capital letters sort before the small "g" of
    // "gold,vip,NEW".
    const QList<TaggedClient> rows = ListTaggedClients(data.db(), "GOLD,VIP");
    QList<int> ids;
    for (const TaggedClient &r : rows)
        ids << r.ClientID;
    EXPECT_EQ(ids, (QList<int>{2, 1, 4}));
    EXPECT_EQ(rows[1].Name, "John Q Smith");
    EXPECT_EQ(rows[0].Name, "Ann Jones");
    EXPECT_EQ(rows[1].Company, "Acme");
    EXPECT_EQ(rows[1].PreferredPhone, "555-2");
    EXPECT_EQ(rows[1].Tag, "VIP,GOLD");
}
