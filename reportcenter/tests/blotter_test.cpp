/*
 * Tests the blotter reports from the bottom up: colour, font and text formatting first, then trade
 * selection from the database, then the Trade Blotter window, and last how the report center opens
 * and closes report windows. The selection tests go through forEachTrade directly. The window
 * tests click the real buttons and read the result from LastDocument, the HTML text, the status
 * line and the captured messages. Most window tests choose a representative before running,
 * because without one the window refuses. The expected literals depend on the shared sample book
 * and on a report date of 08/15/2024, so a change to either breaks many tests at once.
 */
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "reportcenter/blotter.h"
#include "reportcenter/brokersbook.h"
#include "reportcenter/frmmain.h"
#include "reportcenter/frmemail.h"
#include "reportcenter/reportcenterglobals.h"
#include "reportcenter/reportmail.h"
#include "testsupport/support/modal.h"
#include "reportcenter/tradeblotter.h"
#include "reportcenter/txblotter.h"
#include "reportcenter/tests/blotterdata.h"
#include "testsupport/support/scriptedmessages.h"

using namespace reportcenter;
using namespace blottertest;

namespace {

TEST(BlotterColors, StoredColoursBecomeRedGreenBlue)
{
    // Stored colours keep red in the lowest byte and blue in the highest, the reverse of HTML
    // order. So 0x123456 splits into 12, 34, 56 and is written as 563412, and 0x0A0000 has only
    // blue and becomes 00000A.
    const struct
    {
        const char *name;
        quint32 stored;
        const char *html;
    } cases[] = {
        {"navy", StoredColor::Navy, "000080"},
        {"teal", StoredColor::Teal, "008080"},
        {"red", StoredColor::Red, "FF0000"},
        {"yellow", StoredColor::Yellow, "FFFF00"},
        {"window text (a system colour)", StoredColor::WindowText, "000000"},
        {"every pair moves", 0x123456, "563412"},
        {"low blue", 0x0A0000, "00000A"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(htmlColorCode(c.stored), QString::fromLatin1(c.html));
        // A system colour has bits above the three colour bytes. The conversion to a plain colour
        // drops them, so only values up to 0xFFFFFF can be expected to come back unchanged.
        if (c.stored <= 0xFFFFFF) {
            EXPECT_EQ(storedColorOf(colorOfStored(c.stored)), c.stored);
        }
    }
}

TEST(BlotterFonts, DefaultsAndStoredTextRoundTrip)
{
    BlotterFonts fonts;
    // These defaults are what later show up as the #000080 title and #FF0000 section titles in the
    // HTML report test, so changing one here means changing it there too.
    EXPECT_EQ(fonts.spec(BlotterSection::ReportHeader).color, QColor(0, 0, 0x80));
    EXPECT_TRUE(fonts.spec(BlotterSection::ReportHeader).italic);
    EXPECT_EQ(fonts.font(BlotterSection::ReportBody).spec.size, 8);
    EXPECT_EQ(fonts.spec(BlotterSection::ProductHeader).color, QColor(0xFF, 0, 0));
    // The result is optional and is dereferenced directly, so a number that stopped mapping to a
    // section would be undefined behaviour here rather than a neat failure.
    EXPECT_EQ(*sectionOfCanvasNumber(2), BlotterSection::ColumnHeader);
    EXPECT_EQ(*sectionOfCanvasNumber(4), BlotterSection::AgentInfo);
    // Numbers on either side of the known sections give an empty result instead of being clamped
    // to the nearest one.
    EXPECT_FALSE(sectionOfCanvasNumber(6));
    EXPECT_FALSE(sectionOfCanvasNumber(-1));

    const SectionFont &broker = fonts.font(BlotterSection::BrokerInfo);
    // Spec and colour are compared separately after the round trip, so the stored text has to
    // carry both.
    const auto back = BlotterFonts::fromText(BlotterFonts::toText(broker));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->spec, broker.spec);
    EXPECT_EQ(back->color, broker.color);
    // The rejected texts are, in order: nothing at all, a name alone, a size that is not a number,
    // a missing colour, a missing font name and a size of zero. Parsing gives no result for these
    // and does not fall back to a default font.
    for (const char *bad : {"", "Arial", "Arial,x,B,0", "Arial,10,B,", ",10,,0", "Arial,0,,0"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(BlotterFonts::fromText(QString::fromLatin1(bad)));
    }
}

TEST(BlotterTexts, TradeLineFormats)
{
    // The side comes from the sign of the units alone. Zero counts as a buy, and even a tiny
    // negative amount is a sale.
    EXPECT_EQ(buySellText(0), "Buy");
    EXPECT_EQ(buySellText(12), "Buy");
    EXPECT_EQ(buySellText(-0.0001), "Sell");
    // The three formats differ for negatives and thousands. For -1234.5, units give (1234.5000),
    // the share price gives ($1,234.50) with a comma, and the plain price gives -$1234.50 with a
    // minus sign and no comma.
    const struct
    {
        double value;
        const char *units, *price, *plainPrice;
    } numbers[] = {
        {12.5, "12.5000", "$12.50", "$12.50"},
        {-12.5, "(12.5000)", "($12.50)", "-$12.50"},
        {0, "0.0000", "$0.00", "$0.00"},
        {1234.5, "1234.5000", "$1,234.50", "$1234.50"},
        {-1234.5, "(1234.5000)", "($1,234.50)", "-$1234.50"},
        {0.00005, "0.0001", "$0.00", "$0.00"},
        {2.675, "2.6750", "$2.68", "$2.68"},
    };
    // The value 2.675 has no exact binary form and is held slightly below 2.675, so rounding the
    // raw double would give 2.67. The expected $2.68 requires rounding on the decimal value.
    for (const auto &n : numbers) {
        SCOPED_TRACE(n.value);
        EXPECT_EQ(unitsText(n.value), QString::fromLatin1(n.units));
        EXPECT_EQ(sharePriceText(n.value), QString::fromLatin1(n.price));
        EXPECT_EQ(plainSharePriceText(n.value), QString::fromLatin1(n.plainPrice));
    }
    EXPECT_EQ(tradeAmountText(money("1234.5")), "$1234.50");
    EXPECT_EQ(tradeAmountText(money("-1234.5")), "($1234.50)");
    // The sign is decided after rounding to cents: -0.004 becomes zero and must not appear as
    // ($0.00).
    EXPECT_EQ(tradeAmountText(money("-0.004")), "$0.00");
    EXPECT_EQ(checkAmountText(money("1234.5")), "$1234.50");
    // Check amounts mark a negative with a minus sign, where trade amounts use parentheses.
    EXPECT_EQ(checkAmountText(money("-5")), "-$5.00");
    EXPECT_EQ(blotterDateText(d("2024-01-05")), "01/05/2024");
    EXPECT_EQ(blotterDateText(QDate()), "");
}

TEST(BlotterTexts, BrokerCityLineAndPhone)
{
    BrokerDealer b;
    // The fields are filled in one at a time to show that separators appear only when needed: no
    // stray comma without a state, and no stray blank without a zip code.
    EXPECT_EQ(blotterCityLine(b), "");
    b.City = QStringLiteral("Springfield");
    EXPECT_EQ(blotterCityLine(b), "Springfield");
    b.ZipCode = QStringLiteral("62701");
    EXPECT_EQ(blotterCityLine(b), "Springfield 62701");
    b.State = QStringLiteral("IL");
    EXPECT_EQ(blotterCityLine(b), "Springfield, IL 62701");
    // A phone number that starts with a blank is treated as not filled in, so nothing is printed
    // for it. The broker header test relies on the same rule.
    b.Phone1 = QStringLiteral(" 555-0101");
    EXPECT_EQ(brokerPhone(b), "");
    b.Phone1 = QStringLiteral("555-0101");
    EXPECT_EQ(brokerPhone(b), "555-0101");
}

// Runs the selection and flattens each trade to "account date product type". The list keeps the
// order in which the callback receives the trades, so comparing it checks the sort order as well
// as the content. The default range covers the first half of 2024, with trades lying exactly on
// both end dates.
QStringList accounts(db::Database &db, TradeKind kind, const TradeTests &tests, const QDate &from = d("2024-01-01"),
                     const QDate &to = d("2024-06-30"))
{
    QStringList out;
    forEachTrade(db, kind, from, to, tests, [&](const Trade &t) {
        out << QStringLiteral("%1 %2 %3").arg(t.account, blotterDateText(t.date), t.productType);
    });
    return out;
}

TEST(BlotterSelection, EachKindListsTheRepresentativesTradesOfTheChosenPersonsInTheRange)
{
    Book book;
    NameList ann;
    // Entered in lower case on purpose: the stored name is Lee Ann, so the cases using this list
    // also show that person names match regardless of case.
    ann.add(QStringLiteral("lee ann"));
    NameList everybody;
    for (const char *n : {"Lee Ann", "Lee Bob", "Zed Other"})
        everybody.add(QString::fromLatin1(n));
    NameList growth;
    growth.add(QStringLiteral("GROWTH"));
    NameList bond;
    bond.add(QStringLiteral("Bond"));
    db::Database &db = book.ctx.dbPELK;

    // The tests are filled by position: persons, product types, a list left null throughout, the
    // representative, then two flags. A null list means that property is not tested. The first
    // flag takes the product type from the contract: VA-1 is Growth by its sub-account but Bond by
    // its contract. The second also requires the person's own agent to match, which drops VL-1
    // because only the contract belongs to Rep A.
    const struct
    {
        const char *name;
        TradeKind kind;
        TradeTests tests;
        QStringList expected;
    } cases[] = {
        {"both ends of the range are in, the days around are out; both persons named Lee Ann come",
         TradeKind::Stocks,
         {&ann, nullptr, nullptr, QStringLiteral("Rep A")},
         {"S-1 01/01/2024 Growth", "S-3 03/01/2024 Growth", "S-1 06/30/2024 Growth"}},
        {"the representative must match letter for letter (Bob's holding is \"rep a\")",
         TradeKind::Stocks,
         {&everybody, nullptr, nullptr, QStringLiteral("Rep A")},
         {"S-1 01/01/2024 Growth", "S-3 03/01/2024 Growth", "S-1 06/30/2024 Growth"}},
        {"product types ignore case", TradeKind::Stocks,
         {&everybody, &growth, nullptr, QStringLiteral("Rep B")},
         {"S-4 03/02/2024 Growth"}},
        {"a variable annuity trade carries its sub-account's product type", TradeKind::VariableAnnuities,
         {&ann, &growth, nullptr, QStringLiteral("Rep A")},
         {"VA-1 04/01/2024 Growth"}},
        {"or the contract's when asked", TradeKind::VariableAnnuities,
         {&ann, &bond, nullptr, QStringLiteral("Rep A"), true},
         {"VA-1 04/01/2024 Bond"}},
        {"the contract's rep counts, not the person's", TradeKind::VariableLife,
         {&everybody, nullptr, nullptr, QStringLiteral("Rep A")},
         {"VL-1 05/01/2024 Income"}},
        {"unless the person's own agent is tested too", TradeKind::VariableLife,
         {&everybody, nullptr, nullptr, QStringLiteral("Rep A"), false, true},
         {}},
        {"nobody selected", TradeKind::Stocks, {&growth, nullptr, nullptr, QStringLiteral("Rep A")}, {}},
    };
    // The last case passes a product type as the person list. No person has that name, so a list
    // that matches nobody yields no trades rather than all of them.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(accounts(db, c.kind, c.tests), c.expected);
    }
    // A range whose end lies before its start gives an empty list; the two dates are not swapped.
    EXPECT_EQ(accounts(db, TradeKind::Stocks, {&ann, nullptr, nullptr, QStringLiteral("Rep A")}, d("2024-07-01"),
                       d("2024-01-01")),
              QStringList());
    // The count takes no person or representative tests, so it covers all stock rows in the range
    // and is larger than what a single report lists.
    EXPECT_EQ(countTradeRows(db, TradeKind::Stocks, d("2024-01-01"), d("2024-06-30")), 7);
}

using TradeBlotterWindow = BlotterWindowOn<TfrmTradeBlotter>;

TEST(TradeBlotter, RefusesARunWithoutARepresentativeOrWithADateItCannotRead)
{
    TradeBlotterWindow t;
    // No representative has been chosen yet, so the run must stop before it produces a page.
    t.window.cmdPrint->click();
    EXPECT_EQ(t.msgs.lastText(), "Please select an agent to report on");
    EXPECT_EQ(t.window.LastDocument.pageCount(), 0);
    EXPECT_EQ(t.html(), "");
    // One message comes from printing and one from asking for the HTML, so both ways of running
    // the report make the same check.
    EXPECT_EQ(t.msgs.count(), 2);

    t.chooseRep(QStringLiteral("Rep A"));
    for (const char *bad : {"13/45/2024", "", "someday"}) {
        SCOPED_TRACE(bad);
        // Clearing inside the loop keeps the count of one exact for each bad date. The texts cover
        // an impossible date, an empty field and plain words.
        t.msgs.clear();
        t.window.dateEnd->setText(QString::fromLatin1(bad));
        t.window.cmdPrint->click();
        EXPECT_EQ(t.msgs.count(), 1);
        EXPECT_TRUE(t.msgs.lastText().contains(QStringLiteral("is not a date")));
        EXPECT_EQ(t.window.LastDocument.pageCount(), 0);
    }
    // A refused run has to leave the window ready for another try, with the button enabled and no
    // run marked as active.
    EXPECT_TRUE(t.window.cmdPrint->isEnabled());
    EXPECT_FALSE(t.window.running());

    // The dates a new window shows are read as they stand, blanks and all.
    t.msgs.clear();
    t.window.dateStart->setText(QStringLiteral(" 1/ 1/2000"));
    t.window.dateEnd->setText(QStringLiteral("12/31/2001"));
    t.window.cmdPrint->click();
    EXPECT_EQ(t.msgs.count(), 0);
    EXPECT_EQ(t.window.fromDate(), d("2000-01-01"));
    EXPECT_EQ(t.window.LastDocument.pageCount(), 1);
}

TEST(TradeBlotter, PrintsTheSectionsWithTheShortHeaderWhenNoBrokerIsSetUp)
{
    TradeBlotterWindow t;
    t.chooseRep(QStringLiteral("Rep A"));
    t.window.cmdPrint->click();
    // Text pieces at the same height are joined into one line with blanks between them, which is
    // why the expected lines below read straight across the columns.
    const QStringList lines = allLines(t.window.LastDocument);
    ASSERT_EQ(t.window.LastDocument.pageCount(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.value(0), "Page: 1");
    EXPECT_EQ(lines.value(1), "Trade Blotter");
    EXPECT_TRUE(lines.contains("Report generated on: 08/15/2024"));
    EXPECT_TRUE(lines.contains("Agent: Rep A"));
    EXPECT_TRUE(lines.contains("Date Range: 1/1/2024-6/30/2024"));
    const QString text = lines.join('\n');
    // Column headings take two rows, so "Account" in the first row belongs to "Number" in the
    // second. Sales carry negative units: -10 units at $12.50 give (10.0000) and ($125.00), while
    // the share price itself stays positive.
    for (const char *expected :
         {"Stocks / Mutual Funds", "Variable Annuities", "Variable Life",
          "Date Client/Owner SSN Account Company Product Type Buy CUSIP FundCode Units Share Trade",
          "Number /Sell Price Amount",
          "01/01/2024 Lee Ann 111-22-3333 S-1 Fundco Growth Buy 123456789 F7 100.0000 $10.00 $1000.00",
          "06/30/2024 Lee Ann 111-22-3333 S-1 Fundco Growth Sell 123456789 F7 (10.0000) $12.50 ($125.00)",
          "04/01/2024 Lee Ann 111-22-3333 VA-1 Lifeco Growth Buy C-VA-1 F1 2.5000 $20.00 $50.00"}) {
        SCOPED_TRACE(expected);
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << text.toStdString();
    }
    // Zed's variable life contract belongs to Rep A, so it is listed; Bob's holding is "rep a".
    EXPECT_TRUE(text.contains(QStringLiteral("Zed Other")));
    EXPECT_FALSE(text.contains(QStringLiteral("Lee Bob")));
    EXPECT_EQ(t.window.statusText->text(), "Trade Blotter [Quorvin Software]");
}

TEST(TradeBlotter, BrokerHeaderAndKindsLeftOut)
{
    TradeBlotterWindow t;
    // The phone number starts with a blank, so the header must leave it out; the check for 555
    // further down depends on that.
    t.broker({{QStringLiteral("Number"), QStringLiteral("1")}, {QStringLiteral("Name"), QStringLiteral("Big Broker")},
              {QStringLiteral("Address1"), QStringLiteral("1 Main St")}, {QStringLiteral("City"), QStringLiteral("Springfield")},
              {QStringLiteral("State"), QStringLiteral("IL")}, {QStringLiteral("Phone1"), QStringLiteral(" 555")}});
    t.chooseRep(QStringLiteral("Rep A"));
    t.window.chkvann->setChecked(false);
    t.window.chkVLife->setChecked(false);
    t.window.cmdPrint->click();
    const QString text = allLines(t.window.LastDocument).join('\n');
    // With a broker set up, the header has two columns. The broker's details share lines with the
    // date, the representative and the range, so each expected text holds a left and a right part.
    EXPECT_TRUE(text.contains(QStringLiteral("Report generated on: 08/15/2024 Report generated for:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Representative / # : Rep A / A-7 Big Broker")));
    EXPECT_TRUE(text.contains(QStringLiteral("Date Range: 1/1/2024-6/30/2024 1 Main St")));
    EXPECT_TRUE(text.contains(QStringLiteral("Springfield, IL")));
    EXPECT_FALSE(text.contains(QStringLiteral("555")));
    EXPECT_FALSE(text.contains(QStringLiteral("Variable Annuities")));

    // The other two kinds are still switched off from the first run, so this one has none left.
    // The header is still printed, but without section titles or column headings.
    t.window.chkStocks->setChecked(false);
    t.window.cmdPrint->click();
    const QString headerOnly = allLines(t.window.LastDocument).join('\n');
    EXPECT_FALSE(headerOnly.contains(QStringLiteral("Stocks / Mutual Funds")));
    EXPECT_FALSE(headerOnly.contains(QStringLiteral("Client/Owner")));
}

TEST(TradeBlotter, ALongListGoesOnUnderThePageNumberTitleAndColumnHeader)
{
    TradeBlotterWindow t;
    // The day offset wraps after 30, so the 120 deposits fall on May 1 to May 30, four on each
    // day, and stay inside the report's range.
    for (int i = 0; i < 120; ++i)
        t.deposit(1, 0, 1, d("2024-05-01").addDays(i % 30), 1 + i, 1, "1");
    t.chooseRep(QStringLiteral("Rep A"));
    t.window.chkvann->setChecked(false);
    // Variable life has to be off for the count below: its trade of 05/01/2024 would also start
    // with "05/" and be counted as a deposit.
    t.window.chkVLife->setChecked(false);
    t.window.cmdPrint->click();
    const report::Document &doc = t.window.LastDocument;
    ASSERT_GE(doc.pageCount(), 3);
    int tradeLines = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        SCOPED_TRACE(p);
        // Each page is checked on its own, because a continuation page must repeat the page
        // number, the title and the column headings.
        const QStringList lines = doc.pages.at(p).lines();
        EXPECT_EQ(lines.value(0), QStringLiteral("Page: %1").arg(p + 1));
        EXPECT_EQ(lines.value(1), "Trade Blotter");
        EXPECT_TRUE(lines.contains(QStringLiteral("Number /Sell Price Amount")));
        // Trade lines are recognised by their leading date. "05/" finds the deposits, and the
        // other three prefixes find the stock trades the sample book already holds for Rep A.
        for (const QString &l : lines)
            tradeLines += l.startsWith(QStringLiteral("05/")) || l.startsWith(QStringLiteral("01/01"))
                          || l.startsWith(QStringLiteral("03/01")) || l.startsWith(QStringLiteral("06/30"));
        // Nothing is printed into the bottom margin.
        for (const report::TextItem &item : doc.pages.at(p).texts())
            EXPECT_LE(item.baseline(), doc.paperSize.height() - 0.5 + 1e-6);
    }
    // 120 deposits plus the 3 existing trades. A lower number means a trade was lost at a page
    // break, a higher one that a trade was printed twice.
    EXPECT_EQ(tradeLines, 123);
}

TEST(TradeBlotter, HtmlEscapesDataAndColoursTheSections)
{
    TradeBlotterWindow t;
    // Only the person whose name is full of HTML characters stays selected. The report must then
    // contain that name in escaped form and must not mention Lee Ann.
    t.window.gridClients->clearSelection();
    t.window.gridClients->findItems(QStringLiteral("<b>&\"x\""), Qt::MatchExactly).first()->setSelected(true);
    t.chooseRep(QStringLiteral("Rep A"));
    const QString html = t.html();
    ASSERT_FALSE(html.isEmpty());
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;&amp;&quot;x&quot;"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("1&lt;2")));
    // Looks for the start of the raw name, not just the tag, so bold markup belonging to the
    // report itself would not fail the test.
    EXPECT_FALSE(html.contains(QStringLiteral("<b>&")));
    EXPECT_TRUE(html.contains(QStringLiteral("<body bgcolor=beige>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<HR>")));
    EXPECT_TRUE(html.contains(QStringLiteral("#000080")));   // the title, navy
    EXPECT_TRUE(html.contains(QStringLiteral("#008080")));   // column headers, teal
    EXPECT_TRUE(html.contains(QStringLiteral("#FF0000")));   // section titles, red
    // The HTML header is worded a little differently from the printed one: "#:" without a blank,
    // and blanks around the dash in the date range.
    EXPECT_TRUE(html.contains(QStringLiteral("Representative / #: Rep A / A-7")));
    EXPECT_TRUE(html.contains(QStringLiteral("Date Range: 1/1/2024 - 6/30/2024")));
    EXPECT_FALSE(html.contains(QStringLiteral("Lee Ann")));
    EXPECT_EQ(t.window.statusText->text(), "Trade Blotter [Quorvin Software]");
}

TEST(TradeBlotter, ADatabaseErrorEndsTheRunWithAMessageAndTheWindowStaysUsable)
{
    TradeBlotterWindow t;
    t.chooseRep(QStringLiteral("Rep A"));
    // Removing the table after the window is built makes the failure happen during the run, when
    // the variable annuity trades are read.
    t.ctx.dbPELK.execute(QStringLiteral("DROP TABLE VANNTX"));
    t.window.cmdPrint->click();
    // Exactly one message is expected, naming the table. The run ends at the error instead of
    // going on and reporting more.
    EXPECT_EQ(t.msgs.count(), 1);
    EXPECT_TRUE(t.msgs.lastText().contains(QStringLiteral("VANNTX"))) << t.msgs.lastText().toStdString();
    EXPECT_FALSE(t.window.running());
    EXPECT_TRUE(t.window.cmdPrint->isEnabled());
    EXPECT_EQ(t.window.statusText->text(), "Trade Blotter [Quorvin Software]");
}

TEST(TradeBlotter, EmailWritesTheHtmlReportForTheEmailDialogAndRemovesItAfterwards)
{
    TradeBlotterWindow t;
    // These directories are globals shared by the whole program, so they are pointed at the test's
    // own directory here and cleared again at the end.
    reportcenter::ReportPrivateDir = t.dir.file(QStringLiteral("private"));
    reportcenter::ReportProgramDir = t.dir.path();
    EmailSettings settings;
    settings.Address = QStringLiteral("agent@agency.test");
    settings.HostName = QStringLiteral("127.0.0.1");
    // The settings have to be on disk before the button is clicked. An assertion is used because
    // the rest of the test means nothing without them.
    ASSERT_TRUE(WriteEmailSettings(EmailIniPath(t.dir.path()), settings));
    t.chooseRep(QStringLiteral("Rep A"));

    QString written;
    QStringList attachments;
    // The handler must be registered before the click, since the click does not return until the
    // modal dialog closes. The report file is removed afterwards, so its content and the
    // attachment list are copied while the dialog is still open.
    testsupport::whenModal<TfrmEmail>([&](TfrmEmail *d) {
        attachments = reportcenter::EmailAttachmentList;
        // Using value(0) gives an empty path if the list is empty, so the handler still reaches
        // the close button and the size check after the click reports the problem.
        QFile f(attachments.value(0));
        if (f.open(QIODevice::ReadOnly))
            written = QString::fromUtf8(f.readAll());
        EXPECT_FALSE(t.window.cmdEmail->isEnabled());
        d->cmdClose->click();
    });
    t.window.cmdEmail->click();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_TRUE(attachments.first().endsWith(QStringLiteral("private/report.html")));
    EXPECT_TRUE(written.contains(QStringLiteral("Trade Blotter")));
    EXPECT_TRUE(written.contains(QStringLiteral("&lt;b&gt;&amp;&quot;x&quot;")));
    // The file existed while the dialog was open, as the text read from it shows, so this proves
    // that it was removed after the dialog closed.
    EXPECT_FALSE(QFile::exists(attachments.first()));
    EXPECT_TRUE(t.window.cmdEmail->isEnabled());
    EXPECT_EQ(t.window.statusText->text(), "Trade Blotter [Quorvin Software]");
    reportcenter::ReportPrivateDir.clear();
    reportcenter::ReportProgramDir.clear();
}

TEST(TradeBlotter, QuickSearchMovesWithoutChangingTheSelection)
{
    TradeBlotterWindow t;
    t.window.gridClients->clearSelection();
    t.window.gridClients->item(0)->setSelected(true);
    // The search ignores case and matches on the beginning of a name: "zE" finds Zed Other. It
    // moves only the current item, and the single selected row stays as it was.
    t.window.txtSearchName->setText(QStringLiteral("zE"));
    EXPECT_EQ(t.window.gridClients->currentItem()->text(), "Zed Other");
    EXPECT_EQ(t.window.gridClients->selectedItems().size(), 1);
    // A search without a match leaves the current item where the last successful search put it.
    t.window.txtSearchName->setText(QStringLiteral("nobody"));
    EXPECT_EQ(t.window.gridClients->currentItem()->text(), "Zed Other");
    t.window.cmdClientSelectAll->click();
    EXPECT_EQ(t.window.gridClients->selectedItems().size(), t.window.gridClients->count());
    // Selecting all rows must not move the current item either, so the user keeps their place in
    // the list.
    EXPECT_EQ(t.window.gridClients->currentItem()->text(), "Zed Other");
}

TEST(TradeBlotter, DatesAreKeptForTheNextOpening)
{
    Book book;
    {
        auto *w = new TfrmTradeBlotter(book.ctx);
        // The default start date is padded with blanks, and the field must accept that form when
        // it is read back.
        EXPECT_EQ(w->dateStart->text(), " 1/ 1/2000");
        EXPECT_EQ(w->dateEnd->text(), "12/31/2001");
        w->dateStart->setText(QStringLiteral("2/2/2022"));
        // No event loop runs between this close and the next window, so the date must already be
        // stored when close() returns.
        w->close();
    }
    TfrmTradeBlotter again(book.ctx);
    EXPECT_EQ(again.dateStart->text(), "2/2/2022");
}

} // namespace

namespace {

TEST(ComplianceReports, EachOpensFromTheReportCenterOnceAndAgainAfterClosing)
{
    Book book;
    reportcenter::TfrmMain rc(book.ctx);
    // Captions and status texts are listed separately because one cannot be derived from the
    // other: the check report says "Disbursement" in its caption and "Disbursements" in its status
    // line.
    const struct
    {
        ReportId id;
        QAction *item;
        const char *caption;
        QString status;
    } reports[] = {
        {ReportId::TradeBlotter, rc.TradeBlotter1, "Trade Blotter", QStringLiteral("Trade Blotter [Quorvin Software]")},
        {ReportId::BrokersBook, rc.BrokersBook1, "Broker's Book", QStringLiteral("Broker's Book [Quorvin Software]")},
        {ReportId::CrosspostingReport, rc.CrosspostingReport1, "Cross Posting Report",
         QStringLiteral("Cross Posting Report [Quorvin Software]")},
        {ReportId::CheckReceipts, rc.mnuCheckReceipts, "Check Receipts and Disbursement Blotter",
         QStringLiteral("Check Receipts and Disbursements Blotter [Quorvin Software]")},
    };
    for (const auto &r : reports) {
        SCOPED_TRACE(r.caption);
        // Stops the test if the item is disabled, because triggering a disabled action does
        // nothing and the window lookup would fail for a misleading reason.
        ASSERT_TRUE(r.item->isEnabled());
        r.item->trigger();
        auto *window = qobject_cast<BlotterWindow *>(rc.reportWindow(r.id));
        ASSERT_TRUE(window);
        EXPECT_EQ(window->windowTitle(), QString::fromLatin1(r.caption));
        EXPECT_EQ(window->statusText->text(), r.status);
        // The menu item is disabled while its window is open, which is what prevents a second copy
        // of the same report.
        EXPECT_FALSE(r.item->isEnabled());
        window->close();
        // Deferred deletion normally waits for the event loop, which is not running here.
        // Delivering those events by hand destroys the closed window, so that the lookup returns
        // null and the menu item is enabled again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(rc.reportWindow(r.id));
        EXPECT_TRUE(r.item->isEnabled());
    }
    rc.BrokersBook1->trigger();
    // The list holds exactly one line although four reports were opened before, so descriptions of
    // earlier reports do not pile up.
    EXPECT_EQ(reportcenter::AboutReportLines, QStringList{TfrmBrokersBook::Description()});

    // The Broker's Book window is still open at this point, so this also shows that different
    // reports can be open side by side.
    rc.TransactionBlotter1->trigger();
    auto *tx = qobject_cast<TfrmTransBlotter *>(rc.reportWindow(ReportId::TransactionBlotter));
    ASSERT_TRUE(tx);
    EXPECT_FALSE(rc.TransactionBlotter1->isEnabled());
    tx->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(rc.TransactionBlotter1->isEnabled());
}

} // namespace
