/*
 * Tests the Broker's Book window from the outside: Book supplies the rows, the controls are set,
 * and the printed or HTML text is searched for whole formatted lines. Each expected line therefore
 * pins both the choice of a trade and its layout. Stored check boxes are tested by closing one
 * window and opening another on the same context.
 */
#include <QCheckBox>

#include <gtest/gtest.h>

#include "reportcenter/brokersbook.h"
#include "reportcenter/tests/blotterdata.h"

using namespace reportcenter;
using namespace blottertest;

namespace {

using BrokersBookWindow = BlotterWindowOn<TfrmBrokersBook>;

// The title and column headings are printed even with no client picked, so their presence proves
// that the report ran and the missing name means something.
TEST(BrokersBook, ANewWindowListsNoTradesUntilClientsArePicked)
{
    BrokersBookWindow t;
    t.chooseRep(QStringLiteral("Rep A"));
    EXPECT_TRUE(t.window.clientGrid->selectedItems().isEmpty());
    const QString none = t.printed();
    EXPECT_TRUE(none.contains(QStringLiteral("Broker's Book")));
    EXPECT_TRUE(none.contains(QStringLiteral("Variable Life")));
    EXPECT_TRUE(none.contains(QStringLiteral("Date Client/Owner SSN Account Company Product Type Buy Units Share Trade")))
        << none.toStdString();
    EXPECT_FALSE(none.contains(QStringLiteral("Lee Ann")));

    // One pick brings in both Ann and client 2, "LEE ANN", as names match without regard to case.
    t.select(t.window.clientGrid, {QStringLiteral("Lee Ann")});
    const QString text = t.printed();
    // Negative units turn into a sale in parentheses: -10 at 12.5 for -125 reads "Sell (10.0000)
    // $12.50 ($125.00)".
    for (const char *line : {"01/01/2024 Lee Ann 111-22-3333 S-1 Fundco Growth Buy 100.0000 $10.00 $1000.00",
                             "06/30/2024 Lee Ann 111-22-3333 S-1 Fundco Growth Sell (10.0000) $12.50 ($125.00)",
                             "03/01/2024 LEE ANN 777-88-9999 S-3 FUNDCO Growth Buy 3.0000 $2.00 $6.00",
                             // the contract's product type, not the sub-account's "Growth"
                             "04/01/2024 Lee Ann 111-22-3333 VA-1 Lifeco Bond Buy 2.5000 $20.00 $50.00"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << text.toStdString();
    }
}

TEST(BrokersBook, TheProductKindsComeBackAndOnlyTheirSectionsAreWritten)
{
    {
        // This Book has its own directory and registry, so the choices stored here don't reach the
        // window tested below.
        Book book;
        {
            auto *w = new TfrmBrokersBook(book.ctx);
            w->chkStocks->setChecked(false);
            w->chkVann->setChecked(false);
            w->close();
        }
        TfrmBrokersBook again(book.ctx);
        EXPECT_FALSE(again.chkStocks->isChecked());
        EXPECT_FALSE(again.chkVann->isChecked());
        EXPECT_TRUE(again.chkVLife->isChecked());
    }

    BrokersBookWindow t;
    t.window.chkStocks->setChecked(false);
    t.window.chkVann->setChecked(false);
    t.chooseRep(QStringLiteral("Rep A"));
    // Zed has no SSN, so the contract number follows the name directly in the expected line.
    t.select(t.window.clientGrid, {QStringLiteral("Zed Other")});
    const QString text = t.printed();
    EXPECT_FALSE(text.contains(QStringLiteral("Stocks / Mutual Funds")));
    EXPECT_FALSE(text.contains(QStringLiteral("Variable Annuities")));
    EXPECT_TRUE(text.contains(QStringLiteral("05/01/2024 Zed Other VL-1 Lifeco Bond Sell (1.0000) $30.00 ($30.00)")))
        << text.toStdString();

    const QString html = t.html();
    EXPECT_FALSE(html.contains(QStringLiteral("Stocks / Mutual Funds")));
    EXPECT_TRUE(html.contains(QStringLiteral("Variable Life")));
    EXPECT_TRUE(html.contains(QStringLiteral("VL-1")));
    EXPECT_EQ(t.window.statusText->text(), "Broker's Book [Quorvin Software]");
}

} // namespace
