// The stock and fund editor as a user works it from the Control Center: a new fund holding picked
// from the CUSIP list, Save refusing what would break the balance history, purchases and
// distributions with the holding's value after each, a renumbered holding taking its history with
// it; and the balance history window with its refusals and its report.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "clients/fmmergefields.h"
#include "clients/fmselectdtformat.h"
#include "clients/noteseditorframe.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/report/document.h"
#include "platform/wp/mergefield.h"
#include "platform/ui/datacontrols.h"
#include "products/fmbalancehistory.h"
#include "products/fmcusipedit.h"
#include "products/fmdistributionedit.h"
#include "products/fmproducte1.h"
#include "products/fmsdepositedit.h"
#include "products/fmstock.h"
#include "products/tests/productdata.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

using schema::ProductKind;

namespace {

// Fixture for the editor tests. Each opens the Control Center window on the fixture client,
// registers a handler for the modal stock editor, then triggers the action that opens it. The
// checks on the editor run inside the handler, and those on the database after the trigger has
// returned.
class StockEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        producttest::addFixturePerson(data);
        // Two funds, so a pick from the list has to find the right one. The first has the CUSIP
        // and fund code that the duplicate and history tests also use.
        data.addRow(QStringLiteral("CUSIP"), {{"CUSIP", "922908363"}, {"FundCode", "0040"},
                                              {"MgmtName", "Vanguard Group"}, {"FundName", "500 Index Admiral"}});
        data.addRow(QStringLiteral("CUSIP"), {{"CUSIP", "315911750"}, {"FundCode", "0312"},
                                              {"MgmtName", "Fidelity Investments"}, {"FundName", "Contrafund"}});
    }
    // The window made by open is released here through the global fmProductE1. TearDown runs
    // before the fixture's members are destroyed, so the window goes while its database and clock
    // still exist. A test that opened no window would delete null, which does nothing.
    void TearDown() override { delete fmProductE1; }

    TfmProductE1 &open()
    {
        auto *w = new TfmProductE1(data.ctx());
        // The client must be set before LoadProducts, which takes no argument and so has to find
        // it in the window.
        w->ClientID = producttest::FixtureClient;
        w->LoadProducts();
        w->show();
        QApplication::processEvents();
        return *w;
    }
    QAction *newStock(TfmProductE1 &w)
    {
        // The menu entry is found by the product kind stored in its data, so its caption and
        // position can change freely. Null means that no entry carries the stock kind.
        for (QAction *a : w.NewMenu->actions())
            if (a->data().toInt() == int(ProductKind::Stock))
                return a;
        return nullptr;
    }
    QVariant value(const QString &sql) { return data.db().scalar(sql); }
    static void typeInto(QLineEdit *edit, const QString &text)
    {
        // Real key events are sent, so the edit reports typing by the user, which setText would
        // not. Selecting everything first makes the new text replace the old instead of being
        // added to it.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static QString cell(TfmStock *e, int row, const QString &title)
    {
        // Columns are looked up by heading, so reordering them does not disturb the tests. A
        // heading that is not found gives a text naming it, and the failed comparison then says
        // what was missing.
        for (int c = 0; c < e->TxModel->columnCount(); ++c)
            if (e->TxModel->headerData(c, Qt::Horizontal).toString() == title)
                return e->TxModel->data(e->TxModel->index(row, c)).toString();
        return QStringLiteral("(no column %1)").arg(title);
    }

    // Today is 03/15/2026 throughout, the date expected for new purchases and for the inserted
    // date line. Declared before data so that it is built first and destroyed last.
    os::FixedClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};
    producttest::ProductData data;
    testsupport::ScriptedMessages messages;
};

} // namespace

TEST_F(StockEditor, ANewFundPickedFromTheCusipListTakesItsCompanyAndProductType)
{
    TfmProductE1 &w = open();
    // Queued now because the question comes up while trigger below is still running.
    messages.answerNext(ui::MsgButton::Yes); // "Update Company and Product Type ...?"
    testsupport::whenModal<TfmStock>([&](TfmStock *e) {
        EXPECT_EQ(e->windowTitle(), "Stock/Fund Information - Baker Ann");
        // A holding that has not been saved yet offers neither transactions nor balance history.
        EXPECT_FALSE(e->Notebook->isTabEnabled(TfmStock::pgTransactions));
        EXPECT_FALSE(e->BalanceHistoryBtn->isEnabled());
        typeInto(e->db_number, "NEW-1");
        testsupport::whenModal<TfmCusipEdit>([](TfmCusipEdit *picker) {
            EXPECT_TRUE(picker->Cusip.isEmpty());
            // The search handler is then called directly with the same text, so the search does
            // not depend on which signal setText raises. The digits 3159 begin only the Contrafund
            // CUSIP.
            picker->SearchFor->setText("3159");
            picker->SearchForChange("3159");
            picker->SelectBtn->click();
        });
        e->CusipSearchClick();
        EXPECT_EQ(e->db_cusip->text(), "315911750");
        EXPECT_EQ(e->db_fundcode->text(), "0312");
        EXPECT_TRUE(e->keyChanged());
        e->OKBtn->click();
    });
    // Does not return until the editor closes, so the whole handler above has run by the time the
    // checks below start.
    newStock(w)->trigger();
    EXPECT_EQ(messages.texts(),
              QStringList{"Update Company and Product Type using \rFund Name and Mgmt. Name from CUSIP Table?"});
    // Company comes from the fund's MgmtName and ProductType from its FundName, because the
    // question was answered Yes. IRA is stored as 1 here, while the holding saved by symbol alone
    // in the next test gets 0.
    EXPECT_EQ(value("SELECT Company || '|' || ProductType || '|' || IRA FROM STOCK WHERE Number = 'NEW-1'").toString(),
              "Fidelity Investments|Contrafund|1");
    // The accepted names are also entered in the company and product type lists, once each.
    EXPECT_EQ(value("SELECT COUNT(*) FROM COMPANY WHERE Name = 'Fidelity Investments'").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM PTYPE WHERE Name = 'Contrafund'").toInt(), 1);
    ASSERT_NE(w.currentProduct(), nullptr);
    EXPECT_EQ(w.currentProduct()->Number, "NEW-1");
}

// The account key is number, CUSIP and fund code together, and it must be unique across clients:
// the clash here is with client 8 while the editor works for client 7.
TEST_F(StockEditor, SaveRefusesAMissingNumberAndAKeyAnotherHoldingHas)
{
    // Another person's holding under the key the new one will be given.
    data.addProduct(QStringLiteral("STOCK"), 8, 0, 2, {{"Number", "DUP"}, {"CUSIP", "922908363"}, {"FundCode", "0040"}});
    TfmProductE1 &w = open();
    testsupport::whenModal<TfmStock>([&](TfmStock *e) {
        // Saving an untouched new holding is refused, and the editor stays open so that the same
        // handler can go on to the next case.
        e->OKBtn->click();
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(messages.lastText(), "An account number must be entered");
        // Values are put straight into the editor's row instead of being typed, so these cases
        // test the checks made on saving and not the input fields.
        db::Table &row = *e->master();
        row.field("Number").setString("DUP");
        row.field("CUSIP").setString("922908363");
        row.field("FundCode").setString("0040");
        e->OKBtn->click();
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(messages.lastText(), "Duplicate Account Key(s) Entered");
        // Known by its symbol alone, it is saved as a holding no import keeps.
        row.field("CUSIP").setString("");
        // With the CUSIP emptied the key no longer equals the other holding's, though number and
        // fund code still do, so the save goes through.
        row.field("QSymbol").setString("VFIAX");
        row.field("IsVyk").setBoolean(true);
        e->OKBtn->click();
        EXPECT_FALSE(e->isVisible()) << messages.lastText().toStdString();
    });
    newStock(w)->trigger();
    // Client 8 also has a DUP, hence the ClientID filter. IsVyk was set to true before the save
    // and is stored as 0.
    EXPECT_EQ(value("SELECT IRA || '|' || IsVyk FROM STOCK WHERE Number = 'DUP' AND ClientID = 7").toString(), "0|0");
}

// The handler is one long sequence in which each step starts from the totals the last one left:
// 110 shares, then 130 after the purchase, and still 130 after both distributions.
TEST_F(StockEditor, PurchasesAndDistributionsKeepTheValueInStepAndLockCancel)
{
    TfmProductE1 &w = open();
    w.SelectProduct(1, ProductKind::Stock);
    messages.answerNext(ui::MsgButton::Yes); // "Update the Current Value, Current Price and As Of Dates?"
    testsupport::whenModal<TfmStock>([&](TfmStock *e) {
        ASSERT_TRUE(e->Notebook->isTabEnabled(TfmStock::pgTransactions));
        e->Notebook->setCurrentIndex(TfmStock::pgTransactions);
        // 100 bought, 10 reinvested, 5 paid out: 110 shares at 12.50.
        EXPECT_EQ(e->TxModel->rowCount(), 3);
        // 100 + 10 = 110, as the 5 paid-out shares do not count, and 110 x 12.50 = 1,375.00.
        EXPECT_EQ(e->TotalSharesLabel->text(), "110");
        EXPECT_EQ(e->BalanceLabel->text(), "$1,375.00");
        // Cancel is still open at this point because nothing has been stored yet. The purchase
        // below changes that.
        EXPECT_TRUE(e->CancelBtn->isEnabled());

        // A purchase of $260 at $13.00: 20 shares, dated today (after the price date).
        testsupport::whenModal<TfmSdepositEdit>([](TfmSdepositEdit *dlg) {
            EXPECT_EQ(dlg->windowTitle(), "Add Deposit");
            EXPECT_EQ(dlg->db_price->text(), "12.5") << "starts at the holding's price";
            typeInto(dlg->db_amount, "260");
            typeInto(dlg->db_price, "13");
            // Works out the shares from the other two entries: 260 / 13 = 20.
            dlg->SharesBtnClick();
            EXPECT_EQ(dlg->db_shares->text(), "20");
            dlg->SaveBtn->click();
        });
        e->AddDeposit->trigger();
        EXPECT_FALSE(e->CancelBtn->isEnabled()) << "a stored transaction locks Cancel";
        // This is the editor's own row, so it shows the new price, date and value before the
        // holding is saved. The database is checked only after the editor has closed.
        db::Table &row = *e->master();
        EXPECT_DOUBLE_EQ(row.field("CurrentPrice").asFloat(), 13);
        EXPECT_EQ(row.field("CPAsOf").asDate(), QDate(2026, 3, 15));
        EXPECT_EQ(row.field("CurrentValue").asCurrency(), db::Currency::fromWhole(1690)); // 130 x 13

        // A dividend of $1.30 a share paid out: 110 shares held on its eve (today's purchase is
        // not), 11 shares worked out at $13.00, none of them in the holding.
        testsupport::whenModal<TfmDistributionEdit>([](TfmDistributionEdit *dlg) {
            EXPECT_EQ(dlg->windowTitle(), "Add Dividend");
            EXPECT_DOUBLE_EQ(dlg->shareBalance(), 110);
            // 110 x 1.30 = 143.00, and 143.00 / 13.00 = 11 shares. Had today's 20 shares counted,
            // the result would have been 13.
            dlg->AmountPerShare->setText("1.30");
            dlg->Reinvest->setChecked(false);
            EXPECT_EQ(dlg->Shares->text(), "11.0000");
            dlg->OKBtn->click();
        });
        e->AddDividend->trigger();
        // Still 110 + 20. The 11 shares were paid out, so they are recorded on the transaction but
        // not added to the holding.
        EXPECT_EQ(e->TotalSharesLabel->text(), "130");
        EXPECT_EQ(row.field("CurrentValue").asCurrency(), db::Currency::fromWhole(1690));
        // The new distribution is expected at the bottom of the grid, after today's purchase.
        const int last = e->TxModel->rowCount() - 1;
        EXPECT_EQ(cell(e, last, "RID"), "No");
        EXPECT_EQ(cell(e, last, "Dist. Amount"), "1.30");
        EXPECT_EQ(cell(e, last, "Trade Amount"), "$0.00");

        // A capital gain of $0.65 reinvested at a price of 0 buys nothing.
        testsupport::whenModal<TfmDistributionEdit>([](TfmDistributionEdit *dlg) {
            EXPECT_EQ(dlg->windowTitle(), "Add Capital Gain");
            dlg->AmountPerShare->setText("0.65");
            // A price of 0 cannot be divided by, so the dialog must show zero shares and still let
            // the entry be saved.
            dlg->PricePerShare->setText("0");
            dlg->Reinvest->setChecked(true);
            EXPECT_EQ(dlg->Shares->text(), "0.0000");
            dlg->OKBtn->click();
        });
        e->AddCapitalGain->trigger();
        EXPECT_EQ(cell(e, e->TxModel->rowCount() - 1, "RID"), "Yes");
        // Zero reinvested shares leave 130 x 13 = 1,690, and the price of 0 must not replace the
        // holding's 13.
        EXPECT_EQ(row.field("CurrentValue").asCurrency(), db::Currency::fromWhole(1690));

        // Closing any other way than Save is refused while Cancel is locked.
        e->close();
        // Lets events queued by close run first, so the check sees the final state of the window.
        QApplication::processEvents();
        EXPECT_TRUE(e->isVisible());
        e->OKBtn->click();
    });
    w.OpenBtn->click();
    EXPECT_EQ(value("SELECT CurrentValue FROM STOCK WHERE ClientID = 7 AND SequenceNo = 1").toDouble(), 1690);
    // Three transactions from the fixture, one purchase and two distributions.
    EXPECT_EQ(value("SELECT COUNT(*) FROM SDEPOSIT WHERE ClientID = 7 AND SequenceNo = 1").toInt(), 6);
    // The amount 1.3 singles out the dividend. It keeps its 11 shares with no contribution, and
    // the last three digits read RID 0, RICG 0, Declared 1, as it was not reinvested.
    EXPECT_EQ(value("SELECT Shares || '|' || (InitialContribution = 0) || '|' || RID || RICG || Declared FROM SDEPOSIT "
                    "WHERE ClientID = 7 AND DividendAmt = 1.3")
                  .toString(),
              "11.0|1|001");
}

// Both rows are edited only in their description, so a change in either code would come from the
// dialog's own saving.
TEST_F(StockEditor, AnImportedRowKeepsItsDistributionTypeAndOptionThroughAnEdit)
{
    data.db().execute(QStringLiteral("UPDATE SDEPOSIT SET DTypeCode = '2', DCode = '7' "
                                     "WHERE ClientID = 7 AND SequenceNo = 1 AND Shares = 100"));
    // A code the lists do not know is kept as well.
    data.db().execute(QStringLiteral("UPDATE SDEPOSIT SET DTypeCode = '9', DCode = 'X' "
                                     "WHERE ClientID = 7 AND SequenceNo = 1 AND Shares = 10"));
    TfmProductE1 &w = open();
    w.SelectProduct(1, ProductKind::Stock);
    testsupport::whenModal<TfmStock>([&](TfmStock *e) {
        e->Notebook->setCurrentIndex(TfmStock::pgTransactions);
        // Row 0 is the purchase of 100 shares and row 1 the 10 reinvested, the two rows given
        // codes above.
        for (int row : {0, 1}) {
            e->TxGrid->setCurrentIndex(e->TxModel->index(row, 0));
            testsupport::whenModal<TfmSdepositEdit>([&](TfmSdepositEdit *dlg) {
                EXPECT_EQ(dlg->windowTitle(), "Edit Deposit");
                // The two code lists are filled but hidden, so the user cannot see or correct
                // them. Saving must therefore not write a list's default over the stored code, nor
                // blank one such as X that has no entry.
                EXPECT_FALSE(dlg->DTypeCode->isVisible());
                EXPECT_FALSE(dlg->DCode->isVisible());
                EXPECT_EQ(dlg->DTypeCode->itemValues(), QStringList({"0", "1", "2", "3", "4"}));
                EXPECT_EQ(dlg->DTypeCode->itemText(2), "Long-Term Capital Gain");
                EXPECT_EQ(dlg->DCode->itemValues().size(), 10);
                EXPECT_EQ(dlg->DCode->itemText(9), "Aggregated Wire");
                typeInto(dlg->db_description, QStringLiteral("Edited %1").arg(row));
                dlg->SaveBtn->click();
            });
            e->EditBtn->click();
        }
        e->OKBtn->click();
    });
    w.OpenBtn->click();
    // The inner query sorts by shares so that the 100-share row is joined first. The filter on
    // DTypeCode leaves out the fixture's third row, which was given no code. The expected 27 is
    // type 2 with option 7, and 9X the unknown pair.
    EXPECT_EQ(value("SELECT GROUP_CONCAT(Description || '|' || DTypeCode || DCode, ';') FROM "
                    "(SELECT * FROM SDEPOSIT WHERE ClientID = 7 AND SequenceNo = 1 AND DTypeCode <> '' "
                    "ORDER BY Shares DESC)")
                  .toString(),
              "Edited 0|27;Edited 1|9X");
}

TEST_F(StockEditor, TheNotesPageWritesMergeFieldsAsTextAndLeavesSavingToTheEditor)
{
    TfmProductE1 &w = open();
    w.SelectProduct(1, ProductKind::Stock);
    testsupport::whenModal<TfmStock>([&](TfmStock *e) {
        e->Notebook->setCurrentIndex(TfmStock::pgNotes);
        NotesEditorFrame &notes = *e->Notes;
        // The notes frame's own save, cancel, clear and close actions are hidden here, because the
        // text is stored with the holding by the editor's OK button.
        for (QAction *gone : {notes.SaveWPToolButton, notes.CancelWPToolButton, notes.ClearWPToolButton, notes.CloseButton})
            EXPECT_FALSE(gone->isVisible()) << gone->toolTip().toStdString();
        EXPECT_EQ(notes.DateAndTimeItem->text(), "&Date And Time...");
        for (QAction *gone : {notes.SelectDateAndTimeItem, notes.TabsItem, notes.BulletsItem})
            EXPECT_FALSE(gone->isVisible()) << gone->text().toStdString();
        ASSERT_NE(notes.BookmarkMenu, nullptr);
        EXPECT_FALSE(notes.BookmarkMenu->menuAction()->isEnabled());
        EXPECT_TRUE(notes.BookmarkMenu->menuAction()->isVisible());
        QStringList marks;
        // Disabled entries are marked in the text, so one comparison covers captions, order and
        // state.
        for (QAction *a : notes.BookmarkMenu->actions())
            marks << a->text() + (a->isEnabled() ? "" : " (off)");
        EXPECT_EQ(marks, QStringList({"&At Current Position (off)", "&Set Selected Text As Bookmark (off)"}));
        EXPECT_FALSE(notes.isReadOnly());

        // The picked date line, then a field name in bold at the caret, as plain text.
        wp::Editor *editor = notes.WPRichText;
        // Insertion happens at the caret, so it is moved to the end, where the check on the final
        // text looks.
        editor->moveCursor(QTextCursor::End);
        testsupport::whenModal<TfmSelectDTFormat>([](TfmSelectDTFormat *picker) {
            // The first format gives 03/15/2026 under the fixed clock.
            picker->TextListBox1->setCurrentRow(0);
            picker->OKBtn->click();
        });
        notes.DateAndTimeItem->trigger();
        QTest::keyClicks(editor, " ");
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        // With nothing selected this sets the format for text inserted next, so the field name
        // should come out bold.
        editor->mergeCurrentCharFormat(bold);
        testsupport::whenModal<TfmMergeFields>([](TfmMergeFields *picker) {
            picker->ListBox1->setCurrentRow(2);
            picker->OKBtn->click();
        });
        notes.MailMergeFieldItem->trigger();
        EXPECT_TRUE(editor->toPlainText().endsWith("03/15/2026 [[LastName]]")) << editor->toPlainText().toStdString();
        // The name in double brackets must be ordinary characters. A real merge field in the
        // document would be found here.
        EXPECT_TRUE(wp::mergeFields(*editor->document()).isEmpty());
        // A cursor reports the format of the character before it. One step back from the end puts
        // it between the two closing brackets, so the format read is that of the inserted name.
        QTextCursor inField(editor->document());
        inField.movePosition(QTextCursor::End);
        inField.movePosition(QTextCursor::Left);
        EXPECT_EQ(inField.charFormat().fontWeight(), QFont::Bold);

        notes.MergePrintItem->trigger();
        EXPECT_EQ(messages.lastText(), "Feature Not Available Yet");
        e->OKBtn->click();
    });
    w.OpenBtn->click();
    // The notes reach the Comments column only through the OK click that closed the editor.
    EXPECT_TRUE(value("SELECT Comments FROM STOCK WHERE ClientID = 7 AND SequenceNo = 1").toString().contains("[[LastName]]"));
}

// Balance history is tied to the holding by its key, so a new number has to be written to the
// history rows too. Until the save has done that, the history button is off, since the edited key
// and the stored rows disagree.
TEST_F(StockEditor, ARenumberedHoldingTakesItsHistoryAndHistoryWaitsForTheSave)
{
    data.addRow(QStringLiteral("PRBALHST"), {{"FileType", 3}, {"Number", "S-100"}, {"CUSIP", "922908363"},
                                             {"FundCode", "0040"}, {"YearNo", 2024}, {"MonthNo", 6}, {"DayNo", 30},
                                             {"ClientID", 7}, {"DependentID", 0}, {"SequenceNo", 1}});
    TfmProductE1 &w = open();
    w.SelectProduct(1, ProductKind::Stock);
    testsupport::whenModal<TfmStock>([&](TfmStock *e) {
        EXPECT_TRUE(e->BalanceHistoryBtn->isEnabled());
        EXPECT_FALSE(e->keyChanged());
        typeInto(e->db_number, "S-200");
        EXPECT_TRUE(e->keyChanged());
        EXPECT_FALSE(e->BalanceHistoryBtn->isEnabled());
        e->OKBtn->click();
    });
    w.OpenBtn->click();
    // No filter is needed, as the row added above is the only one the test puts in the table. It
    // now has the new number.
    EXPECT_EQ(value("SELECT Number FROM PRBALHST").toString(), "S-200");
}

TEST_F(StockEditor, TheTransactionGridKeepsItsColumnLayout)
{
    TfmProductE1 &w = open();
    w.SelectProduct(1, ProductKind::Stock);
    testsupport::whenModal<TfmStock>([&](TfmStock *e) {
        e->TxGrid->setColumnWidth(1, 137);
        // The editor is left by Cancel on purpose: the column layout must be kept even when the
        // holding's changes are discarded.
        e->CancelBtn->click();
    });
    // Both the answer and the handler above are in place before the click that opens the editor.
    messages.answerNext(ui::MsgButton::Yes); // "Discard Changes?"
    w.OpenBtn->click();
    int width = 0;
    testsupport::whenModal<TfmStock>([&](TfmStock *e) {
        // A second editor is opened, so the width read here must have been stored and restored,
        // not left over in the same grid.
        width = e->TxGrid->columnWidth(1);
        EXPECT_EQ(e->TxGrid->horizontalHeader()->hiddenSectionCount(), 4) << "only the helper columns are hidden";
        e->OKBtn->click();
    });
    w.OpenBtn->click();
    EXPECT_EQ(width, 137);
}

// ---- balance history --------------------------------------------------------------------------

namespace {

// The same helper as the one in StockEditor, which is a protected member there and cannot be
// reached from this fixture.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Fixture for the balance history window opened directly, without the Control Center or a stored
// person and holding. The tests add the history rows they need, and the key set on the window
// decides which of them it shows.
class BalanceHistory : public ::testing::Test
{
protected:
    // The caller owns the window. As a local of the test it is destroyed before the fixture's data
    // and clock. CUSIP and fund code may be left empty, as the sub-account test does.
    std::unique_ptr<TfmBalanceHistoryList> open(int fileType, const QString &number, const QString &cusip = {},
                                                const QString &fund = {})
    {
        auto w = std::make_unique<TfmBalanceHistoryList>(data.ctx());
        w->FileType = fileType;
        w->Number = number;
        w->Cusip = cusip;
        w->FundCode = fund;
        w->ClientID = 7;
        w->SequenceNo = 1;
        // The report is kept in memory and no print dialog or status window appears, so a click on
        // PrintBtn finishes unattended and lastReport can be read straight after it.
        w->PrintSettings.destination = report::Destination::Memory;
        w->PrintSettings.showSetupDialog = false;
        w->PrintSettings.showStatus = false;
        w->show();
        QApplication::processEvents();
        return w;
    }
    // The date is stored as three separate numbers, so a day that does not exist can be entered
    // too. The unit value is fixed at 10 and the balance follows from it: 5 units give 50.
    void add(int fileType, const char *number, const char *cusip, const char *fund, int y, int m, int d, double units)
    {
        data.addRow(QStringLiteral("PRBALHST"), {{"FileType", fileType}, {"Number", number}, {"CUSIP", cusip},
                                                 {"FundCode", fund}, {"YearNo", y}, {"MonthNo", m}, {"DayNo", d},
                                                 {"Units", units}, {"UnitValue", 10.0}, {"Balance", units * 10}});
    }
    // Reads the first column as displayed, in grid order. A row whose date cannot be shown yields
    // an empty string, which is different from an empty list.
    static QStringList dates(TfmBalanceHistoryList &w)
    {
        QStringList out;
        for (int r = 0; r < w.HistoryModel->rowCount(); ++r)
            out << w.HistoryModel->data(w.HistoryModel->index(r, 0)).toString();
        return out;
    }

    os::FixedClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};
    producttest::ProductData data;
    testsupport::ScriptedMessages messages;
};

} // namespace

TEST_F(BalanceHistory, ADuplicateDateIsRefusedAndTheDialogKeepsWhatWasTyped)
{
    add(3, "N-1", "922908363", "0040", 2026, 3, 1, 5);
    auto w = open(3, "N-1", "922908363", "0040");
    EXPECT_EQ(w->windowTitle(), "Balance History - N-1/922908363/0040");
    // The left panel is for sub-accounts, and a holding opened with its full key has none to
    // choose from.
    EXPECT_FALSE(w->PanelLeft->isVisible());
    testsupport::whenModal<TfmBalanceHistoryEdit>([&](TfmBalanceHistoryEdit *dlg) {
        EXPECT_EQ(dlg->windowTitle(), "Balance History - Add");
        // A new entry starts at the clock's date, not at the date of the last row.
        EXPECT_EQ(dlg->BalanceDateEdit->date(), QDate(2026, 3, 15));
        dlg->BalanceDateEdit->setDate(QDate(2026, 3, 1));
        typeInto(dlg->db_units, "100");
        typeInto(dlg->db_unitvalue, "12.5");
        // 100 x 12.5 = 1250.
        dlg->CalcBtnClick();
        EXPECT_EQ(dlg->db_balance->text(), "1250");
        dlg->SaveBtn->click();
        EXPECT_TRUE(dlg->isVisible()) << "the clash is shown and the entry kept";
        EXPECT_EQ(messages.lastText(), "This holding already has a balance history entry dated 03/01/2026.");
        EXPECT_EQ(dlg->db_units->text(), "100");
        // Only the date is changed. The second save must then store the units and balance entered
        // before the refusal.
        dlg->BalanceDateEdit->setDate(QDate(2026, 3, 2));
        dlg->SaveBtn->click();
    });
    w->AddBtn->click();
    EXPECT_EQ(dates(*w), (QStringList{"03/01/2026", "03/02/2026"}));
    EXPECT_EQ(data.db().scalar("SELECT Balance FROM PRBALHST WHERE DayNo = 2").toDouble(), 1250);
    // The new row takes its client from the window. Rows made by add have none set, so this value
    // can only come from the dialog's save.
    EXPECT_EQ(data.db().scalar("SELECT ClientID FROM PRBALHST WHERE DayNo = 2").toInt(), 7);

    // Cancelled after a clash: nothing changes.
    testsupport::whenModal<TfmBalanceHistoryEdit>([&](TfmBalanceHistoryEdit *dlg) {
        // This date was free in the first round and is now taken by the entry just added, so the
        // save is refused and the dialog stays open for Cancel.
        dlg->BalanceDateEdit->setDate(QDate(2026, 3, 2));
        dlg->SaveBtn->click();
        dlg->CancelBtn->click();
    });
    w->AddBtn->click();
    EXPECT_EQ(dates(*w), (QStringList{"03/01/2026", "03/02/2026"}));
}

TEST_F(BalanceHistory, AnInvalidDateShowsEmptyAndEditOnAnEmptyListAdds)
{
    // 30 February can be stored because the table holds plain numbers.
    add(3, "N-1", "922908363", "0040", 2026, 2, 30, 5);
    {
        auto w = open(3, "N-1", "922908363", "0040");
        // One row with an empty date: the entry stays in the list and can still be edited.
        EXPECT_EQ(dates(*w), QStringList{""});
        // Its edit starts from today, the stored numbers being no date.
        testsupport::whenModal<TfmBalanceHistoryEdit>([&](TfmBalanceHistoryEdit *dlg) {
            EXPECT_EQ(dlg->BalanceDateEdit->date(), QDate(2026, 3, 15));
            dlg->CancelBtn->click();
        });
        w->EditBtn->click();
    }
    // The first window is gone with its block, so this one starts afresh on a key that has no
    // rows.
    auto w = open(3, "EMPTY", "1", "1");
    testsupport::whenModal<TfmBalanceHistoryEdit>([&](TfmBalanceHistoryEdit *dlg) {
        // The title says Edit although there is nothing to edit. Saving then adds a row dated
        // today instead of failing.
        EXPECT_EQ(dlg->windowTitle(), "Balance History - Edit");
        EXPECT_EQ(dlg->BalanceDateEdit->date(), QDate(2026, 3, 15));
        dlg->SaveBtn->click();
    });
    w->EditBtn->click();
    EXPECT_EQ(dates(*w), QStringList{"03/15/2026"});
    // The confirmation must be answered in advance, as the delete button asks before it returns.
    messages.answerNext(ui::MsgButton::Yes);
    w->DeleteBtn->click();
    EXPECT_EQ(messages.lastText(), "Delete Selected!\r\rAre You Sure?");
    EXPECT_TRUE(dates(*w).isEmpty());
}

// For this file type the window is opened by number alone, and the sub-account current in
// QSubaccounts decides which history rows are shown and printed.
TEST_F(BalanceHistory, SubAccountsShowTheirOwnRowsAndHeadTheReport)
{
    data.addRow(QStringLiteral("VANNSA"), {{"Number", "VA-1"}, {"CUSIP", "AAA"}, {"FundCode", "1"}, {"ProductType", "Growth"}});
    data.addRow(QStringLiteral("VANNSA"), {{"Number", "VA-1"}, {"CUSIP", "BBB"}, {"FundCode", "2"}, {"ProductType", "Bond"}});
    add(4, "VA-1", "AAA", "1", 2025, 1, 31, 1);
    add(4, "VA-1", "BBB", "2", 2025, 2, 28, 2);
    // Added directly because add would set the balance to ten times the units. The 18-digit count
    // is there to overfill its report column.
    data.addRow(QStringLiteral("PRBALHST"), {{"FileType", 4}, {"Number", "VA-1"}, {"CUSIP", "BBB"}, {"FundCode", "2"},
                                             {"YearNo", 2025}, {"MonthNo", 3}, {"DayNo", 31},
                                             {"Units", 123456789012345678.0}, {"UnitValue", 1.0}, {"Balance", 5}});
    auto w = open(4, "VA-1");
    EXPECT_EQ(w->windowTitle(), "Balance History - VA-1");
    EXPECT_TRUE(w->PanelLeft->isVisible());
    EXPECT_EQ(dates(*w), QStringList{"01/31/2025"});
    // Moving to the next sub-account must refill the history list without further calls.
    w->QSubaccounts->next();
    EXPECT_EQ(dates(*w), (QStringList{"02/28/2025", "03/31/2025"}));
    w->PrintBtn->click();
    const report::Document *doc = w->lastReport();
    // ASSERT stops the test here, since the lines below follow the pointer and read the first
    // page.
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->pageCount(), 1);
    const QStringList lines = doc->pages.front().lines();
    const QString all = lines.join('\n');
    EXPECT_TRUE(all.contains("Balance History Report")) << all.toStdString();
    EXPECT_TRUE(all.contains("March 15, 2026"));
    EXPECT_TRUE(all.contains("Page 1"));
    EXPECT_TRUE(all.contains("CUSIP - Fund Code"));
    EXPECT_TRUE(all.contains("BBB - 2"));
    // This is the unit value from add. The same row's balance is 2 x 10, or $20.00.
    EXPECT_TRUE(all.contains("$10.00"));
    EXPECT_TRUE(all.contains("02/28/2025"));
    EXPECT_FALSE(all.contains("01/31/2025")) << "the other sub-account's row";
    // Too wide for its column: a star, never a cut number.
    EXPECT_TRUE(all.contains("*")) << all.toStdString();
}

// Printing with no rows must still give a page. The window's own Number is N-1, yet the account
// line stays blank because the report does not fall back on it.
TEST_F(BalanceHistory, AnEmptyStockRangePrintsTheHeaderWithEmptyValues)
{
    auto w = open(3, "N-1", "922908363", "0040");
    w->PrintBtn->click();
    const QString all = w->lastReport()->pages.front().lines().join('\n');
    EXPECT_TRUE(all.contains("Account #"));
    EXPECT_FALSE(all.contains("N-1")) << "the values come from the rows, and there are none";
    EXPECT_TRUE(all.contains("BalanceDate"));
}
