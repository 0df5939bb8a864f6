/*
 * Checks the transaction report on two levels: first the functions that find persons and their
 * lines in the database, then the form that prints them. TxBook adds transactions to the shared
 * book, and TxWindow opens a form on it whose output stays in memory. The form tests set the
 * options, select persons by name, click the print button and read LastDocument, which holds the
 * latest print. At least one transaction type has to be selected before anything is printed.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "reportcenter/txblotter.h"
#include "reportcenter/tests/blotterdata.h"

using namespace reportcenter;
using namespace blottertest;

namespace {

// The book with transaction types: "BUY" and "SEL" are in the list, "ZZZ" is not.
struct TxBook : Book
{
    TxBook()
    {
        // The descriptions "Purchase" and "Sale" differ on purpose from the "Buy" and "Sell"
        // expected in the printed column.
        addRow(QStringLiteral("RECCODE"), {{QStringLiteral("RecordCode"), QStringLiteral("BUY")},
                                           {QStringLiteral("Description"), QStringLiteral("Purchase")}});
        addRow(QStringLiteral("RECCODE"), {{QStringLiteral("RecordCode"), QStringLiteral("SEL")},
                                           {QStringLiteral("Description"), QStringLiteral("Sale")}});
        stock(1, 0, 3, QStringLiteral("S-7"), QStringLiteral("Fundco"), QStringLiteral("Income"), QStringLiteral("Rep B"));
        // The first two deposits lie exactly on the ends of the range used below, which shows that
        // both days are included. The March one is added last, so date order has to come from the
        // lookup and not from the order of insertion.
        deposit(1, 0, 3, d("2024-01-01"), 1, 2, "2", QStringLiteral("BUY"));
        deposit(1, 0, 3, d("2024-06-30"), -10, 12.5, "-125", QStringLiteral("SEL"));
        deposit(1, 0, 3, d("2024-03-03"), 1, 1, "1", QStringLiteral("ZZZ"));
        // The annuity rows are added latest first, for the same reason.
        transaction(QStringLiteral("VANN"), QStringLiteral("VA-1"), d("2024-02-01"), 1, 5, "5", QStringLiteral("SEL"));
        transaction(QStringLiteral("VANN"), QStringLiteral("VA-1"), d("2024-01-15"), 2, 5, "10", QStringLiteral("SEL"));
        transaction(QStringLiteral("VANN"), QStringLiteral("VA-1"), d("2024-01-10"), 3, 5, "15", QStringLiteral("BUY"));
    }
};

// Shortens each line to number, ISO date and amount, so whole lists can be compared and a failure
// shows readable text. Units, price and type are not covered by it.
QStringList texts(const QList<TxLine> &lines)
{
    QStringList out;
    for (const TxLine &l : lines)
        out << QStringLiteral("%1 %2 %3").arg(l.number, l.date.toString(Qt::ISODate), txMoneyText(l.amount.toDouble()));
    return out;
}

// The order ignores case: "LEE ANN" stands between "Lee Ann" and "Lee Bob", though by character
// code it would come before both. The two equal names stay separate persons, with client 1 ahead
// of client 2, and Lee Ann comes once despite her several deposits.
TEST(TransactionBlotter, PersonsComeOnceEachInNameOrder)
{
    TxBook book;
    const QList<TxPerson> persons =
        transactionPersons(book.ctx.dbPELK, TradeKind::Stocks, d("2024-01-01"), d("2024-06-30"));
    QStringList names;
    for (const TxPerson &p : persons)
        names << QStringLiteral("%1/%2 %3").arg(p.clientId).arg(p.dependentId).arg(p.searchName);
    // Zed Other's and the unknown person's rows: Zed is there, a deposit without a person is not.
    EXPECT_EQ(names, QStringList({"4/0 <b>&\"x\"", "1/0 Lee Ann", "2/0 LEE ANN", "1/1 Lee Bob", "3/0 Zed Other"}));
}

// Lines come by date and, within a day, by number: S-1 and then S-7 on January 1, and the same
// again on June 30.
TEST(TransactionBlotter, TypesAgentsAndBothEndsOfTheRange)
{
    TxBook book;
    db::Database &db = book.ctx.dbPELK;
    const TxPerson ann{1, 0, QStringLiteral("Lee Ann")};
    const QDate from = d("2024-01-01"), to = d("2024-06-30");
    const struct
    {
        const char *name;
        TradeKind kind;
        // No value means no filter, which also lets through codes missing from the list, such as
        // "ZZZ". An empty list is a filter that nothing passes, so the two must not be confused.
        std::optional<QStringList> types;
        // No value again means every agent. The name is compared with its case, so "rep b" finds
        // nothing of "Rep B".
        std::optional<QString> agent;
        QStringList expected;
    } cases[] = {
        {"every type: also a code missing from the list", TradeKind::Stocks, std::nullopt, std::nullopt,
         {"S-1 2024-01-01 $1,000.00", "S-7 2024-01-01 $2.00", "S-7 2024-03-03 $1.00", "S-1 2024-06-30 -$125.00",
          "S-7 2024-06-30 -$125.00"}},
        {"one type", TradeKind::Stocks, QStringList{"SEL"}, std::nullopt, {"S-7 2024-06-30 -$125.00"}},
        {"a type that is markup stays a value", TradeKind::Stocks, QStringList{"') OR 1=1 --"}, std::nullopt, {}},
        {"the agent's holdings only", TradeKind::Stocks, std::nullopt, QStringLiteral("Rep B"),
         {"S-7 2024-01-01 $2.00", "S-7 2024-03-03 $1.00", "S-7 2024-06-30 -$125.00"}},
        {"the agent compared exactly", TradeKind::Stocks, std::nullopt, QStringLiteral("rep b"), {}},
        {"one annuity type in date order", TradeKind::VariableAnnuities, QStringList{"SEL"}, std::nullopt,
         {"VA-1 2024-01-15 $10.00", "VA-1 2024-02-01 $5.00"}},
        {"no types chosen", TradeKind::Stocks, QStringList{}, std::nullopt, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts(personLines(db, c.kind, ann, from, to, c.types, c.agent)), c.expected);
    }
    // Units have four decimals for both kinds, but only annuities get a thousands separator.
    EXPECT_EQ(txUnitsText(-10, TradeKind::Stocks), "-10.0000");
    EXPECT_EQ(txUnitsText(1234.5, TradeKind::VariableAnnuities), "1,234.5000");
    EXPECT_EQ(txUnitsText(1234.5, TradeKind::Stocks), "1234.5000");
}

struct TxWindow : TxBook
{
    TxWindow()
    {
        // No dialog and no status window may open, since nobody is there to close them.
        window.PrintOutput.showSetupDialog = false;
        window.PrintOutput.showStatus = false;
        window.PrintOutput.destination = report::Destination::Memory;
        window.StartDate->setText(QStringLiteral("1/1/2024"));
        window.EndDate->setText(QStringLiteral("6/30/2024"));
        // Printing is refused while no type is selected, so all of them are selected from the
        // start.
        window.gridTxTypes->selectAll();
    }
    // Replaces the earlier selection. The match is exact, case included, and a name that is not in
    // the list selects nothing without any error here.
    void select(const QStringList &names)
    {
        window.gridClients->clearSelection();
        for (const QString &n : names)
            for (QListWidgetItem *item : window.gridClients->findItems(n, Qt::MatchExactly))
                item->setSelected(true);
    }
    QStringList printed()
    {
        window.cmdPrint->click();
        return allLines(window.LastDocument);
    }

    // Members are built in this order and destroyed in reverse, so the message recorder and the
    // fixed clock exist before the form opens and outlive it. Keep the form last.
    testsupport::ScriptedMessages msgs;
    os::FixedClock clock{QDateTime(d("2024-08-15"), QTime(9, 0))};
    TfrmTransBlotter window{ctx};
};

TEST(TransactionBlotter, PrintsTheChosenPersonsBlocks)
{
    TxWindow t;
    // The types are cleared first to show that the refusal comes with its message and leaves no
    // document.
    t.window.gridTxTypes->clearSelection();
    t.window.cmdPrint->click();
    EXPECT_EQ(t.msgs.lastText(), "Please select at least one transaction type to report on");
    EXPECT_EQ(t.window.LastDocument.pageCount(), 0);

    t.window.gridTxTypes->selectAll();
    t.select({QStringLiteral("LEE ANN")});
    const QStringList lines = t.printed();
    const QString text = lines.join('\n');
    EXPECT_EQ(lines.value(0), "Detailed Transactions List");
    EXPECT_EQ(lines.value(1), "1/1/2024 - 6/30/2024");
    // Selecting one "Lee Ann" prints both persons of that name, each under its own header.
    EXPECT_EQ(lines.count(QStringLiteral("Lee Ann")), 1) << text.toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("LEE ANN")), 1);
    // One row of column titles for each of the two persons.
    EXPECT_EQ(lines.count(QStringLiteral("Number Company Product Type Buy/Sell Units Unit Price Amount Date")), 2);
    EXPECT_TRUE(lines.contains(QStringLiteral("S-7 Fundco Income Sell -10.0000 $12.50 -$125.00 6/30/2024")));
    EXPECT_TRUE(lines.contains(QStringLiteral("S-1 Fundco Growth Buy 100.0000 $10.00 $1,000.00 1/1/2024")));
    EXPECT_FALSE(text.contains(QStringLiteral("Zed Other")));
    // Each header stands above its person's rows.
    const report::Page &page = t.window.LastDocument.pages.first();
    // Baselines grow down the page, so "less than" means "above". The three comparisons together
    // fix the order: first name, her row, second name, her row.
    EXPECT_LT(page.find(QStringLiteral("Lee Ann"))->baseline(), page.find(QStringLiteral("S-1"))->baseline());
    EXPECT_LT(page.find(QStringLiteral("S-1"))->baseline(), page.find(QStringLiteral("LEE ANN"))->baseline());
    EXPECT_LT(page.find(QStringLiteral("LEE ANN"))->baseline(), page.find(QStringLiteral("S-3"))->baseline());

    // The persons selected above stay selected; only the agent filter is added.
    t.window.chkUseAgent->setChecked(true);
    t.window.cboAgentLookup->setCurrentIndex(t.window.cboAgentLookup->findText(QStringLiteral("Rep B")));
    const QStringList agentLines = t.printed();
    EXPECT_TRUE(agentLines.contains(QStringLiteral("Agent / Representative: Rep B")));
    // The lines are joined, so this searches inside them; the blank after "S-1" keeps longer
    // numbers from matching.
    EXPECT_FALSE(agentLines.join('\n').contains(QStringLiteral("S-1 ")));
    EXPECT_FALSE(agentLines.contains(QStringLiteral("LEE ANN")));   // no row of Rep B: no header
}

TEST(TransactionBlotter, TheHeaderIsPrintedAboveEachPagesPartOfABlock)
{
    TxWindow t;
    // These 70 deposits join the one that the book already holds for S-4, hence the 71 rows
    // counted at the end.
    for (int i = 0; i < 70; ++i)
        t.deposit(3, 0, 1, d("2024-04-01"), 1 + i, 1, "1");
    t.select({QStringLiteral("Zed Other")});
    // The comma prints first and then binds the reference to the form's own document. Another
    // print would change what doc refers to.
    const report::Document &doc = (t.printed(), t.window.LastDocument);
    ASSERT_GE(doc.pageCount(), 2);
    int rows = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        SCOPED_TRACE(p);
        const report::Page &page = doc.pages.at(p);
        const report::TextItem *name = page.find(QStringLiteral("Zed Other"));
        const report::TextItem *titles = page.find(QStringLiteral("Number"));
        ASSERT_TRUE(name);
        ASSERT_TRUE(titles);
        // Extreme starting values, so the first row found on the page replaces both.
        double firstRow = 1e9, lastRow = 0;
        for (const report::TextItem &item : page.texts())
            if (item.text == QLatin1String("S-4")) {
                firstRow = std::min(firstRow, item.baseline());
                lastRow = std::max(lastRow, item.baseline());
                ++rows;
            }
        EXPECT_LT(name->baseline(), titles->baseline());
        EXPECT_LT(titles->baseline(), firstRow);
        // No row may reach into the last half inch of the page.
        EXPECT_LE(lastRow, doc.paperSize.height() - 0.5 + 1e-6);
    }
    EXPECT_EQ(rows, 71);
}

// A page belongs to a person, not to a client number: Lee Bob is dependent 1 of client 1 and still
// gets a page apart from Lee Ann.
TEST(TransactionBlotter, EachClientOnAPageOfItsOwn)
{
    TxWindow t;
    t.window.chkSeperate->setChecked(true);
    t.select({QStringLiteral("Lee Ann"), QStringLiteral("Lee Bob")});
    t.printed();
    const report::Document &doc = t.window.LastDocument;
    // Lee Ann, LEE ANN (the same name) and Lee Bob; nothing after the last of them.
    ASSERT_EQ(doc.pageCount(), 3);
    for (const report::Page &p : doc.pages)
        EXPECT_EQ(p.lines().value(0), "Detailed Transactions List");
    EXPECT_TRUE(doc.pages.at(0).contains(QStringLiteral("Lee Ann")));
    EXPECT_TRUE(doc.pages.at(1).contains(QStringLiteral("LEE ANN")));
    EXPECT_TRUE(doc.pages.at(2).contains(QStringLiteral("Lee Bob")));
}

TEST(TransactionBlotter, VariableAnnuities)
{
    TxWindow t;
    // The kind is chosen before the person, because persons are looked up by kind.
    t.window.chkVann->setChecked(true);
    t.select({QStringLiteral("Lee Ann")});
    const QStringList lines = t.printed();
    EXPECT_TRUE(lines.contains(QStringLiteral("Number Company Product Type Units Unit Price Amount Date")));
    EXPECT_TRUE(lines.contains(QStringLiteral("VA-1 Lifeco Bond 3.0000 $5.00 $15.00 1/10/2024")))
        << lines.join('\n').toStdString();
    // The annuity table has no such column, neither in its titles nor in its rows.
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("Buy/Sell")));
}

TEST(TransactionBlotter, TheRangeIsKeptForTheNextOpening)
{
    TxBook book;
    {
        auto *w = new TfrmTransBlotter(book.ctx);
        w->show();
        EXPECT_FALSE(w->StartDate->text().isEmpty());   // today
        // A day long past, so the form opened next cannot show it merely by starting with today.
        w->StartDate->setText(QStringLiteral("2/3/2023"));
        w->close();
    }
    TfrmTransBlotter again(book.ctx);
    EXPECT_EQ(again.StartDate->text(), "2/3/2023");
    // The list of agents can be used only while its check box is on.
    EXPECT_FALSE(again.cboAgentLookup->isEnabled());
    again.chkUseAgent->setChecked(true);
    EXPECT_TRUE(again.cboAgentLookup->isEnabled());
}

} // namespace
