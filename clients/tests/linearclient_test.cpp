/*
 * Checks that LCLIENT, a table holding one row per person from CLIENT and DEPEND, follows those
 * two tables when UpdateLinearClient is called. A test seeds persons through ClientData, opens the
 * person's table on one row, changes or removes something, and calls the function with lcInsert,
 * lcUpdate or lcDelete. The outcome is read back with SQL counts or mirrorDifferences, where an
 * empty list means the tables agree. ScriptedMessages records the messages shown, so a test can
 * demand silence or an exact text.
 */
#include <gtest/gtest.h>

#include "clients/linearclient.h"
#include "clients/tests/clientdata.h"
#include "platform/db/table.h"
#include "testsupport/support/scriptedmessages.h"

using clienttest::ClientData;

namespace {

// Opens CLIENT or DEPEND on the person's row, as the client screen holds it.
void openOn(db::Table &t, PersonKey key)
{
    // The index decides what findKey expects: ClientID alone finds a CLIENT row, while DEPEND
    // needs ClientID and DependentID in that order.
    t.setIndexName("idxPrimaryKey");
    t.open();
    if (key.isClient())
        ASSERT_TRUE(t.findKey({key.ClientID}));
    else
        ASSERT_TRUE(t.findKey({key.ClientID, key.DependentID}));
}

} // namespace

TEST(UpdateLinearClient, NewClientAndNewDependentGetTheirMirrorRows)
{
    testsupport::ScriptedMessages msgs;
    ClientData data;
    data.addPerson({1, 0}, "Smith", "John",
                   {{"Company", "Acme"}, {"DOB", QDate(1960, 4, 1)}, {"PrintAltAddress", true}, {"GrossIncome", 1234.5678},
                    {"LastChanged", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))}, {"Tag", "GOLD,VIP"}});
    data.addPerson({1, 1}, "Smith", "Jane", {{"Relationship", "Spouse"}, {"Profile", "Family"}});

    // addPerson has already written the mirror rows, so nothing here calls UpdateLinearClient
    // directly.
    EXPECT_EQ(data.mirrorDifferences(), QStringList());
    // The counts check fixed values as well: the client has null Relationship and Profile, and the
    // dependent, given no PrintAltAddress, still gets 0 and not null.
    EXPECT_EQ(data.count("SELECT count(*) FROM LCLIENT WHERE ClientID = 1 AND DependentID = 0 AND "
                         "Relationship IS NULL AND Profile IS NULL AND PrintAltAddress = 1"),
              1);
    EXPECT_EQ(data.count("SELECT count(*) FROM LCLIENT WHERE ClientID = 1 AND DependentID = 1 AND "
                         "Relationship = 'Spouse' AND Profile = 'Family' AND PrintAltAddress = 0"),
              1);
    EXPECT_EQ(msgs.count(), 0);
}

TEST(UpdateLinearClient, EditedLastNameChangesNameCodeAndSearchNameTogether)
{
    ClientData data;
    data.addPerson({5, 0}, "Smith", "John");
    db::Table client(data.db(), "CLIENT");
    openOn(client, {5, 0});
    client.edit();
    client.field("LastName").setString("Jackson");
    // The derived columns are set by hand along with the name. Jackson gives J250: J stays, c, k
    // and s share the digit 2 and count once, n gives 5, and a zero fills the fourth place.
    client.field("NameMetaCode").setString(SoundexCode("Jackson"));
    client.field("SearchName").setString("Jackson John ");
    client.post();
    // The call comes after post, so the row it copies is the stored one and no longer in edit.
    UpdateLinearClient(client, lcUpdate);

    EXPECT_EQ(data.mirrorDifferences(), QStringList());
    EXPECT_EQ(data.count("SELECT count(*) FROM LCLIENT WHERE LastName = 'Jackson' AND NameMetaCode = 'J250' "
                         "AND SearchName = 'Jackson John '"),
              1);
}

TEST(UpdateLinearClient, EmptyValuesStayEmptyInTheMirror)
{
    ClientData data;
    data.addPerson({5, 0}, "Smith", "John", {{"DOB", QDate(1970, 1, 1)}, {"Email", "j@example.com"}});
    db::Table client(data.db(), "CLIENT");
    openOn(client, {5, 0});
    client.edit();
    client.field("DOB").clear();
    client.field("Email").clear();
    client.post();
    UpdateLinearClient(client, lcUpdate);
    // One person was added, so the count needs no key: 1 means that this row lost both values.
    EXPECT_EQ(data.count("SELECT count(*) FROM LCLIENT WHERE DOB IS NULL AND Email IS NULL"), 1);
}

TEST(UpdateLinearClient, MissingMirrorRowIsLeftMissingWithoutAMessage)
{
    testsupport::ScriptedMessages msgs;
    ClientData data;
    data.addPerson({5, 0}, "Smith", "John");
    // Only the mirror is emptied. The CLIENT row stays, so openOn can still find the person.
    data.db().execute("DELETE FROM LCLIENT");
    db::Table client(data.db(), "CLIENT");
    openOn(client, {5, 0});

    // An update must not insert the row it fails to find, and a delete that finds nothing is no
    // error.
    UpdateLinearClient(client, lcUpdate);
    EXPECT_EQ(data.count("SELECT count(*) FROM LCLIENT"), 0);
    UpdateLinearClient(client, lcDelete);
    EXPECT_EQ(data.count("SELECT count(*) FROM LCLIENT"), 0);
    EXPECT_EQ(msgs.count(), 0);
}

TEST(UpdateLinearClient, DeleteRemovesOnlyThatPersonsMirrorRow)
{
    ClientData data;
    data.addPerson({5, 0}, "Smith", "John");
    data.addPerson({5, 1}, "Smith", "Jane");
    data.addPerson({6, 0}, "Jones", "Ann");
    db::Table depend(data.db(), "DEPEND");
    // Person 5-1 shares its ClientID with 5-0, so a delete by ClientID alone would take both rows
    // and leave 1 instead of 2.
    openOn(depend, {5, 1});
    UpdateLinearClient(depend, lcDelete);
    EXPECT_EQ(data.rowsOf("LCLIENT", {5, 1}), 0);
    EXPECT_EQ(data.count("SELECT count(*) FROM LCLIENT"), 2);
}

TEST(UpdateLinearClient, DuplicateMirrorRowShowsTheEngineMessageAndTheRemedy)
{
    testsupport::ScriptedMessages msgs;
    ClientData data;
    data.addPerson({5, 0}, "Smith", "John");
    db::Table client(data.db(), "CLIENT");
    openOn(client, {5, 0});

    // addPerson already wrote the mirror row for 5-0, so this insert meets an existing key.
    UpdateLinearClient(client, lcInsert);

    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_TRUE(msgs.lastText().endsWith("\rPlease Run The Manual Linear Client Update")) << msgs.lastText().toStdString();
    // A position above 0 rules out both a missing separator (-1) and an empty engine message (0).
    EXPECT_GT(msgs.lastText().indexOf("\r"), 0) << "the engine's message comes first";
    EXPECT_EQ(data.count("SELECT count(*) FROM CLIENT"), 1);
    EXPECT_EQ(data.count("SELECT count(*) FROM LCLIENT"), 1);
}

TEST(UpdateLinearClient, MissingLinearTableShowsTheMessageAndKeepsThePersonRow)
{
    testsupport::ScriptedMessages msgs;
    ClientData data;
    data.addPerson({5, 0}, "Smith", "John");
    // With the table gone the update itself fails. The failure must end in one message and must
    // not reach the person's own row.
    data.db().execute("DROP TABLE LCLIENT");
    db::Table client(data.db(), "CLIENT");
    openOn(client, {5, 0});
    UpdateLinearClient(client, lcUpdate);
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_TRUE(msgs.lastText().endsWith("Please Run The Manual Linear Client Update"));
    EXPECT_EQ(data.count("SELECT count(*) FROM CLIENT"), 1);
}
