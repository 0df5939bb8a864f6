// The labels and envelopes window as a user works it: choose members, press Print or Batch,
// answer the questions; then the PDF and the queue tables are read.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "clients/fmclient.h"
#include "correspondence/correspondencewiring.h"
#include "correspondence/fmbatchdate.h"
#include "correspondence/fmenvelopeoptions.h"
#include "correspondence/fmlabelposition.h"
#include "correspondence/fmmemberlist.h"
#include "correspondence/tests/correspondencetesting.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// Runs the labels and envelopes window against a workstation's database and reads back what it
// leaves behind. A test opens the window with open(), changes the selection, arms a handler for
// the dialog that the next click will raise, and clicks. Printing ends in one PDF file, read by
// pdfPages(); batching ends in queue rows, read by queued(). The handler has to be armed before
// the click, because the checks after the click rely on the dialog having been answered.
class MemberListWindow : public ::testing::Test
{
protected:
    // Three members of client 7. Bob is added last, as DependentID 2, but sorts first by name, so
    // list order (Bob, Ann, Zoe) differs from storage order and the tests on order can tell the
    // two apart.
    void SetUp() override
    {
        ws.addPerson(7, 0, {{"FirstName", "Ann"}, {"LastName", "Cole"}, {"Address1", "12 Main St"}, {"City", "Dayton"},
                            {"State", "OH"}, {"ZipCode", "45402"}, {"SearchName", "COLE ANN"}});
        ws.addPerson(7, 1, {{"FirstName", "Zoe"}, {"LastName", "Cole"}, {"Address1", "12 Main St"}, {"City", "Dayton"},
                            {"State", "OH"}, {"ZipCode", "45402"}, {"SearchName", "COLE ZOE"}});
        ws.addPerson(7, 2, {{"FirstName", "Bob"}, {"LastName", "Adams"}, {"Address1", "3 Pine Rd"}, {"City", "Kent"},
                            {"State", "OH"}, {"ZipCode", "44240"}, {"SearchName", "ADAMS BOB"}});
        ws.ctx.UserIni->writeString("Labels", "CurrentStyle", "5160");
        ws.ctx.UserIni->writeString("Envelopes", "CurrentStyle", "Size 10");
    }

    // Mode and ClientID are set before show(). The caller owns the window; as a local of the test
    // body it is destroyed before the fixture's ws, whose context it was built on.
    std::unique_ptr<TfmMemberList> open(int mode)
    {
        auto w = std::make_unique<TfmMemberList>(ws.ctx);
        w->Mode = mode;
        w->ClientID = 7;
        // Both outputs go to the same file, so pdfPages() serves either mode. The setup dialog is
        // off because no test arms a handler for it.
        for (report::PrintOptions *o : {&w->LabelOutput, &w->EnvelopeOutput}) {
            o->showSetupDialog = false;
            o->destination = report::Destination::File;
            o->fileName = pdfFile;
        }
        w->show();
        return w;
    }

    // The list's item texts end in a blank ("Adams, Bob "), and the texts passed in must carry it
    // too.
    static void choose(TfmMemberList &w, const QStringList &texts) { corrtest::chooseItems(w.MemberList, texts); }

    // Gives one string per queue row: date to print, ClientID-DependentID, status, and whether
    // DatePrinted is still null. Bob queued for 1 June reads "2026-06-01 7-2 0 pending".
    QStringList queued(const QString &table)
    {
        // Sorting by rowid gives the rows in the order they were inserted, which is what the
        // list-order checks compare. The table name goes in through arg() because SQL cannot bind
        // an identifier.
        db::Query q(ws.ctx.dbPELK, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        q.open();
        QStringList rows;
        // All five values go into one arg() call, which replaces the markers in a single pass;
        // with chained calls a % marker inside a value would be replaced as well.
        for (q.first(); !q.eof(); q.next())
            rows << QStringLiteral("%1 %2-%3 %4 %5").arg(q.field("DateToPrint").asDate().toString(Qt::ISODate),
                                                         q.field("ClientID").asString(), q.field("DependentID").asString(),
                                                         q.field("Status").asString(),
                                                         q.field("DatePrinted").isNull() ? "pending" : "printed");
        return rows;
    }

    QStringList pdfPages() { return corrtest::pdfPageTexts(pdfFile); }

    // Arms the answer to the next batch date dialog, so it must be called before BatchBtn is
    // clicked. Caption and clientName may be null; otherwise they must point at variables that
    // live until the dialog has closed.
    void answerBatchDate(const QDate &date, QString *caption = nullptr, QString *clientName = nullptr)
    {
        // Captures by value, since the handler runs after answerBatchDate() has returned and
        // references to its parameters would dangle.
        testsupport::whenModal<TfmBatchDate>([=](TfmBatchDate *d) {
            if (caption)
                *caption = d->windowTitle();
            if (clientName)
                *clientName = d->ClientName->text();
            // isVisibleTo() asks about the label relative to its dialog, so it tells an explicitly
            // hidden label from one whose window is not on screen.
            EXPECT_FALSE(d->DocumentName->isVisibleTo(d));
            d->BatchDate->setDate(date);
            d->OKBtn->click();
        });
    }

    // Declared first, so time already stands at 4 May 2026, 10:00 when the workstation is built,
    // and stays fixed until it is gone.
    os::FixedClock clock{QDateTime(QDate(2026, 5, 4), QTime(10, 0))};
    corrtest::Workstation ws;
    testsupport::ScriptedMessages messages;
    // Must stay below ws, whose directory its initializer uses.
    QString pdfFile = ws.dir.file(QStringLiteral("out.pdf"));
};

} // namespace

TEST_F(MemberListWindow, OpensOnTheHouseholdSortedWithTheFirstChosen)
{
    auto w = open(TfmMemberList::Labels);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Print Labels"));
    ASSERT_EQ(w->MemberList->count(), 3);
    // Bob was stored third, so finding him at index 0 shows that the list is sorted by name.
    EXPECT_EQ(w->MemberList->item(0)->text(), QStringLiteral("Adams, Bob "));
    EXPECT_EQ(w->MemberList->selectedItems().size(), 1);
    EXPECT_TRUE(w->Copies->isVisibleTo(w.get()));
    EXPECT_EQ(w->Copies->value(), 1);

    auto e = open(TfmMemberList::Envelopes);
    // Opened directly, the window keeps this title even in envelope mode; opened from the client
    // screen in the last test, it reads "Print Envelopes".
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Print Labels"));
    EXPECT_FALSE(e->Copies->isVisibleTo(e.get()));
}

TEST_F(MemberListWindow, TwoMembersThreeCopiesPrintSixLabelsInListOrder)
{
    auto w = open(TfmMemberList::Labels);
    choose(*w, {"Cole, Ann ", "Cole, Zoe "});
    w->Copies->setValue(3);
    // Printing labels asks for the start position first. Even from row 2, the 2 x 3 = 6 labels fit
    // on one page.
    testsupport::whenModal<TfmLabelPosition>([](TfmLabelPosition *d) {
        d->StartRow->setValue(2);
        d->accept();
    });
    w->PrintBtn->click();
    const QStringList pages = pdfPages();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages.first().count(QStringLiteral("Ann Cole")), 3);
    EXPECT_EQ(pages.first().count(QStringLiteral("Zoe Cole")), 3);
    // The last "Ann Cole" comes before the first "Zoe Cole", so the copies are grouped by member
    // and not interleaved.
    EXPECT_LT(pages.first().lastIndexOf(QStringLiteral("Ann Cole")), pages.first().indexOf(QStringLiteral("Zoe Cole")));
    EXPECT_FALSE(pages.first().contains(QStringLiteral("Bob Adams")));
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

// Zero is a value the copies box accepts. No label position handler is armed here, and the run
// must end without creating the file.
TEST_F(MemberListWindow, NoCopiesPrintNothing)
{
    auto w = open(TfmMemberList::Labels);
    w->Copies->setValue(0);
    w->PrintBtn->click();
    EXPECT_FALSE(QFile::exists(pdfFile));
}

TEST_F(MemberListWindow, NothingChosenIsReported)
{
    auto w = open(TfmMemberList::Labels);
    // Undoes the selection the window opens with; otherwise one member would still be chosen.
    w->MemberList->clearSelection();
    w->PrintBtn->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("No members selected"));
    w->BatchBtn->click();
    // Two messages in total: Print and Batch each report the empty selection, and nothing reaches
    // the queue.
    EXPECT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.lastText(), QStringLiteral("No members selected"));
    EXPECT_TRUE(queued("LABELQ").isEmpty());
}

TEST_F(MemberListWindow, BatchQueuesCopiesOfEachMemberInListOrder)
{
    auto w = open(TfmMemberList::Labels);
    // Ann is named before Bob, yet Bob's three rows are expected first: the order of the list
    // decides, not the order of choosing.
    choose(*w, {"Cole, Ann ", "Adams, Bob "});
    w->Copies->setValue(3);
    QString caption, clientName;
    answerBatchDate(QDate(2026, 6, 1), &caption, &clientName);
    w->BatchBtn->click();
    EXPECT_EQ(caption, QStringLiteral("Batch Labels"));
    // With several members chosen the dialog shows their number; the envelope test below sees the
    // name when there is one.
    EXPECT_EQ(clientName, QStringLiteral("2 Members Selected"));
    const QString bob = QStringLiteral("2026-06-01 7-2 0 pending");
    const QString ann = QStringLiteral("2026-06-01 7-0 0 pending");
    EXPECT_EQ(queued("LABELQ"), QStringList({bob, bob, bob, ann, ann, ann}));

    // Zero copies add no rows, so the count stays at the six from the first batch.
    w->Copies->setValue(0);
    answerBatchDate(QDate(2026, 6, 2));
    w->BatchBtn->click();
    EXPECT_EQ(queued("LABELQ").size(), 6);
}

TEST_F(MemberListWindow, BatchOfEnvelopesQueuesOneRowPerMember)
{
    auto w = open(TfmMemberList::Envelopes);
    choose(*w, {"Cole, Zoe "});
    // Makes Zoe the current item as well as a selected one. The Select flag adds to the selection
    // instead of replacing it.
    w->MemberList->setCurrentItem(w->MemberList->findItems(QStringLiteral("Cole, Zoe "), Qt::MatchExactly).first(),
                                  QItemSelectionModel::Select);
    QString caption, clientName;
    answerBatchDate(QDate(2026, 7, 9), &caption, &clientName);
    w->BatchBtn->click();
    EXPECT_EQ(caption, QStringLiteral("Batch Envelopes"));
    EXPECT_EQ(clientName, QStringLiteral("Cole, Zoe "));
    // One row for DependentID 1, and none in the label queue: the mode picks the table.
    EXPECT_EQ(queued("ENVELOPQ"), QStringList({"2026-07-09 7-1 0 pending"}));
    EXPECT_TRUE(queued("LABELQ").isEmpty());
}

TEST_F(MemberListWindow, BatchDateStartsAtToday)
{
    // The dialog takes its first date from the fixture's fixed clock. Its title here is the
    // default; batching from the member list shows "Batch Labels" or "Batch Envelopes" instead.
    TfmBatchDate dlg;
    EXPECT_EQ(dlg.BatchDate->date(), QDate(2026, 5, 4));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Batch Letters"));
}

TEST_F(MemberListWindow, EnvelopesPrintOnePagePerChosenMember)
{
    auto w = open(TfmMemberList::Envelopes);
    choose(*w, {"Adams, Bob ", "Cole, Ann ", "Cole, Zoe "});
    testsupport::whenModal<TfmEnvelopeOptions>([](TfmEnvelopeOptions *d) { d->OKBtn->click(); });
    w->PrintBtn->click();
    const QStringList pages = pdfPages();
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("Bob Adams")));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("Ann Cole")));
    EXPECT_TRUE(pages.at(2).contains(QStringLiteral("Zoe Cole")));
    // simplified() turns runs of blanks and line breaks into single blanks, so the match does not
    // depend on how the text extraction spaces the address line.
    EXPECT_TRUE(pages.at(2).simplified().contains(QStringLiteral("Dayton OH 45402")));
}

TEST_F(MemberListWindow, ClientScreenOpensLabelsAndEnvelopesForItsClient)
{
    ws.addRow("CLIENT", {{"ClientID", 7}, {"FirstName", "Ann"}, {"LastName", "Cole"}, {"SearchName", "COLE ANN"}});
    // OpenMemberList is static and shared by all client screens. It is null while the first screen
    // is built and set before the second, so the two show the disabled and the enabled state.
    TfmClient::OpenMemberList = nullptr;
    {
        TfmClient unwired(ws.ctx);
        EXPECT_FALSE(unwired.Labels1->isEnabled()); // nothing to open without the wiring
        EXPECT_FALSE(unwired.EnvelopesSBtn->isEnabled());
    }
    TfmClient::OpenMemberList = &ShowMemberList;
    TfmClient screenWindow(ws.ctx);
    TfmClient *screen = &screenWindow;
    screen->show();
    ASSERT_TRUE(screen->Labels1->isEnabled());
    EXPECT_EQ(screen->Labels1->shortcut(), QKeySequence(QStringLiteral("Shift+F2")));
    EXPECT_EQ(screen->Envelope1->shortcut(), QKeySequence(QStringLiteral("Shift+F3")));

    QString caption;
    int members = 0;
    // Capturing by reference works here because the dialog opens and closes within the click
    // below, while caption and members are still in scope.
    testsupport::whenModal<TfmMemberList>([&](TfmMemberList *d) {
        caption = d->windowTitle();
        members = d->MemberList->count();
        d->CloseBtn->click();
    });
    screen->LabelsSBtn->click();
    EXPECT_EQ(caption, QStringLiteral("Print Labels"));
    // All three persons of client 7, so the screen passed its own client on to the list.
    EXPECT_EQ(members, 3);

    testsupport::whenModal<TfmMemberList>([&](TfmMemberList *d) {
        caption = d->windowTitle();
        EXPECT_EQ(d->Mode, TfmMemberList::Envelopes);
        d->CloseBtn->click();
    });
    // Labels were opened by the tool button, envelopes by the menu action; this covers both ways
    // in.
    screen->Envelope1->trigger();
    EXPECT_EQ(caption, QStringLiteral("Print Envelopes"));
    // The static outlives the test, so it is put back to null for whichever test runs next.
    TfmClient::OpenMemberList = nullptr;
}
