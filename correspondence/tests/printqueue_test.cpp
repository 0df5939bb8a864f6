// The letter, label and envelope queues as a user works them: items queued under batch dates,
// printed all at once or by a range of dates, given a new date or removed; then the PDF pages and
// the queue tables are read. Two users printing one queue at once print each item once.

#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCursor>

#include "correspondence/fmbatchdate.h"
#include "correspondence/fmdaterange.h"
#include "correspondence/fmenvelopeoptions.h"
#include "correspondence/fmlabelposition.h"
#include "correspondence/fmprintqueue.h"
#include "correspondence/printqueue.h"
#include "correspondence/tests/correspondencetesting.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/report/setupdialog.h"
#include "platform/wp/editor.h"
#include "platform/wp/printing.h"
#include "platform/wp/storage.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// Drives the print queue window, and the queue functions beneath it, against a test workstation's
// database, then reads the queue tables and the printed PDF back. The fixture writes people and
// queue rows straight into the tables, opens the window with its output sent to one PDF file, and
// sets up the answers to modal dialogs before the click that raises them. An item is pending while
// its DatePrinted is null, and rows() reports just that. The letter built here carries two merge
// fields and is stored as a QWRITE document by the letter tests, so a printed page shows whose
// values were merged.
QString letterText()
{
    wp::Editor e;
    QTextCursor c = e.textCursor();
    c.insertText(QStringLiteral("Dear "));
    wp::insertMergeField(c, {2, QStringLiteral("FirstName")});
    c.insertText(QStringLiteral(" "));
    wp::insertMergeField(c, {3, QStringLiteral("LastName")});
    c.insertText(QStringLiteral("."));
    return e.storageText();
}

// The members at the end are built in order: the clock before the workstation, and the workstation
// before pdfFile, which takes its path from ws.dir. Keep that order when adding members.
class PrintQueue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ws.ctx.UserIni->writeString("Labels", "CurrentStyle", "5160");
        ws.ctx.UserIni->writeString("Envelopes", "CurrentStyle", "Size 10");
        // Letters ask this chooser for their printer, so it stands in for the print dialog and
        // returns true as if the user had accepted. It captures the fixture and reads pdfFile and
        // copies when printing starts, so a test may still change them after SetUp.
        wp::setPrinterChooser([this](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdfFile);
            printer.setCopyCount(copies);
            return true;
        });
    }
    // The chooser is held outside the fixture and captures its address, so it has to be cleared
    // before the fixture is destroyed.
    void TearDown() override { wp::setPrinterChooser({}); }

    // A person in CLIENT or DEPEND and in LCLIENT.
    void person(int id, int dep, const QString &first, const QString &last)
    {
        QVariantMap row{{"ClientID", id}, {"FirstName", first}, {"LastName", last}, {"Address1", "1 Elm St"},
                        {"City", "Kent"}, {"State", "OH"}, {"ZipCode", "44240"}, {"SearchName", last.toUpper()}};
        // A CLIENT row is written without a DependentID. The LCLIENT row below gets one in both
        // cases, 0 for the client, which is how the queue rows refer to the person.
        if (dep > 0)
            row.insert("DependentID", dep);
        ws.addRow(dep > 0 ? "DEPEND" : "CLIENT", row);
        row.insert("DependentID", dep);
        ws.addRow("LCLIENT", row);
    }
    // A queue row; `printed` invalid: pending.
    void queue(QueueKind kind, const QDate &date, int id, int dep, const QDateTime &printed = {},
               const QString &letter = QStringLiteral("Welcome"))
    {
        QVariantMap row{{"DateToPrint", date}, {"ClientID", id}, {"DependentID", dep}, {"Status", 0}};
        // Without a print time the column is left out of the insert and stays null, which makes
        // the row pending.
        if (printed.isValid())
            row.insert("DatePrinted", printed);
        // Only letters name a document; for labels and envelopes the letter argument is ignored.
        if (kind == QueueKind::Letters)
            row.insert("LetterName", letter);
        ws.addRow(queueTableName(kind), row);
    }
    // "date client-dependent pending|printed" per row in queue order.
    QStringList rows(QueueKind kind)
    {
        // Rows with the same date are ordered by their sequence number, so they come back in the
        // order they were queued.
        db::Query q(ws.ctx.dbPELK, QStringLiteral("SELECT * FROM %1 ORDER BY DateToPrint, %2")
                                       .arg(queueTableName(kind), queueIdField(kind)));
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << QStringLiteral("%1 %2-%3 %4").arg(q.field("DateToPrint").asDate().toString(Qt::ISODate), q.field("ClientID").asString(),
                                                     q.field("DependentID").asString(),
                                                     q.field("DatePrinted").isNull() ? "pending" : "printed");
        return out;
    }
    std::unique_ptr<TfmPrintQueue> open(QueueKind kind)
    {
        auto w = std::make_unique<TfmPrintQueue>(ws.ctx, kind);
        // Both option sets are pointed at the file, so one helper serves every kind of queue. The
        // setup dialog is switched off because nothing in these tests would answer it. Letters
        // print through the chooser from SetUp instead.
        for (report::PrintOptions *o : {&w->LabelOutput, &w->EnvelopeOutput}) {
            o->showSetupDialog = false;
            o->destination = report::Destination::File;
            o->fileName = pdfFile;
        }
        w->show();
        return w;
    }
    static QStringList column(const TfmPrintQueue &w, int c)
    {
        QStringList out;
        for (int r = 0; r < w.QueueGrid->rowCount(); ++r)
            out << w.QueueGrid->item(r, c)->text();
        return out;
    }
    QStringList pdfPages()
    {
        QStringList pages = corrtest::pdfPageTexts(pdfFile);
        // Runs of white space and line breaks are reduced to single spaces, so the expected texts
        // don't depend on how the page was laid out.
        for (QString &page : pages)
            page = page.simplified();
        return pages;
    }
    // Call this before the click that starts printing: the click returns only once the modal
    // dialog is closed, so an answer set up afterwards would come too late.
    static void answerStart() { testsupport::whenModal<TfmLabelPosition>([](TfmLabelPosition *d) { d->accept(); }); }
    static void answerRange(const QDate &from, const QDate &thru)
    {
        // The dates are captured by value because the callback runs after this function has
        // returned. They are set as given, so a range can be typed backwards.
        testsupport::whenModal<TfmDateRange>([=](TfmDateRange *d) {
            d->FromDate->setDate(from);
            d->ThruDate->setDate(thru);
            d->OKBtn->click();
        });
    }

    // Fixes "today" at March 10, 2026, 2:05 in the afternoon, on which both the row the window
    // opens on and the print time it records depend.
    os::FixedClock clock{QDateTime(QDate(2026, 3, 10), QTime(14, 5))};
    corrtest::Workstation ws;
    testsupport::ScriptedMessages messages;
    QString pdfFile = ws.dir.file(QStringLiteral("queue.pdf"));
    int copies = 1;
};

} // namespace

TEST(QueueRules, PersonNamesAndRanges)
{
    // The first argument tells whether the person was found; when false, the names passed along
    // are not used.
    EXPECT_EQ(QueuePersonName(false, "Cole", "Ann", "B", "Acme"), QStringLiteral("Unknown"));
    EXPECT_EQ(QueuePersonName(true, "Cole", "Ann", "B", "Acme"), QStringLiteral("Cole, Ann B"));
    // The last argument, a company name, takes over when there is no personal name.
    EXPECT_EQ(QueuePersonName(true, "", "", "", "Acme Tool"), QStringLiteral("Acme Tool"));
    // The full name would be 30 letters, a comma and space, 15 letters, a space and the initial,
    // 49 characters in all; it is cut to 40.
    EXPECT_EQ(QueuePersonName(true, QString(30, 'L'), QString(15, 'F'), "M", "").size(), 40);

    const DateRange reversed = orderedRange(QDate(2026, 3, 31), QDate(2026, 3, 1));
    EXPECT_EQ(reversed.from, QDate(2026, 3, 1));
    EXPECT_EQ(reversed.thru, QDate(2026, 3, 31));
}

TEST_F(PrintQueue, RangeTakesBothBoundsAndNothingOutside)
{
    // The two bounds and the day next to each on the outside, so that a range off by one day at
    // either end changes the count.
    for (const QDate &d : {QDate(2026, 2, 28), QDate(2026, 3, 1), QDate(2026, 3, 31), QDate(2026, 4, 1)})
        queue(QueueKind::Labels, d, 7, 0);
    // Inside the range but already printed: left out when only pending items are asked for,
    // counted as the third item when they are not.
    queue(QueueKind::Labels, QDate(2026, 3, 15), 7, 0, QDateTime(QDate(2026, 3, 16), QTime(9, 0)));
    const QList<QueueItem> pending = ReadQueue(ws.ctx.dbPELK, QueueKind::Labels, true, orderedRange(QDate(2026, 3, 31), QDate(2026, 3, 1)));
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending.at(0).DateToPrint, QDate(2026, 3, 1));
    EXPECT_EQ(pending.at(1).DateToPrint, QDate(2026, 3, 31));
    EXPECT_EQ(ReadQueue(ws.ctx.dbPELK, QueueKind::Labels, false, DateRange{QDate(2026, 3, 1), QDate(2026, 3, 31)}).size(), 3);
}

TEST_F(PrintQueue, AnItemIsClaimedOnceAndAClaimGivenBackIsPendingAgain)
{
    queue(QueueKind::Envelopes, QDate(2026, 3, 10), 7, 0);
    const QueueItem item = ReadQueue(ws.ctx.dbPELK, QueueKind::Envelopes, true).first();
    // Two runs on one connection play two users. Both hold the same item, read while it was still
    // pending, so the second claim has to be decided by the table and not by the copy in hand.
    QueueRun first(ws.ctx.dbPELK, QueueKind::Envelopes), second(ws.ctx.dbPELK, QueueKind::Envelopes);
    EXPECT_TRUE(first.claim(item));
    EXPECT_FALSE(second.claim(item)) << "the other user finds it printed";
    EXPECT_EQ(rows(QueueKind::Envelopes), QStringList{"2026-03-10 7-0 printed"});
    first.releaseAll();
    EXPECT_EQ(rows(QueueKind::Envelopes), QStringList{"2026-03-10 7-0 pending"});
    // The item in hand is still the one read at the start; it can be claimed again because its row
    // is pending once more.
    EXPECT_TRUE(second.claim(item));
}

TEST_F(PrintQueue, OpensOnPendingItemsAtTheFirstDatedTodayOrLater)
{
    person(7, 0, "Ann", "Cole");
    queue(QueueKind::Letters, QDate(2026, 3, 1), 7, 0);
    queue(QueueKind::Letters, QDate(2026, 3, 2), 7, 0, QDateTime(QDate(2026, 3, 2), QTime(15, 7)));
    // Nobody has client number 99, so the grid has to show this item as "Unknown" instead of
    // dropping it.
    queue(QueueKind::Letters, QDate(2026, 3, 12), 99, 0);
    queue(QueueKind::Letters, QDate(2026, 3, 20), 7, 0);
    auto w = open(QueueKind::Letters);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Letter Queue"));
    EXPECT_EQ(column(*w, 0), QStringList({"03/01/2026", "03/12/2026", "03/20/2026"}));
    // The name ends in a space because the middle initial is empty.
    EXPECT_EQ(column(*w, 2), QStringList({"Cole, Ann ", "Unknown", "Cole, Ann "}));
    // Row 0 is dated March 1, before the fixed today of March 10; row 1, March 12, is the first
    // that is not.
    EXPECT_EQ(w->QueueGrid->currentRow(), 1);

    w->ShowHistory->setChecked(true);
    // The printed item of March 2 now shows as row 1, which pushes the current item from row 1 to
    // row 2.
    EXPECT_EQ(column(*w, 0).size(), 4);
    // The print time is shown on a 12-hour clock: 15:07 becomes 3:07pm.
    EXPECT_EQ(column(*w, 4).at(1), QStringLiteral("03/2/2026 - 3:07pm"));
    EXPECT_EQ(w->QueueGrid->currentRow(), 2) << "stays on the item it stood on";
}

TEST_F(PrintQueue, FivePendingAmongPrintedLabelsFillFiveConsecutiveCells)
{
    const QStringList names = {"Adams", "Baker", "Clark", "Dunn", "Evans"};
    for (int i = 0; i < names.size(); ++i)
        person(10 + i, 0, "Al", names.at(i));
    const QDateTime earlier(QDate(2026, 3, 1), QTime(8, 0));
    // Printed rows are mixed in between the pending ones. If they used up cells, the five names
    // would land in cells 0, 2, 4, 6 and 7 instead of 0 to 4.
    for (int i = 0; i < names.size(); ++i) {
        queue(QueueKind::Labels, QDate(2026, 3, 2), 10 + i, 0);
        if (i < 3)
            queue(QueueKind::Labels, QDate(2026, 3, 2), 10 + i, 0, earlier);
    }
    auto w = open(QueueKind::Labels);
    EXPECT_EQ(w->AllBtn->toolTip(), QStringLiteral("Print all pending labels"));
    // The label queue has no button for printing a single item, so code that uses SingleBtn must
    // expect null.
    EXPECT_EQ(w->SingleBtn, nullptr);
    answerStart();
    w->AllBtn->click();
    ASSERT_EQ(pdfPages().size(), 1);
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(pdfFile), QPdfDocument::Error::None);
    QList<QRectF> at;
    for (const QString &n : names) {
        // The place of the text on the page tells which cell a label was printed in. An empty
        // rectangle means the name was not found, and the comparisons below would mean nothing.
        at << corrtest::pdfTextRect(pdf, 0, "Al " + n);
        ASSERT_FALSE(at.last().isEmpty()) << n.toStdString();
    }
    // Row-major from the first cell: three across, then two on the second row.
    EXPECT_NEAR(at[0].top(), at[2].top(), 0.01);
    EXPECT_LT(at[0].left(), at[1].left());
    EXPECT_LT(at[1].left(), at[2].left());
    // With three labels across, the fourth name (index 3) stands below the first and the fifth
    // below the second.
    EXPECT_NEAR(at[3].left(), at[0].left(), 0.01);
    EXPECT_NEAR(at[4].left(), at[1].left(), 0.01);
    EXPECT_NEAR(at[3].top() - at[0].top(), 1.0, 0.01);
    EXPECT_EQ(rows(QueueKind::Labels).filter("pending").size(), 0);
    EXPECT_EQ(w->QueueGrid->rowCount(), 0) << "printed items leave the pending view";
}

TEST_F(PrintQueue, LabelRangeTypedBackwardsPrintsOnlyItsDates)
{
    person(7, 0, "Ann", "Cole");
    for (const QDate &d : {QDate(2026, 2, 28), QDate(2026, 3, 1), QDate(2026, 3, 31), QDate(2026, 4, 1)})
        queue(QueueKind::Labels, d, 7, 0);
    auto w = open(QueueKind::Labels);
    // Two dialogs follow from one click, first the range and then the start position. Both answers
    // are set up beforehand and are told apart by dialog type.
    answerRange(QDate(2026, 3, 31), QDate(2026, 3, 1));
    answerStart();
    w->RangeBtn->click();
    // value(0) gives an empty text when nothing was printed, so the check fails instead of reading
    // past the end of the list. The two labels are those of March 1 and March 31.
    EXPECT_EQ(pdfPages().value(0).count("Ann Cole"), 2);
    EXPECT_EQ(rows(QueueKind::Labels), QStringList({"2026-02-28 7-0 pending", "2026-03-01 7-0 printed",
                                                    "2026-03-31 7-0 printed", "2026-04-01 7-0 pending"}));

    // A range without items asks nothing more and prints nothing.
    QFile::remove(pdfFile);
    // No answer for the start position is set up, since that dialog must not appear. The earlier
    // PDF was removed, so a file found afterwards could only come from this run.
    answerRange(QDate(2026, 6, 1), QDate(2026, 6, 30));
    w->RangeBtn->click();
    EXPECT_FALSE(QFile::exists(pdfFile));
}

TEST_F(PrintQueue, ARunWhoseOutputFailedLeavesItsItemsPending)
{
    person(7, 0, "Ann", "Cole");
    queue(QueueKind::Labels, QDate(2026, 3, 1), 7, 0);
    queue(QueueKind::Labels, QDate(2026, 3, 2), 99, 0);
    auto w = open(QueueKind::Labels);
    // The folder doesn't exist, so the file cannot be written and the run fails at its output, not
    // at its data.
    w->LabelOutput.fileName = ws.dir.file("no such folder/labels.pdf");
    answerStart();
    w->AllBtn->click();
    EXPECT_EQ(rows(QueueKind::Labels), QStringList({"2026-03-01 7-0 pending", "2026-03-02 99-0 pending"}));

    // A person that is gone gets no blank label and keeps waiting.
    w->LabelOutput.fileName = pdfFile;
    // The dialog comes up again for this second run, so it needs an answer of its own.
    answerStart();
    w->AllBtn->click();
    EXPECT_EQ(rows(QueueKind::Labels), QStringList({"2026-03-01 7-0 printed", "2026-03-02 99-0 pending"}));
}

TEST_F(PrintQueue, LettersPrintCopiesAndAMissingDocumentStaysPending)
{
    person(7, 0, "Ann", "Cole");
    person(7, 1, "Zoe", "Cole");
    ws.addRow("QWRITE", {{"Name", "Welcome"}, {"Comments", letterText()}});
    queue(QueueKind::Letters, QDate(2026, 3, 1), 7, 0);
    // No QWRITE row is called "Gone", so this item cannot be printed. It stands between two good
    // ones to show that the run goes on after it.
    queue(QueueKind::Letters, QDate(2026, 3, 1), 7, 1, {}, "Gone");
    queue(QueueKind::Letters, QDate(2026, 3, 2), 7, 1);
    copies = 2;
    auto w = open(QueueKind::Letters);
    w->AllBtn->click();
    // The copies of one letter come out together before the next person's letter: two letters
    // times two copies make four pages.
    EXPECT_EQ(pdfPages(), QStringList({"Dear Ann Cole.", "Dear Ann Cole.", "Dear Zoe Cole.", "Dear Zoe Cole."}));
    EXPECT_EQ(rows(QueueKind::Letters), QStringList({"2026-03-01 7-0 printed", "2026-03-01 7-1 pending", "2026-03-02 7-1 printed"}));
    // Printing the whole queue passes over the missing document without a message; only the Single
    // button below reports it.
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(column(*w, 3), QStringList{"Gone"});

    // Single on the same letter names the fault; on a printed one it says so.
    w->SingleBtn->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Invalid Quick Write Letter Name"));
    w->ShowHistory->setChecked(true);
    // With history on, row 0 is Ann's letter, printed by the run above.
    w->QueueGrid->setCurrentCell(0, 0);
    w->SingleBtn->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("This item already printed"));
    EXPECT_EQ(column(*w, 4).at(0), QStringLiteral("03/10/2026 - 2:05pm"));
}

TEST_F(PrintQueue, ALetterWhosePersonIsGoneIsReportedAndWaits)
{
    ws.addRow("QWRITE", {{"Name", "Welcome"}, {"Comments", letterText()}});
    // Dependent 2 of client 7 has no row in any person table. The document does exist, so the
    // person is the only thing that can stop this letter.
    queue(QueueKind::Letters, QDate(2026, 3, 1), 7, 2);
    auto w = open(QueueKind::Letters);
    w->SingleBtn->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Error locating dependent/contact"));
    EXPECT_EQ(rows(QueueKind::Letters), QStringList{"2026-03-01 7-2 pending"});
}

TEST_F(PrintQueue, EnvelopesPrintOnePageEachAndMarkThem)
{
    person(7, 0, "Ann", "Cole");
    person(7, 1, "Zoe", "Cole");
    queue(QueueKind::Envelopes, QDate(2026, 3, 1), 7, 0);
    queue(QueueKind::Envelopes, QDate(2026, 3, 1), 7, 1);
    // A second envelope for Ann, already printed; a third page in the PDF would mean it was
    // printed again.
    queue(QueueKind::Envelopes, QDate(2026, 3, 2), 7, 0, QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    auto w = open(QueueKind::Envelopes);
    testsupport::whenModal<TfmEnvelopeOptions>([](TfmEnvelopeOptions *d) { d->OKBtn->click(); });
    w->AllBtn->click();
    const QStringList pages = pdfPages();
    ASSERT_EQ(pages.size(), 2) << messages.texts().join('|').toStdString();
    EXPECT_TRUE(pages.at(0).contains("Ann Cole"));
    EXPECT_TRUE(pages.at(1).contains("Zoe Cole"));
    EXPECT_EQ(rows(QueueKind::Envelopes).filter("pending").size(), 0);
}

TEST_F(PrintQueue, QueueOutputOffersNoPreview)
{
    auto w = open(QueueKind::Envelopes);
    report::SetupDialog dlg(w->EnvelopeOutput);
    // The dialog is never shown, so isVisible() would be false for every button in it.
    // isVisibleTo() tells whether the button would appear if the dialog were shown.
    EXPECT_FALSE(dlg.previewButton()->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.previewButton()->isChecked());
}

TEST_F(PrintQueue, EditMovesAnItemToItsNewDateAndDeleteAsksFirst)
{
    person(7, 0, "Ann", "Cole");
    queue(QueueKind::Labels, QDate(2026, 3, 11), 7, 0);
    queue(QueueKind::Labels, QDate(2026, 3, 12), 7, 0);
    auto w = open(QueueKind::Labels);
    ASSERT_EQ(w->QueueGrid->currentRow(), 0);
    QString caption, name;
    // Caption and name are copied out through references and compared after the click has
    // returned.
    testsupport::whenModal<TfmBatchDate>([&](TfmBatchDate *d) {
        caption = d->windowTitle();
        name = d->ClientName->text();
        // A label has no document, so the dialog hides that field.
        EXPECT_FALSE(d->DocumentName->isVisibleTo(d));
        EXPECT_EQ(d->BatchDate->date(), QDate(2026, 3, 11));
        d->BatchDate->setDate(QDate(2026, 3, 20));
        d->OKBtn->click();
    });
    w->EditBtn->click();
    EXPECT_EQ(caption, QStringLiteral("Batch Labels"));
    EXPECT_EQ(name, QStringLiteral("Cole, Ann "));
    EXPECT_EQ(column(*w, 0), QStringList({"03/12/2026", "03/20/2026"}));
    // The edited item moved from row 0 to row 1 behind March 12, and the selection went with it.
    // The deletions below rely on this, as they act on the current row.
    EXPECT_EQ(w->QueueGrid->currentRow(), 1);

    messages.answerNext(ui::MsgButton::No);
    w->DeleteBtn->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Delete Selected\r\rAre You Sure?"));
    EXPECT_EQ(rows(QueueKind::Labels).size(), 2);
    messages.answerNext(ui::MsgButton::Yes);
    w->DeleteBtn->click();
    EXPECT_EQ(rows(QueueKind::Labels), QStringList{"2026-03-12 7-0 pending"});
    messages.answerNext(ui::MsgButton::Yes);
    // This click removes the last item; the next one finds an empty queue and warns without
    // needing a Yes or No.
    w->DeleteBtn->click();
    w->DeleteBtn->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("No Records To Delete"));
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Warning);
}

// Two users press All on the same queue at the same moment: every item is printed by one of them.
TEST_F(PrintQueue, TwoProcessesPrintingTheSameQueuePrintEachItemOnce)
{
    constexpr int Items = 300;
    {
        // The items are committed together before the peers start, so the other processes find the
        // complete queue when they read it.
        db::Transaction tx(ws.ctx.dbPELK);
        // Spread over 20 dates, 15 items on each. Client 7 has no person row here, since claiming
        // an item doesn't look up its person.
        for (int i = 0; i < Items; ++i)
            queue(QueueKind::Labels, QDate(2026, 3, 1).addDays(i % 20), 7, 0);
        tx.commit();
    }
    const QString file = ws.ctx.dbPELK.fileName();
    QList<QProcess *> peers;
    for (int i = 0; i < 2; ++i) {
        auto *p = new QProcess;
        // Both peers are started before this process claims anything, so the runs can overlap.
        // Together with the run below, three processes compete for the items.
        p->start(QStringLiteral(CORRESPONDENCE_TEST_PEER), {file});
        ASSERT_TRUE(p->waitForStarted(10000));
        peers << p;
    }
    QList<qint64> taken;
    QueueRun run(ws.ctx.dbPELK, QueueKind::Labels);
    // The list is a snapshot, so another process may have taken an item since. claim() then
    // returns false and the item is not counted here.
    for (const QueueItem &item : ReadQueue(ws.ctx.dbPELK, QueueKind::Labels, true))
        if (run.claim(item))
            taken << item.UniqueID;
    for (QProcess *p : peers) {
        EXPECT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        // The output ends with a line break, so the split leaves an empty last piece that must not
        // be read as number 0.
        for (const QByteArray &line : p->readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                taken << line.toLongLong();
        delete p;
    }
    // adjacent_find compares neighbours only, so equal numbers have to be sorted next to each
    // other first.
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken.size(), Items);
    EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end()) << "no item printed twice";
    // The peers have ended by now, so this also shows that their claims outlast the processes that
    // made them.
    EXPECT_EQ(ws.ctx.dbPELK.scalar("SELECT count(*) FROM LABELQ WHERE DatePrinted IS NULL").toInt(), 0);
}

TEST_F(PrintQueue, ItemsQueuedMeanwhileShowWhenTheWindowComesForward)
{
    QMdiArea area;
    area.resize(900, 600);
    area.show();
    // Not held in a unique_ptr: the sub-window takes the widget over, and the area deletes both.
    auto *w = new TfmPrintQueue(ws.ctx, QueueKind::Envelopes);
    QMdiSubWindow *queueWindow = area.addSubWindow(w);
    queueWindow->show();
    QMdiSubWindow *other = area.addSubWindow(new QWidget);
    other->show();
    // Another window has to be active first; otherwise bringing the queue forward below would not
    // be a change of activation.
    area.setActiveSubWindow(other);
    QApplication::processEvents();
    EXPECT_EQ(w->QueueGrid->rowCount(), 0);
    // Written straight to the table, so the open window hears nothing of it until it is activated
    // and reads the queue again.
    queue(QueueKind::Envelopes, QDate(2026, 3, 11), 7, 0);
    area.setActiveSubWindow(queueWindow);
    QApplication::processEvents();
    EXPECT_EQ(w->QueueGrid->rowCount(), 1);
}
