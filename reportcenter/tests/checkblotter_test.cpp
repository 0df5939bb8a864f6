/*
 * Tests the check blotter at two levels. sentTo() calls forEachCheck() on the database, which
 * covers the filters and the sort order without a window; the later cases drive the window and
 * look at page text, rectangles, HTML and cancelling. Checks adds holdings to Book, and check()
 * then adds receipts that point at a holding through their ids and file type.
 */
#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

#include "reportcenter/checkblotter.h"
#include "reportcenter/tests/blotterdata.h"

using namespace reportcenter;
using namespace blottertest;

namespace {

// Checks of Rep A's products, one per kind, received in 2024 and sent on the days named.
struct Checks : Book
{
    Checks()
    {
        // The company is in lower case here, while the tests filter by "Lifeco", so this annuity
        // is found only if companies are compared without regard to case.
        addRow(QStringLiteral("ANNUITY"), {{QStringLiteral("ClientID"), 1}, {QStringLiteral("DependentID"), 0},
                                           {QStringLiteral("SequenceNo"), 1}, {QStringLiteral("Company"), QStringLiteral("lifeco")},
                                           {QStringLiteral("AgentName"), QStringLiteral("Rep A")}});
        // Rep B's policy lets the same filter be run for both representatives: Rep A must get
        // nothing and Rep B this one.
        addRow(QStringLiteral("POLICY"), {{QStringLiteral("ClientID"), 1}, {QStringLiteral("DependentID"), 0},
                                          {QStringLiteral("SequenceNo"), 1}, {QStringLiteral("Company"), QStringLiteral("Lifeco")},
                                          {QStringLiteral("AgentName"), QStringLiteral("Rep B")}});
        // A name wider than its box.
        person(5, 0, QStringLiteral("Averyveryverylongname Withasurname"), {}, QStringLiteral("Rep A"));
        stock(5, 0, 1, QStringLiteral("S-5"), QStringLiteral("Fundco"), QStringLiteral("Growth"), QStringLiteral("Rep A"));
    }

    // Counts the checks added, so that each has its own entry time and account number.
    int entered = 0;
    // The client and sequence number, with DependentID 0, must match a row in the table that the
    // file type stands for: 3 is STOCK, 4 VANN, 5 VLIFE, 2 ANNUITY and 1 POLICY. The received date
    // is the same for each check, so only the sent date can move one in or out of the range.
    void check(int fileType, int client, int seq, const char *sentTo, const QDate &sent, const char *amount = "10",
               const char *checkNo = "100")
    {
        // Braced lists are evaluated left to right, so the count raised for DateEntered is already
        // the new one when Number uses it. The first check gets 08:00:01 and "A-1", the second
        // 08:00:02 and "A-2".
        QVariantMap v{{QStringLiteral("ClientID"), client},
                      {QStringLiteral("DependentID"), 0},
                      {QStringLiteral("SequenceNo"), seq},
                      {QStringLiteral("DateRecv"), d("2024-01-01")},
                      {QStringLiteral("DateEntered"), QDateTime(d("2024-01-01"), QTime(8, 0)).addSecs(++entered)},
                      {QStringLiteral("FileType"), fileType},
                      {QStringLiteral("Number"), QStringLiteral("A-%1").arg(entered)},
                      {QStringLiteral("Amount"), QString::fromLatin1(amount)},
                      {QStringLiteral("SentTo"), QString::fromLatin1(sentTo)},
                      {QStringLiteral("SendMethod"), QStringLiteral("Mail")},
                      {QStringLiteral("CheckNo"), QString::fromLatin1(checkNo)},
                      {QStringLiteral("CommissionAmt"), QStringLiteral("1.5")}};
        // An invalid date stands for a check not sent yet: the column is left out of the row
        // altogether.
        if (sent.isValid())
            v.insert(QStringLiteral("DateSent"), sent);
        addRow(QStringLiteral("PCRD"), v);
    }
};

// Collects the SentTo texts in the order the checks are delivered, so one comparison covers both
// which checks were chosen and how they were sorted. The range is fixed to the whole of 2024, both
// ends included.
QStringList sentTo(db::Database &db, const CheckKind &kind, const QString &sort, const NameList &clients,
                   const NameList &companies, const QString &rep)
{
    QStringList out;
    forEachCheck(db, kind, d("2024-01-01"), d("2024-12-31"), sort, clients, companies, rep,
                 [&](const CheckLine &l) { out << l.sentTo; });
    return out;
}

TEST(CheckBlotter, SelectsEachKindsChecksSentInTheRangeForTheRepresentative)
{
    Checks t;
    t.check(3, 1, 1, "first day", d("2024-01-01"));
    t.check(3, 1, 1, "last day", d("2024-12-31"));
    t.check(3, 1, 1, "day before", d("2023-12-31"));
    t.check(3, 1, 1, "day after", d("2025-01-01"));
    t.check(3, 1, 1, "not sent yet", QDate());
    t.check(3, 2, 1, "same name", d("2024-03-01"));           // LEE ANN's FUNDCO holding, Rep A
    // Client 1 has no STOCK row with sequence 2. The same ids do name contract VA-1, so this check
    // would turn up if the file type were ignored.
    t.check(3, 1, 2, "no such holding", d("2024-03-01"));
    t.check(3, 9, 1, "nobody", d("2024-03-01"));
    t.check(4, 1, 2, "annuity contract", d("2024-04-01"));    // VA-1, Lifeco, Rep A
    t.check(5, 3, 2, "life contract", d("2024-05-01"));       // VL-1 of Zed, Lifeco, Rep A
    t.check(2, 1, 1, "fixed annuity", d("2024-06-01"));       // company "lifeco"
    t.check(1, 1, 1, "policy of Rep B", d("2024-07-01"));

    NameList ann, everybody, fundco, lifeco, all;
    ann.add(QStringLiteral("LEE ANN"));
    for (const char *n : {"Lee Ann", "Zed Other"})
        everybody.add(QString::fromLatin1(n));
    fundco.add(QStringLiteral("Fundco"));
    lifeco.add(QStringLiteral("Lifeco"));
    all.add(QStringLiteral("Fundco"));
    all.add(QStringLiteral("Lifeco"));
    db::Database &db = t.ctx.dbPELK;
    // The list's order is not that of the file types: entries 0 to 4 go with types 3, 4, 5, 2 and
    // 1.
    const QList<CheckKind> &k = checkKinds();
    const QString rep = QStringLiteral("Rep A");

    // Sorted by date this runs 1 January, 1 March, 31 December; sorted by SentTo below, "last day"
    // moves ahead of "same name". The filter name "LEE ANN" finds clients 1 and 2 alike.
    EXPECT_EQ(sentTo(db, k.at(0), QStringLiteral("Date Sent"), ann, fundco, rep),
              QStringList({"first day", "same name", "last day"}));
    EXPECT_EQ(sentTo(db, k.at(0), QStringLiteral("Check Sent To"), ann, fundco, rep),
              QStringList({"first day", "last day", "same name"}));
    EXPECT_EQ(sentTo(db, k.at(0), QStringLiteral("Date Sent"), ann, lifeco, rep), QStringList());
    // Unlike client and company names, the representative is compared with regard to case, so "rep
    // a" finds nothing.
    EXPECT_EQ(sentTo(db, k.at(0), QStringLiteral("Date Sent"), ann, fundco, QStringLiteral("rep a")), QStringList());
    EXPECT_EQ(sentTo(db, k.at(1), QStringLiteral("Date Sent"), everybody, all, rep), QStringList({"annuity contract"}));
    EXPECT_EQ(sentTo(db, k.at(2), QStringLiteral("Date Sent"), everybody, all, rep), QStringList({"life contract"}));
    EXPECT_EQ(sentTo(db, k.at(3), QStringLiteral("Date Sent"), everybody, lifeco, rep), QStringList({"fixed annuity"}));
    EXPECT_EQ(sentTo(db, k.at(4), QStringLiteral("Date Sent"), everybody, all, rep), QStringList());
    EXPECT_EQ(sentTo(db, k.at(4), QStringLiteral("Date Sent"), everybody, all, QStringLiteral("Rep B")),
              QStringList({"policy of Rep B"}));
    EXPECT_EQ(SortFieldName(QStringLiteral("Date Received")), "DateRecv");
    // A caption that is not known gives the DateRecv column, never the caption itself.
    EXPECT_EQ(SortFieldName(QStringLiteral("'; DROP TABLE PCRD")), "DateRecv");
}

TEST(CheckBlotter, CellTextsAndTheShade)
{
    CheckLine l;
    l.received = d("2024-01-02");
    l.amount = money("1234.5");
    l.commission = money("-5");
    // The amount ends in a space, which is why printed lines show two spaces after it. The sent
    // date was not set, so cell 5 is empty, and a negative commission takes a minus sign, not
    // parentheses.
    const QStringList cells = checkCells(l);
    EXPECT_EQ(cells.at(0), "1/2/2024");
    EXPECT_EQ(cells.at(3), "$1234.50 ");
    EXPECT_EQ(cells.at(5), "");
    EXPECT_EQ(cells.at(8), "-$5.00");
    // Full channels stay at 255 and a zero channel rises to 191, so yellow becomes (255, 255,
    // 191), the #FFFFBF found in the HTML.
    EXPECT_EQ(lightShade(QColor(255, 255, 0)), QColor(255, 255, 191));
    EXPECT_EQ(lightShade(QColor(0, 0, 0)), QColor(191, 191, 191));
}

using CheckWindow = BlotterWindowOn<TfrmChecksAndDisbursements, Checks>;

struct CheckWindowOn : CheckWindow
{
    // Runs after the base constructor, which set the first half of 2024, and widens the range to
    // the full year.
    CheckWindowOn()
    {
        window.dateStart->setText(QStringLiteral("1/1/2024"));
        window.dateEnd->setText(QStringLiteral("12/31/2024"));
        chooseRep(QStringLiteral("Rep A"));
    }
};

TEST(CheckBlotter, ShowingStartsOnTheCurrentYearAndAllIsSelected)
{
    // Uses the plain CheckWindow, whose end date starts as 6/30/2024, so the 12/31/2024 seen below
    // must come from show().
    CheckWindow t;
    t.window.show();
    EXPECT_EQ(t.window.dateStart->text(), "1/1/2024");
    EXPECT_EQ(t.window.dateEnd->text(), "12/31/2024");
    EXPECT_EQ(t.window.gridClient->selectedItems().size(), t.window.gridClient->count());
    EXPECT_EQ(t.window.gridCompany->selectedItems().size(), t.window.gridCompany->count());
    EXPECT_EQ(t.window.cboColor->currentText(), "Yellow");
    EXPECT_EQ(t.window.cboSort->currentText(), "Date Received");
    EXPECT_EQ(t.window.windowTitle(), "Check Receipts and Disbursement Blotter");
}

TEST(CheckBlotter, PrintsBoxedLinesUnderTheShadedHeaderAndSaysWhenASectionHasNone)
{
    CheckWindowOn t;
    CheckWindowOn &c = t;
    c.check(3, 1, 1, "Fund House", d("2024-01-01"), "1234.5", "C-1");
    c.check(3, 5, 1, "Long", d("2024-02-01"));
    t.select(t.window.gridClient, {QStringLiteral("Lee Ann"), QStringLiteral("Averyveryverylongname Withasurname")});
    // Leaves three sections. Both checks are stock checks, so the other two sections are the ones
    // that report no items.
    t.window.chkAnnuities->setChecked(false);
    t.window.chkPolicies->setChecked(false);
    const QString text = t.printed();
    EXPECT_TRUE(text.contains(QStringLiteral("Check Receipts and Disbursements")));
    EXPECT_TRUE(text.contains(QStringLiteral("Stocks / Mutual Funds")));
    EXPECT_TRUE(text.contains(QStringLiteral("Date check Customer Account # Dollar Check sent Date check Check # How Commision")));
    EXPECT_TRUE(text.contains(QStringLiteral("received Amount to sent out sent Amount")));
    EXPECT_TRUE(text.contains(QStringLiteral("1/1/2024 Lee Ann A-")));
    EXPECT_TRUE(text.contains(QStringLiteral("$1234.50  Fund House 1/1/2024 C-1 Mail $1.50")));
    EXPECT_FALSE(text.contains(QStringLiteral("Withasurname")));   // cut to its box
    EXPECT_TRUE(text.contains(QStringLiteral("Averyveryverylongname")));
    EXPECT_EQ(text.count(QStringLiteral("No Items Found")), 2);    // variable annuities and life

    // Only the first page is counted, so the three sections have to fit on it.
    const report::Page &page = t.window.LastDocument.pages.first();
    int shaded = 0, boxes = 0;
    for (const report::Item &item : page.items)
        if (const report::RectItem *r = item.rect()) {
            // Adding the comparison counts the matches, as true is 1. That makes 54 shaded header
            // boxes and 18 fully bordered ones.
            shaded += r->fill == QColor(255, 255, 191);
            boxes += r->borders == report::BorderAll;
        }
    EXPECT_EQ(shaded, 3 * 2 * 9);   // two header lines of nine boxes in each of the three sections
    EXPECT_EQ(boxes, 2 * 9);        // the two checks
}

TEST(CheckBlotter, ALongSectionContinuesUnderItsTitleAndHeader)
{
    CheckWindowOn t;
    CheckWindowOn &c = t;
    // Sixty checks on one contract are more than a page holds. With the other four kinds switched
    // off, the second page can only continue this section.
    for (int i = 0; i < 60; ++i)
        c.check(4, 1, 2, "Lifeco", d("2024-03-01"));
    t.window.chkStocks->setChecked(false);
    t.window.chkVLife->setChecked(false);
    t.window.chkAnnuities->setChecked(false);
    t.window.chkPolicies->setChecked(false);
    t.printed();
    const report::Document &doc = t.window.LastDocument;
    ASSERT_GE(doc.pageCount(), 2);
    const QStringList second = doc.pages.at(1).lines();
    EXPECT_EQ(second.value(0), "Page: 2");
    EXPECT_EQ(second.value(1), "Variable Annuities (continued)");
    EXPECT_TRUE(second.value(2).startsWith(QStringLiteral("Date check Customer")));
    // Counting over all pages shows that no check is lost or printed twice at a page break.
    int lines = 0;
    for (const report::Page &p : doc.pages)
        for (const QString &l : p.lines())
            lines += l.startsWith(QStringLiteral("1/1/2024 Lee Ann"));
    EXPECT_EQ(lines, 60);
}

// Cancels when the report reaches a given section.
struct CancelAt : report::StatusObserver
{
    QString section;
    bool reached = false;
    // Once the section is reached the flag stays set, so a later text can't withdraw the cancel
    // request.
    void setInfoText(const QString &text) override { reached = reached || text == section; }
    bool cancelRequested() const override { return reached; }
};

TEST(CheckBlotter, EverySectionCanBeCancelled)
{
    for (const CheckKind &kind : checkKinds()) {
        SCOPED_TRACE(kind.title);
        // A fresh window for each kind, so the page count of 0 can't be left over from an earlier
        // round. No checks are added: a section announces itself even when it has nothing to list.
        CheckWindowOn t;
        CancelAt cancel;
        cancel.section = QString::fromLatin1(kind.processing);
        t.window.PrintOutput.status = &cancel;
        t.window.cmdPrint->click();
        EXPECT_TRUE(cancel.reached);
        EXPECT_EQ(t.window.LastDocument.pageCount(), 0);
        EXPECT_FALSE(t.window.running());
    }
}

TEST(CheckBlotter, HtmlHasTheBoxedColumnsAndEscapesTheData)
{
    CheckWindowOn t;
    CheckWindowOn &c = t;
    // Client 4's name holds markup as well, so this one check covers escaping in both the customer
    // and the sent-to columns.
    c.check(3, 4, 1, "<i>Fund & Co</i>", d("2024-02-01"));
    const QString html = t.html();
    EXPECT_TRUE(html.contains(QStringLiteral("Date check receiced"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;i&gt;Fund &amp; Co&lt;/i&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;&amp;&quot;x&quot;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<i>Fund")));
    EXPECT_TRUE(html.contains(QStringLiteral("background-color:#FFFFBF")));
    // All five kinds are still switched on and only the stock section has a check, which leaves
    // four empty ones.
    EXPECT_EQ(html.count(QStringLiteral("No Items Found")), 4);
    EXPECT_EQ(t.window.statusText->text(), "Check Receipts and Disbursements Blotter [Quorvin Software]");
}

} // namespace
