// The CUSIP list as its users meet it: the picker of the stock editor (start row, nearest search
// in three orders whatever the letter case, Select, Close, double-click), rows changed in place,
// and the look-ups the product screens and the imports share.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include "platform/db/table.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/tableeditor.h"
#include "products/core/cusiplist.h"
#include "products/fmcusipedit.h"
#include "products/tests/productdata.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// Six rows, stored out of order, stand behind the picker tests. A test opens the window with
// picker(), moves it with type() or the window's own buttons, and reads the result from the
// current row of DBcusip or from the columns of Model. The list is built anew for each test, so a
// test may delete or change rows without touching the others.
class CusipList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        add("922908363", "1234", "Vanguard Group", "500 Index Admiral");
        add("315911750", "0312", "Fidelity Investments", "Contrafund");
        add("ab1234567", "77", "american funds", "Growth Fund of America");
        add("315911750", "0313", "Fidelity Investments", "Blue Chip Growth");
        add("00000A100", "5", "Zenith Capital", "Alpha Fund");
        // In the order of the characters' codes this would stand before every small letter.
        add("AZ0000001", "1", "Zenith Capital", "Zeta Fund");
    }
    // Two of the stored rows share the CUSIP 315911750 and differ in the fund, 0312 and 0313, so a
    // row is known only by the pair of both fields.
    void add(const char *cusip, const char *fund, const char *mgmt, const char *name)
    {
        data.addRow(QStringLiteral("CUSIP"), {{"CUSIP", cusip}, {"FundCode", fund}, {"MgmtName", mgmt},
                                              {"FundName", name}, {"Type", "MF"}});
    }
    // The window as a picker, shown.
    std::unique_ptr<TfmCusipEdit> picker(const QString &cusip = {}, const QString &fund = {})
    {
        // The caller's pair is set before show(), so it is in place when the window comes up.
        // processEvents() then lets the pending show events run before a test reads the current
        // row.
        auto w = std::make_unique<TfmCusipEdit>(data.ctx());
        w->Cusip = cusip;
        w->FundCode = fund;
        w->show();
        QApplication::processEvents();
        return w;
    }
    static QString current(TfmCusipEdit &w, const QString &field) { return w.DBcusip->field(field).asString(); }
    static QStringList headers(TfmCusipEdit &w)
    {
        QStringList out;
        for (int c = 0; c < w.Model->columnCount(); ++c)
            out << w.Model->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // Sends the text as a user would, one character at a time, with textEdited carrying all that
    // stands in the box so far. For "3159" the search sees 3, 31, 315 and 3159, and the row
    // checked by the tests is the one left after the last step.
    static void type(TfmCusipEdit &w, const QString &text)
    {
        w.SearchFor->setFocus();
        w.SearchFor->clear();
        for (QChar ch : text) {
            w.SearchFor->insert(QString(ch));
            emit w.SearchFor->textEdited(w.SearchFor->text());
        }
    }

    // The windows made by picker() work on this data. The tests hold them in local pointers, so
    // they are gone before the fixture and its database are destroyed.
    producttest::ProductData data;
    testsupport::ScriptedMessages messages;
};

} // namespace

TEST_F(CusipList, APickerWithoutACusipStartsOnTheFirstRowInCusipOrderWhateverTheCase)
{
    auto w = picker();
    EXPECT_EQ(w->windowTitle(), "CUSIP Editor");
    EXPECT_EQ(w->SearchBy->currentText(), "CUSIP;FundCode");
    EXPECT_EQ(headers(*w), (QStringList{"CUSIP", "Fund #", "Management Name", "Fund Name", "Type", "Product Code",
                                        "System ID", "Mgmt. Code"}));
    // With no pair given, the cursor must be on the first row of the sorted list; the first row
    // stored was 922908363.
    EXPECT_EQ(current(*w, "CUSIP"), "00000A100");
    QStringList order;
    for (int r = 0; r < w->Model->rowCount(); ++r)
        order << w->Model->data(w->Model->index(r, 0)).toString();
    // A CUSIP written in small letters sits where its capitals would.
    EXPECT_EQ(order, (QStringList{"00000A100", "315911750", "315911750", "922908363", "ab1234567", "AZ0000001"}));
}

// Both parts must match, apart from letter case. A pair that fails in either part does not lead to
// a near row: 922908363 with fund 9 opens on 00000A100, not on the stored 922908363 with fund
// 1234.
TEST_F(CusipList, APickerStartsOnTheCallersPairAndStaysOnTheFirstRowWithoutIt)
{
    struct Case
    {
        const char *name, *cusip, *fund, *expectCusip, *expectFund;
    } cases[] = {
        {"the pair", "315911750", "0313", "315911750", "0313"},
        {"the pair in other letters", "AB1234567", "77", "ab1234567", "77"},
        {"an unknown pair", "999999999", "1", "00000A100", "5"},
        {"a known CUSIP with another fund", "922908363", "9", "00000A100", "5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = picker(QString::fromLatin1(c.cusip), QString::fromLatin1(c.fund));
        EXPECT_EQ(current(*w, "CUSIP"), c.expectCusip);
        EXPECT_EQ(current(*w, "FundCode"), c.expectFund);
    }
}

// The nearest row is the first one that does not sort before the typed text. In CUSIP order "4"
// lies after both 315911750 rows, so the cursor lands on 922908363. When the text sorts after
// every row, as "zz" does, the last row is taken.
TEST_F(CusipList, TypingFindsTheNearestRowOfTheChosenOrderIgnoringLetterCase)
{
    // One window serves all the cases, so each search begins where the case before left the
    // cursor, and its result must not depend on that.
    auto w = picker();
    struct Case
    {
        const char *name;
        int order;
        const char *typed;
        const char *field, *expect;
    } cases[] = {
        {"CUSIP in capitals finds small letters", 0, "AB", "CUSIP", "ab1234567"},
        {"CUSIP prefix", 0, "3159", "CUSIP", "315911750"},
        {"CUSIP between rows", 0, "4", "CUSIP", "922908363"},
        {"management name in small letters", 1, "fid", "MgmtName", "Fidelity Investments"},
        {"management name stored in small letters", 1, "AMER", "MgmtName", "american funds"},
        {"management name past every row: the last", 1, "zz", "MgmtName", "Zenith Capital"},
        {"fund name", 2, "g", "FundName", "Growth Fund of America"},
        {"fund name past every row: the last", 2, "zz", "FundName", "Zeta Fund"},
        {"fund name at the start", 2, "Bl", "FundName", "Blue Chip Growth"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        w->SearchBy->setCurrentIndex(c.order);
        // setCurrentIndex() does not emit activated, the signal of a user's choice, so the change
        // of order is called directly. It has to come before the typing, because a change of order
        // empties the search box.
        w->SearchByChange(c.order);
        type(*w, QString::fromLatin1(c.typed));
        EXPECT_EQ(current(*w, QString::fromLatin1(c.field)), c.expect);
    }
    // The first management name of Fidelity in the order of its index: its funds by name.
    w->SearchByChange(1);
    // Contrafund was stored before Blue Chip Growth, so a search that fell back on the order of
    // storing would stop at the wrong fund.
    type(*w, "Fidelity");
    EXPECT_EQ(current(*w, "FundName"), "Blue Chip Growth");
}

TEST_F(CusipList, ChoosingAnOrderEmptiesTheSearchAndPutsItsFieldsFirst)
{
    auto w = picker();
    type(*w, "9");
    w->SearchBy->setCurrentIndex(2);
    // Emitting activated runs the same path as a choice made in the box, so the connection to the
    // change of order is tested along with its effect.
    emit w->SearchBy->activated(2);
    EXPECT_TRUE(w->SearchFor->text().isEmpty());
    EXPECT_EQ(headers(*w).mid(0, 4), (QStringList{"Fund Name", "Management Name", "CUSIP", "Fund #"}));
    EXPECT_EQ(current(*w, "CUSIP"), "922908363") << "the cursor stays on its row";
    w->SearchByChange(1);
    EXPECT_EQ(headers(*w).mid(0, 4), (QStringList{"Management Name", "Fund Name", "CUSIP", "Fund #"}));
    // The cursor keeps its row through a change of order, so it is sent to the top to see the new
    // order itself. "american funds" comes first only when case is ignored; by character codes
    // every capital would precede it.
    w->DBcusip->first();
    EXPECT_EQ(current(*w, "MgmtName"), "american funds");
    w->SearchByChange(0);
    EXPECT_EQ(headers(*w).mid(0, 4), (QStringList{"CUSIP", "Fund #", "Management Name", "Fund Name"}));
}

TEST_F(CusipList, SelectAndDoubleClickReturnThePairCloseReturnsNothing)
{
    {
        auto w = picker(QStringLiteral("922908363"), QStringLiteral("1234"));
        type(*w, "3159");
        // Typing 3159 stops at the first of the two equal CUSIPs, fund 0312. One step on reaches
        // 0313, so the returned fund shows that Select takes the current row and not the search
        // result.
        w->DBcusip->next();
        w->SelectBtn->click();
        EXPECT_EQ(w->result(), QDialog::Accepted);
        EXPECT_EQ(w->Cusip, "315911750");
        EXPECT_EQ(w->FundCode, "0313");
    }
    {
        auto w = picker(QStringLiteral("922908363"), QStringLiteral("1234"));
        // The cursor is moved to ab1234567 first, so that Close has another row it could wrongly
        // hand back.
        type(*w, "AB");
        w->CloseBtn->click();
        EXPECT_EQ(w->result(), QDialog::Rejected);
        EXPECT_EQ(w->Cusip, "922908363") << "the caller's CUSIP stays";
        EXPECT_EQ(w->FundCode, "1234");
    }
    {
        auto w = picker();
        type(*w, "AB");
        // The double-click falls on the second column of the current row, which shows that it need
        // not hit the CUSIP itself.
        emit w->Grid->doubleClicked(w->Model->index(w->Model->currentRow(), 1));
        EXPECT_EQ(w->result(), QDialog::Accepted);
        EXPECT_EQ(w->Cusip, "ab1234567");
    }
}

TEST_F(CusipList, AnEmptyListPicksNothing)
{
    data.db().execute(QStringLiteral("DELETE FROM CUSIP"));
    auto w = picker(QStringLiteral("922908363"), QStringLiteral("1234"));
    // Without a current row Select has nothing to return: the window stays open and the caller's
    // pair is left as it was. Close is then the way out.
    w->SelectBtn->click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Cusip, "922908363");
    w->CloseBtn->click();
}

TEST_F(CusipList, ARowAddedOrChangedInTheGridIsStoredForEveryCaller)
{
    {
        auto w = picker();
        w->Navigator->click(ui::DBNavigator::Insert);
        w->DBcusip->field("CUSIP").setString("12345678X");
        w->DBcusip->field("FundCode").setString("42");
        w->DBcusip->field("FundName").setString("New Fund");
        w->Navigator->click(ui::DBNavigator::Post);
        // The search moves the cursor from the posted row to 922908363, whose name is changed
        // next. Column 3 is the fund name as long as the list is in CUSIP order; another order
        // would put a different field there.
        type(*w, "922");
        // Typed into a cell: the row is stored when the window closes.
        const QModelIndex name = w->Model->index(w->Model->currentRow(), 3);
        ASSERT_TRUE(w->Model->setData(name, QStringLiteral("500 Index")));
        w->CloseBtn->click();
    }
    // The look-up goes to the database after the window is gone, so it finds only what was really
    // stored. The small x also has to match the X that was entered.
    const auto added = products::FindCusip(data.db(), "12345678x", "42");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->FundName, "New Fund");
    EXPECT_EQ(products::FindCusip(data.db(), "922908363", "1234")->FundName, "500 Index");
}

TEST(CusipCore, FindCusipIgnoresLetterCaseAndNeedsBothParts)
{
    producttest::ProductData data;
    data.addRow(QStringLiteral("CUSIP"),
                {{"CUSIP", "ab1234567"}, {"FundCode", "x7"}, {"MgmtName", "American Funds"}, {"FundName", "Growth"}});
    const auto found = products::FindCusip(data.db(), "AB1234567", "X7");
    ASSERT_TRUE(found);
    // The result carries the CUSIP as it is stored, not as the caller spelled it.
    EXPECT_EQ(found->Cusip, "ab1234567");
    EXPECT_EQ(found->MgmtName, "American Funds");
    EXPECT_FALSE(products::FindCusip(data.db(), "AB1234567", ""));
    // Eight of the nine characters are no match: this look-up wants the whole CUSIP, unlike the
    // picker's search by prefix.
    EXPECT_FALSE(products::FindCusip(data.db(), "AB123456", "X7"));
}

TEST(CusipCore, AListNameIsAddedOnceCutToItsColumn)
{
    producttest::ProductData data;
    const QString longName = QStringLiteral("A Fund Name Longer Than The Product Type Column");
    EXPECT_TRUE(products::AddListName(data.db(), "PTYPE", longName));
    // The name has 47 characters and is stored as its first 25, "A Fund Name Longer Than T". The
    // test for a duplicate must use that cut form; comparing the full name would add the row again
    // at every call.
    EXPECT_FALSE(products::AddListName(data.db(), "PTYPE", longName)) << "its cut form is there already";
    // An empty name is refused, and the count of one below confirms that no blank row was added.
    EXPECT_FALSE(products::AddListName(data.db(), "PTYPE", ""));
    EXPECT_TRUE(products::AddListName(data.db(), "COMPANY", "Vanguard Group"));
    EXPECT_EQ(data.db().scalar("SELECT COUNT(*) FROM PTYPE").toInt(), 1);
    EXPECT_EQ(data.db().scalar("SELECT Name FROM PTYPE").toString(), longName.left(25));
    EXPECT_EQ(data.db().scalar("SELECT COUNT(*) FROM COMPANY").toInt(), 1);
}
