// The move, purge and tag windows, shown as their opener shows them: they run at once, report
// through the message service and close.

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "clients/fmclientmove.h"
#include "clients/fmclientpurge.h"
#include "clients/fmtagupdate.h"
#include "clients/tests/clientdata.h"
#include "platform/db/transaction.h"
#include "testsupport/support/scriptedmessages.h"

using clienttest::ClientData;

namespace {

// Seeds three clients for the window tests. Client 1 has further records but no dependents, so it
// can be moved. Client 2 has dependent 1, who carries the further records. Client 3 is a bare
// person used as the move target. Tag values mix cases on purpose ("VIP" and "vip"), which the tag
// tests rely on.
class PersonWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db::Transaction tx(data.db());
        data.addPerson({1, 0}, "Alpha", "Al", {{"Tag", "GOLD,VIP"}});
        data.addEverything({1, 0}, "N-1");
        data.addPerson({2, 0}, "Beta", "Bo", {{"Tag", "VIP"}, {"PreferredPhone", "555-2"}});
        data.addPerson({2, 1}, "Beta", "Bea", {{"Tag", "vip"}});
        data.addEverything({2, 1}, "N-21");
        data.addPerson({3, 0}, "Gamma", "Cy");
        // Matches the highest client id added above. The test that turns a dependent into a client
        // expects the next number, 3 + 1 = 4.
        data.db().execute("UPDATE CLIENTID SET LastClientID = 3");
        tx.commit();
    }

    ClientData data;
    // Catches what the windows report, and supplies the button answers queued with answerNext().
    testsupport::ScriptedMessages msgs;
};

} // namespace

// With Tag 0 the source client becomes a dependent of the target client. Client 3 has no
// dependents yet, so the window hands back TargetDependentID 1, and the POLICY row of {1, 0} is
// found again under {3, 1}.
TEST_F(PersonWindowsTest, MoveWindowMovesTheClientAndReportsSuccess)
{
    TfmClientMove move(data.db());
    move.Tag = 0;
    move.SourceClientID = 1;
    move.TargetClientID = 3;
    EXPECT_EQ(move.windowTitle(), "Moving Client Data...Do Not Interrupt!");
    move.exec();
    EXPECT_TRUE(move.Moved);
    EXPECT_EQ(move.TargetDependentID, 1);
    EXPECT_EQ(msgs.texts(), QStringList{"Move Completed Successfully"});
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Information);
    EXPECT_EQ(data.rowsOf("POLICY", {3, 1}), 1);
    EXPECT_EQ(data.rowsOf("CLIENT", {1, 0}), 0);
    // Label and bar keep their last state after exec() returns, so this also pins removing the
    // client as the final step.
    EXPECT_EQ(move.StatusLabel->text(), "Removing Client");
    EXPECT_EQ(move.ProgressBar->value(), 100);
}

// Client 2 still has dependent {2, 1}, so the move must stop with a warning. Comparing snapshots
// taken before and after shows that the refusal leaves the data untouched.
TEST_F(PersonWindowsTest, MoveWindowRefusesAClientWithDependents)
{
    const QStringList before = data.snapshot();
    TfmClientMove move(data.db());
    move.Tag = 0;
    move.SourceClientID = 2;
    move.TargetClientID = 3;
    move.exec();
    EXPECT_FALSE(move.Moved);
    EXPECT_EQ(msgs.texts(), QStringList{"Cannot move a client with existing dependents/employees"});
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Warning);
    EXPECT_EQ(data.snapshot(), before);
}

// With Tag 1 the source is the dependent {2, 1}, and no target is set beforehand: the window fills
// in both target ids. The new client gets id 4, following LastClientID 3, and dependent id 0,
// which marks the client's own row.
TEST_F(PersonWindowsTest, MoveWindowMakesADependentAClient)
{
    TfmClientMove move(data.db());
    move.Tag = 1;
    move.SourceClientID = 2;
    move.SourceDependentID = 1;
    move.exec();
    EXPECT_TRUE(move.Moved);
    EXPECT_EQ(move.TargetClientID, 4);
    EXPECT_EQ(move.TargetDependentID, 0);
    EXPECT_EQ(msgs.lastText(), "Move Completed Successfully");
    EXPECT_EQ(data.rowsOf("CLIENT", {4, 0}), 1);
    EXPECT_EQ(data.rowsOf("STOCK", {4, 0}), 1);
}

TEST_F(PersonWindowsTest, MoveWindowShowsTheErrorAndLeavesEverythingAsItWas)
{
    // RAISE(ABORT) backs out just the statement that failed and leaves the transaction open. For
    // the snapshots to match, the move itself has to undo whatever it changed before it reached
    // VLIFE.
    data.db().execute("CREATE TRIGGER injected BEFORE UPDATE ON VLIFE BEGIN SELECT RAISE(ABORT, 'locked by another user'); END");
    const QStringList before = data.snapshot();
    TfmClientMove move(data.db());
    move.SourceClientID = 1;
    move.TargetClientID = 3;
    move.exec();
    EXPECT_FALSE(move.Moved);
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_TRUE(msgs.lastText().contains("locked by another user"));
    EXPECT_EQ(data.snapshot(), before);
}

// The trigger fires only when an ANNUITY row is really deleted. The further records were added for
// {2, 1} and not for {2, 0}, so the error also shows that purging a client with DependentID 0
// reaches the rows of its dependents.
TEST_F(PersonWindowsTest, PurgeWindowNamesTheTableThatFailedAndPurgesNothing)
{
    data.db().execute("CREATE TRIGGER injected BEFORE DELETE ON ANNUITY BEGIN SELECT RAISE(ABORT, 'locked by another user'); END");
    const QStringList before = data.snapshot();
    TfmClientPurge purge(data.db());
    purge.ClientID = 2;
    purge.DependentID = 0;
    EXPECT_EQ(purge.windowTitle(), "Purging Client Data...Do Not Interrupt!");
    purge.exec();
    EXPECT_FALSE(purge.Purged);
    EXPECT_EQ(msgs.texts(), QStringList{"Error deleting data from ANNUITY : locked by another user"});
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_EQ(data.snapshot(), before);
}

// DependentID 1 limits the purge to that one person: the DEPEND row goes while the CLIENT row of
// {2, 0} stays. Unlike the move, a successful purge reports nothing, so the caller has to read
// Purged.
TEST_F(PersonWindowsTest, PurgeWindowPurgesTheDependentQuietly)
{
    TfmClientPurge purge(data.db());
    purge.ClientID = 2;
    purge.DependentID = 1;
    purge.exec();
    EXPECT_TRUE(purge.Purged);
    EXPECT_EQ(msgs.count(), 0);
    EXPECT_EQ(data.rowsOf("DEPEND", {2, 1}), 0);
    EXPECT_EQ(data.rowsOf("CLIENT", {2, 0}), 1);
    // CIMAGE is the last table named, and the bar must have reached its maximum by then.
    EXPECT_EQ(purge.StatusLabel->text(), "Purging Data From CIMAGE");
    EXPECT_EQ(purge.ProgressBar->value(), purge.ProgressBar->maximum());
}

TEST_F(PersonWindowsTest, TagUpdateModifiesAfterYesAndNotAfterNo)
{
    TfmTagUpdate dlg(data.db());
    dlg.show();
    // Key events are sent instead of calling setText() so that the box handles the text as typed
    // input; "vip" arrives as "VIP".
    QTest::keyClicks(dlg.EditFrom, "vip");
    QTest::keyClicks(dlg.EditTo, "platinum");
    EXPECT_EQ(dlg.EditFrom->text(), "VIP");

    // The answer has to be queued before the click, because click() runs the handler, question
    // included, before it returns.
    msgs.answerNext(ui::MsgButton::No);
    dlg.OKBtn->click();
    EXPECT_EQ(msgs.lastText(), "Modify Selected, Are You Sure?");
    // LCLIENT mirrors clients and dependents together, so one query on it shows that answering No
    // changed neither kind.
    EXPECT_EQ(data.count("SELECT count(*) FROM LCLIENT WHERE Tag LIKE '%PLATINUM%'"), 0);

    msgs.answerNext(ui::MsgButton::Yes);
    dlg.OKBtn->click();
    EXPECT_EQ(data.db().scalar("SELECT Tag FROM CLIENT WHERE ClientID = 1").toString(), "GOLD,PLATINUM");
    EXPECT_EQ(data.db().scalar("SELECT Tag FROM DEPEND WHERE ClientID = 2").toString(), "PLATINUM");
    // The three rows are {1, 0}, {2, 0} and {2, 1}. The last one held "vip", so the match ignores
    // letter case.
    EXPECT_EQ(data.count("SELECT count(*) FROM LCLIENT WHERE Tag LIKE '%PLATINUM%'"), 3);
    EXPECT_TRUE(dlg.OKBtn->isEnabled());
    EXPECT_TRUE(dlg.CloseBtn->isEnabled());
    EXPECT_EQ(data.mirrorDifferences(), QStringList());
}

TEST_F(PersonWindowsTest, TagUpdateDeleteRelabelsTheBoxAndRemovesTheTag)
{
    TfmTagUpdate dlg(data.db());
    // A child widget counts as visible only while its window is shown. Without show() the checks
    // for hidden boxes below would pass whatever the Delete button did.
    dlg.show();
    dlg.DeleteBtn->click();
    EXPECT_EQ(dlg.LabelFrom->text(), "&Delete Tag");
    EXPECT_FALSE(dlg.EditTo->isVisible());
    EXPECT_FALSE(dlg.Grid->isVisible());
    QTest::keyClicks(dlg.EditFrom, "gold");
    msgs.answerNext(ui::MsgButton::Yes);
    dlg.OKBtn->click();
    EXPECT_EQ(msgs.lastText(), "Delete Selected, Are You Sure?");
    EXPECT_EQ(data.db().scalar("SELECT Tag FROM CLIENT WHERE ClientID = 1").toString(), "VIP");

    // Going back to Modify must restore both the label and the second box that Delete had hidden.
    dlg.ModifyBtn->click();
    EXPECT_EQ(dlg.LabelFrom->text(), "Tag &From");
    EXPECT_TRUE(dlg.EditTo->isVisible());
}

// An empty value is refused before any list appears. With "VIP" typed, clients 1 and 2 are listed
// in tag order, "GOLD,VIP" before "VIP", while dependent {2, 1} is left out although it carries
// the tag too.
TEST_F(PersonWindowsTest, TagListNeedsAValueAndShowsTheClientsCarryingIt)
{
    TfmTagUpdate dlg(data.db());
    dlg.show();
    dlg.ListBtn->click();
    EXPECT_EQ(dlg.LabelFrom->text(), "L&ist Tag");
    EXPECT_FALSE(dlg.EditTo->isVisible());
    dlg.OKBtn->click();
    EXPECT_EQ(msgs.lastText(), "A List Tag Value Must Be Entered");
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Information);
    EXPECT_FALSE(dlg.Grid->isVisible());

    QTest::keyClicks(dlg.EditFrom, "vip");
    dlg.OKBtn->click();
    EXPECT_TRUE(dlg.Grid->isVisible());
    // ASSERT stops the test here on a wrong count, since item() returns null for a row that does
    // not exist.
    ASSERT_EQ(dlg.Grid->rowCount(), 2) << "clients only, not the dependent";
    EXPECT_EQ(dlg.Grid->item(0, 0)->text(), "GOLD,VIP");
    EXPECT_EQ(dlg.Grid->item(0, 2)->text(), "Al Alpha");
    EXPECT_EQ(dlg.Grid->item(1, 1)->text(), "555-2");
    EXPECT_EQ(dlg.Grid->item(1, 4)->text(), "2");

    dlg.ModifyBtn->click();
    EXPECT_FALSE(dlg.Grid->isVisible());
}

// The From value is checked before the To value, and Delete has its own wording for an empty box.
// No answer is queued, as these clicks must end before the confirming question.
TEST_F(PersonWindowsTest, TagUpdateAsksForTheValuesItNeeds)
{
    TfmTagUpdate dlg(data.db());
    dlg.show();
    dlg.OKBtn->click();
    EXPECT_EQ(msgs.lastText(), "A Tag From Value Must Be Entered");
    QTest::keyClicks(dlg.EditFrom, "vip");
    dlg.OKBtn->click();
    EXPECT_EQ(msgs.lastText(), "A Tag To Value Must Be Entered");
    dlg.DeleteBtn->click();
    dlg.EditFrom->clear();
    dlg.OKBtn->click();
    EXPECT_EQ(msgs.lastText(), "A Delete Tag Value Must Be Entered");
    // None of the refused clicks changed anything: clients 1 and 2 still carry VIP.
    EXPECT_EQ(data.count("SELECT count(*) FROM CLIENT WHERE Tag LIKE '%VIP%'"), 2);
}
