// The portfolio performance window: it opens from the Report Center, prints a client's holdings
// class by class over a period on landscape pages (every column of each holding, the class and
// grand totals and their "N/A" cases, the page break with its repeated heads), warns of holdings
// without a class, refuses a print without a person or with a period that ends before it starts,
// and keeps its period and method for the next opening.

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "platform/report/printjob.h"
#include "reportcenter/frmmain.h"
#include "reportcenter/frmporteval.h"
#include "reportcenter/frmreportinfo.h"
#include "reportcenter/reportcenterglobals.h"
#include "reportcenter/tests/rctesting.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

using namespace reportcenter;

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid amount; the callers pass
// literals such as "1234567.89", without a sign for the currency or commas.
QVariant money(const char *text)
{
    return QVariant::fromValue(*db::Currency::parse(QString::fromLatin1(text)));
}

const QDate First(2024, 1, 1);
const QDate Last(2024, 12, 31);

// The left edges of the body's cells and which of them are right-aligned.
const double kCellLeft[] = {0.50, 0.65, 1.75, 2.75, 3.75, 4.50, 5.45, 6.25, 7.25, 7.75, 8.25, 9.25};

// Tests create the fixture first and windows after it, so the windows are destroyed before the
// databases they read. The clock, the disclaimer lines and the warning list are global, and the
// destructor resets them so that no test sees another's state.
struct Fixture : rctest::Databases
{
    Fixture()
    {
        // Today is 2025-02-14, outside the tested period, so the date at the foot of a page cannot
        // be mistaken for a period date.
        os::setClock([] { return QDateTime(QDate(2025, 2, 14), QTime(9, 0)); });
        DisclaimerLines = {QStringLiteral("Values are not guaranteed"), QStringLiteral("Past results are no promise")};
        addRow(ctx.dbSYS, "BROKERS",
               {{"Number", "1"}, {"Name", "Harbor Securities"}, {"Contact", "Ann Reyes"}, {"Address1", "1 Dock St"},
                {"Address2", "Suite 9"}, {"City", "Portland"}, {"State", "ME"}, {"ZipCode", "04101"},
                {"Phone1", "207-555-0100"}});
        addRow(ctx.dbPELK, "COMAGENT", {{"Name", "Sam Agent"}, {"Phone1", "207-555-0199"}});
        addPerson(7, 0, "Lane Mary", {{"FirstName", "Mary"}, {"MI", "Q"}, {"LastName", "Lane"}, {"Address1", "5 Elm Rd"},
                                      {"City", "Bath"}, {"State", "ME"}, {"ZipCode", "04530"}, {"PlusFour", "1234"},
                                      {"AgentName", "Sam Agent"}});
        addPerson(7, 1, "Lane Tim", {{"FirstName", "Tim"}, {"LastName", "Lane"}});
        addPerson(9, 0, "Moss Carl", {{"FirstName", "Carl"}, {"LastName", "Moss"}});
    }
    ~Fixture()
    {
        os::setClock({});
        DisclaimerLines.clear();
        ReportWarningList.clear();
    }

    // Sequence numbers run on across persons, so a number handed back by stock() belongs to one
    // holding in the whole fixture.
    int nextSeq = 1;
    int nextDeposit = 1;

    // A holding of the person; returns its sequence number.
    int stock(int client, int dependent, const QString &name, const QString &iclass, const QString &number,
              const char *currentValue, bool isVyk = false, QDate txDate = {})
    {
        // The number also yields the other two identifiers, "C" and "F" before it. balance() and
        // price() build them the same way, which ties history rows to their holding; changing one
        // of the three breaks the match.
        const int seq = nextSeq++;
        QVariantMap v{{"ClientID", client},       {"DependentID", dependent}, {"SequenceNo", seq},
                      {"ProductType", name},      {"IClass", iclass},         {"Number", number},
                      {"CUSIP", "C" + number},    {"FundCode", "F" + number}, {"IsVyk", isVyk},
                      {"CurrentValue", money(currentValue)}};
        // Without a date the field is left out of the row, and the statement prints "none" as the
        // purchase date.
        if (txDate.isValid())
            v.insert("TxDate", txDate);
        addRow(ctx.dbPELK, "STOCK", v);
        return seq;
    }
    void balance(const QString &number, QDate date, const char *value)
    {
        addRow(ctx.dbPELK, "PRBALHST",
               {{"FileType", 3}, {"Number", number}, {"CUSIP", "C" + number}, {"FundCode", "F" + number},
                {"YearNo", date.year()}, {"MonthNo", date.month()}, {"DayNo", date.day()}, {"Balance", money(value)}});
    }
    void deposit(int client, int seq, QDate date, double shares, double price, QVariantMap more = {})
    {
        // The row goes to dependent 0, so this helper serves clients only, and seq must be the
        // number that stock() returned for the holding. These keys overwrite the same keys in
        // more.
        more.insert("ClientID", client);
        more.insert("DependentID", 0);
        more.insert("SequenceNo", seq);
        more.insert("UniqueID", nextDeposit++);
        more.insert("DepositDate", date);
        more.insert("Shares", shares);
        more.insert("InitialSharePrice", price);
        // The caller may name another transaction type; otherwise "100" is used. The sign of the
        // shares decides the direction: positive ones are contributions, negative ones
        // withdrawals.
        if (!more.contains("TxType"))
            more.insert("TxType", "100");
        addRow(ctx.dbPELK, "SDEPOSIT", more);
    }
    void price(const QString &number, QDate date, double nav)
    {
        addRow(ctx.dbPELK, "VYKSPHST", {{"CUSIP", "C" + number}, {"FundCode", "F" + number}, {"PriceDate", date}, {"Nav", nav}});
    }

    // Mary Lane's portfolio: two classes, a fund valued by prices, a money-market fund, a fund
    // without history and one holding without a class.
    void maryLane()
    {
        // The holdings' current values are 1,500, 2,200, 600, 200 and 500, together 5,000, which
        // makes the allocations easy to check.
        const int a = stock(7, 0, "Alpha Growth Fund", "Growth", "A-1", "1500", false, QDate(2020, 3, 5));
        balance("A-1", First, "1000");
        balance("A-1", QDate(2024, 6, 30), "1200");
        balance("A-1", Last, "1500");
        // This deposit lies before the period, so it adds 1,000 to the cost basis but nothing to
        // the contributions. The next one lies inside and adds 10 x 20 = 200 to both.
        deposit(7, a, QDate(2019, 5, 1), 50, 20, {{"CostBasis", money("1000")}});
        deposit(7, a, QDate(2024, 3, 1), 10, 20, {{"CostBasis", money("200")}});
        // Negative shares make a withdrawal, printed without its sign: 5 x 20 = $100.00.
        deposit(7, a, QDate(2024, 9, 1), -5, 20);
        // With the flag set, the percent change comes from the prices below, 10 to 12.5, or 25%,
        // and not from the balances, which would give 10%.
        stock(7, 0, "Beta Index Fund", "Growth", "B-2", "2200", true);
        // The balances stand one day inside each end of the period, yet they must serve as
        // beginning and ending values.
        balance("B-2", First.addDays(1), "2000");
        balance("B-2", Last.addDays(-1), "2200");
        price("B-2", First, 10);
        price("B-2", Last, 12.5);
        const int c = stock(7, 0, "Cash Reserve", "Income", "C-3", "600", false, QDate(2021, 1, 15));
        balance("C-3", First, "500");
        balance("C-3", Last, "600");
        deposit(7, c, QDate(2024, 4, 1), 100, 1, {{"CostBasis", money("100")}});
        // This row on the last day carries a dividend. The expected contributions and cost basis
        // stay at $100.00 without it, while the gain of $5.00 equals 600 - 500 - 100 plus its 5,
        // and 0.8264% equals 5 / 605.
        deposit(7, c, Last, 5, 1, {{"DTypeCode", "0"}, {"InitialContribution", money("5")}, {"DividendAmt", 5.0}});
        // There is no balance history here, so both values print as N/A, although the current
        // value of 200 still gives an allocation of 4%.
        const int d = stock(7, 0, "Delta Bond Fund", "Income", "D-4", "200", false, QDate(2022, 7, 4));
        deposit(7, d, QDate(2024, 5, 1), 25, 2);
        // With no class the fund gets no line, but its 500 remains in the total that allocations
        // are taken from: Alpha shows 1,500 / 5,000 = 30%, where 4,500 would give 33%.
        stock(7, 0, "Loose Fund", "", "E-5", "500");
    }
};

// A window that prints into memory.
struct Window : TfrmPortEval
{
    // The dates are set after the base constructor has run, as the base brings back the period of
    // an earlier window. A test thus gets the period it names, whatever was kept before.
    explicit Window(Fixture &f, QDate from = First, QDate to = Last) : TfrmPortEval(f.ctx, nullptr)
    {
        ReportOutput.destination = report::Destination::Memory;
        ReportOutput.showSetupDialog = false;
        ReportOutput.showStatus = false;
        dateStart->setDate(from);
        dateEnd->setDate(to);
    }
    void select(const QList<std::pair<int, int>> &persons)
    {
        // An empty list therefore ends with no row selected, which the refusal test relies on.
        clientGrid->clearSelection();
        auto *model = clientGrid->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            // Client and dependent number together identify a row; names would not have to be
            // unique.
            const std::pair<int, int> key{model->index(row, 1).data(Qt::EditRole).toInt(),
                                          model->index(row, 2).data(Qt::EditRole).toInt()};
            if (persons.contains(key))
                clientGrid->selectionModel()->select(model->index(row, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    const report::Document &print(const QList<std::pair<int, int>> &persons)
    {
        select(persons);
        cmdPrint->click();
        // The static empty document lets the function return a reference when nothing was printed.
        // Otherwise the reference leads into the window's last job, so it must not be used after
        // the window is gone.
        static const report::Document none;
        return lastJob() ? lastJob()->document() : none;
    }
};

// The texts of the line that holds `anchor`, by body cell (12 cells; empty where nothing is
// printed). A text that stands in no cell fails the test.
QStringList cellsOf(const report::Page &page, const QString &anchor)
{
    QStringList cells(12);
    // Only the baseline of the anchor matters, so a text from any cell of the line will do, such
    // as a total when the line has no name.
    const report::TextItem *a = page.find(anchor);
    if (!a) {
        ADD_FAILURE() << "no line with " << anchor.toStdString();
        return cells;
    }
    for (const report::TextItem &t : page.texts()) {
        // Texts on the same baseline make up one line; the small tolerance takes up rounding in
        // the positions.
        if (std::abs(t.baseline() - a->baseline()) > 1e-6 || t.text.isEmpty())
            continue;
        int found = -1;
        // The class name and the fund name are left-aligned, so they are known by their left edge,
        // to within 0.005 in.
        if (std::abs(t.left() - kCellLeft[0]) < 0.005)
            found = 0;
        else if (std::abs(t.left() - kCellLeft[1]) < 0.005)
            found = 1;
        // The other cells are right-aligned and 1 in wide, so the right edge decides: cell 2
        // starts at 1.75 and its text ends at 2.75, however long the text is.
        for (int c = 2; c < 12 && found < 0; ++c)
            if (std::abs(t.right() - (kCellLeft[c] + 1.0)) < 0.005)
                found = c;
        // A stray text is reported but does not stop the loop, so one run shows all misplaced
        // texts of the line.
        if (found < 0)
            ADD_FAILURE() << t.text.toStdString() << " stands in no cell (" << t.left() << " to " << t.right() << ")";
        else
            cells[found] = t.text;
    }
    return cells;
}

} // namespace

TEST(PortfolioWindow, OpensFromTheReportCenterOnceWithItsControlsAndItsDescription)
{
    Fixture f;
    TfrmMain rc(f.ctx);
    ASSERT_TRUE(rc.PortfolioEvaluation1->isEnabled());
    rc.PortfolioEvaluation1->trigger();
    auto *w = qobject_cast<TfrmPortEval *>(rc.reportWindow(ReportId::PortfolioEvaluation));
    ASSERT_TRUE(w);
    EXPECT_FALSE(rc.PortfolioEvaluation1->isEnabled());
    EXPECT_EQ(w->windowTitle(), "Portfolio Performance");
    EXPECT_EQ(w->statusText->text(), "Portfolio Performance [Quorvin Software]");
    // Opening the window also puts its description into this global list, replacing what was
    // there.
    EXPECT_EQ(AboutReportLines, QStringList{TfrmPortEval::Description()});
    // With nothing kept from an earlier opening, both dates start at today, which the fixture's
    // clock fixes.
    EXPECT_EQ(w->dateStart->date(), QDate(2025, 2, 14));
    EXPECT_EQ(w->dateEnd->date(), QDate(2025, 2, 14));
    EXPECT_TRUE(w->optAutoSelect->isChecked());
    EXPECT_EQ(w->grpPercentChange->title(), "Percent Change");
    ASSERT_TRUE(w->cmdDeselectAll);
    ASSERT_TRUE(w->sQuestion);
    EXPECT_TRUE(w->sWarning->isHidden());

    // Every person, dependents too, by name.
    QAbstractItemModel *grid = w->clientGrid->model();
    EXPECT_EQ(grid->headerData(2, Qt::Horizontal).toString(), "Dep. ID");
    EXPECT_FALSE(w->clientGrid->isColumnHidden(2));
    QStringList names;
    for (int row = 0; row < grid->rowCount(); ++row)
        names << grid->index(row, 0).data().toString();
    EXPECT_EQ(names, (QStringList{"Lane Mary", "Lane Tim", "Moss Carl"}));
    w->cmdSelectAll->click();
    testsupport::shoot(*w, QStringLiteral("portfolio-performance"));
    EXPECT_EQ(w->clientGrid->selectionModel()->selectedRows().size(), 3);
    w->cmdDeselectAll->click();
    EXPECT_TRUE(w->clientGrid->selectionModel()->selectedRows().isEmpty());

    // Opening again brings the same window; closing it gives the item back.
    rc.PortfolioEvaluation1Click();
    EXPECT_EQ(rc.reportWindow(ReportId::PortfolioEvaluation), w);
    w->close();
    // The window is deleted only when this event is delivered, as no event loop runs in the test;
    // until then the Report Center could still hold it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(rc.reportWindow(ReportId::PortfolioEvaluation));
    EXPECT_TRUE(rc.PortfolioEvaluation1->isEnabled());
}

TEST(PortfolioStatement, EveryColumnOfEachHoldingWithClassAndGrandTotals)
{
    Fixture f;
    f.maryLane();
    Window w(f);
    const report::Document &doc = w.print({{7, 0}});
    ASSERT_EQ(doc.pageCount(), 1);
    // Letter paper in landscape, in inches; the positions checked below are inches too.
    EXPECT_EQ(doc.paperSize, QSizeF(11, 8.5));
    rctest::shootPage(w.lastJob(), 0, QStringLiteral("portfolio-performance-page"));
    const report::Page &page = doc.pages.first();

    // Alpha's gain equals 1,500 - 1,000 - 200 + 100 = 400, and its percent 400 / (1,000 + 200) =
    // 33.3333%. Delta has no balances, so its gain is just the 25 x 2 = 50 paid in, taken as a
    // loss.
    const QStringList expected = {
        "Portfolio  Performance",
        "Mary Q. Lane",
        "5 Elm Rd",
        "Bath, ME 04530",
        "Agent / Representative",
        "Harbor Securities Sam Agent",
        "Ann Reyes 207-555-0199",
        "1 Dock St",
        "Portland, ME 04101",
        "207-555-0100",
        "Evaluation Period",
        "01/01/2024 - 12/31/2024",
        "Classification of Allocation Contributions Withdrawls Purchase Cost Beginning Ending Gain / Percent",
        "Investments % Date Basis Value Value Loss Change",
        "Growth",
        "Alpha Growth Fund 30% $200.00 $100.00 3/5/2020 $1,200.00 $1,000.00 $1,500.00 $400.00 33.3333%",
        "Beta Index Fund 44% $0.00 $0.00 none $0.00 $2,000.00 $2,200.00 $200.00 25.0000%",
        "$200.00 $100.00 $1,200.00 $3,000.00 $3,700.00 $600.00",
        "Income",
        "Cash Reserve 12% $100.00 $0.00 1/15/2021 $100.00 $500.00 $600.00 $5.00 0.8264%",
        "Delta Bond Fund 4% $50.00 $0.00 7/4/2022 $0.00 N/A N/A ($50.00) N/A",
        "$150.00 $0.00 $100.00 $500.00 $600.00 ($45.00)",
        "Totals: $350.00 $100.00 $1,300.00 $3,500.00 $4,300.00 $550.00 14.2857%",
        "Values are not guaranteed",
        "Past results are no promise",
        "02/14/2025",
    };
    // In the Income line the gain is the sum of its holdings, 5 - 50 = -45. The grand gain equals
    // 4,300 - 3,500 - 350 + 100 = 550, not 600 - 45 = 555, so it follows from the grand totals.
    // Its percent is 550 / (3,500 + 350) = 14.2857%.
    EXPECT_EQ(page.lines(), expected);

    // Each figure in its own cell.
    const struct
    {
        // The line comparison above joins texts and cannot see an empty cell; this table fixes
        // which column each figure stands in.
        const char *anchor;
        QStringList cells;
    } rows[] = {
        {"Growth", {"Growth", "", "", "", "", "", "", "", "", "", "", ""}},
        {"Alpha Growth Fund",
         {"", "Alpha Growth Fund", "30%", "$200.00", "$100.00", "3/5/2020", "$1,200.00", "$1,000.00", "$1,500.00", "",
          "$400.00", "33.3333%"}},
        {"Cash Reserve",
         {"", "Cash Reserve", "12%", "$100.00", "$0.00", "1/15/2021", "$100.00", "$500.00", "$600.00", "", "$5.00",
          "0.8264%"}},
        {"($45.00)", {"", "", "", "$150.00", "$0.00", "", "$100.00", "$500.00", "$600.00", "", "($45.00)", ""}},
        {"Totals:",
         {"", "Totals:", "", "$350.00", "$100.00", "", "$1,300.00", "$3,500.00", "$4,300.00", "", "$550.00", "14.2857%"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.anchor);
        EXPECT_EQ(cellsOf(page, QString::fromLatin1(row.anchor)), row.cells);
    }

    // Title, period and disclaimer centred on the page; the agent's column ends at 10 in.
    for (const char *centred : {"Portfolio  Performance", "Mary Q. Lane", "Evaluation Period", "02/14/2025"}) {
        const report::TextItem *t = page.find(QString::fromLatin1(centred));
        ASSERT_TRUE(t) << centred;
        // The middle of the text must lie at 5.5 in, half of the 11 in page.
        EXPECT_NEAR((t->left() + t->right()) / 2, 5.5, 0.01) << centred;
    }
    // The design fonts of the sections.
    const report::FontSpec title = page.find("Portfolio  Performance")->font;
    EXPECT_TRUE(title.size == 14 && title.bold && title.italic);
    EXPECT_TRUE(page.find("Totals:")->font.bold);
    EXPECT_FALSE(page.find("Alpha Growth Fund")->font.bold);
    EXPECT_NEAR(page.find("Sam Agent")->right(), 10.0, 0.01);
    EXPECT_NEAR(page.find("Harbor Securities")->left(), 0.5, 0.01);
    // The cost-basis head stands 0.2 in left of its column.
    EXPECT_NEAR(page.find("Cost")->right(), 6.25, 0.005);
    EXPECT_NEAR(page.find("$1,200.00")->right(), 6.45, 0.005);

    // Two rules across the page under the period and the heads; two short ones over each summed
    // column of the three total lines.
    int across = 0, shortRules = 0;
    for (const report::Item &item : page.items)
        if (const report::LineItem *l = item.line()) {
            // A rule across the page runs from edge to edge, 0 to 11 in. The short ones are told
            // by their length of 0.7 in; lines of other lengths are not counted.
            if (l->from.x() == 0 && l->to.x() == 11)
                ++across;
            else if (std::abs(l->to.x() - l->from.x() - 0.7) < 1e-9)
                ++shortRules;
        }
    EXPECT_EQ(across, 2);
    // Two class totals and one grand total make 3 lines, each with 7 columns ruled twice: 42 short
    // rules.
    EXPECT_EQ(shortRules, 3 * 7 * 2);
}

TEST(PortfolioStatement, UseBalanceHistoryTakesTheBalancesOfAFundValuedByPrices)
{
    Fixture f;
    f.maryLane();
    const struct
    {
        bool balanceHistory;
        const char *beta;
    } cases[] = {{false, "25.0000%"}, {true, "10.0000%"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.balanceHistory);
        // Each case opens a new window and sets its method explicitly, since a window starts with
        // the method kept from the last one.
        Window w(f);
        (c.balanceHistory ? w.optUseBalanceHistory : w.optAutoSelect)->setChecked(true);
        const report::Document &doc = w.print({{7, 0}});
        ASSERT_EQ(doc.pageCount(), 1);
        const QStringList beta = cellsOf(doc.pages.first(), "Beta Index Fund");
        // Prices give 12.5 / 10, a rise of 25%; the balances 2,000 and 2,200 give 10%.
        EXPECT_EQ(beta.at(11), QString::fromLatin1(c.beta));
        // The other holdings keep their methods.
        EXPECT_EQ(cellsOf(doc.pages.first(), "Alpha Growth Fund").at(11), "33.3333%");
        EXPECT_EQ(cellsOf(doc.pages.first(), "Cash Reserve").at(11), "0.8264%");
    }
}

TEST(PortfolioStatement, ReturnsThatCannotBeWorkedOutOrAreZeroPrintNA)
{
    Fixture f;
    const struct
    {
        const char *name;
        // Each case fills in its own holdings for the client number that the loop hands it, so the
        // cases do not see each other's rows.
        std::function<void(Fixture &, int client)> holdings;
        QString holdingLine;
        QString totalsLine;
    } cases[] = {
        {"unchanged value: the holding shows 0, the portfolio N/A",
         [](Fixture &x, int client) {
             // A gain of zero is a valid result for a holding, 0.0000%, but in the totals line a
             // zero return prints as N/A.
             x.stock(client, 0, "Flat Fund", "Value", "F-1", "1000");
             x.balance("F-1", First, "1000");
             x.balance("F-1", Last, "1000");
         },
         "Flat Fund 100% $0.00 $0.00 none $0.00 $1,000.00 $1,000.00 $0.00 0.0000%",
         "Totals: $0.00 $0.00 $0.00 $1,000.00 $1,000.00 $0.00 N/A"},
        {"no history: beginning total 0",
         [](Fixture &x, int client) {
             // The deposit on the first day belongs to the period: 10 x 10 = $100.00 of
             // contributions, and with no values the same amount as a loss.
             const int s = x.stock(client, 0, "New Fund", "Value", "N-1", "100");
             x.deposit(client, s, First, 10, 10);
         },
         "New Fund 100% $100.00 $0.00 none $0.00 N/A N/A ($100.00) N/A",
         "Totals: $100.00 $0.00 $0.00 $0.00 $0.00 ($100.00) N/A"},
        {"a zero balance at the start counts as missing",
         [](Fixture &x, int client) {
             // The zero on the first day is not replaced by the 250 of the day before, which lies
             // outside the period. The beginning stays N/A and adds 0 to the totals, so no percent
             // can be formed.
             x.stock(client, 0, "Half Fund", "Value", "H-1", "300");
             x.balance("H-1", QDate(2023, 12, 31), "250");
             x.balance("H-1", First, "0");
             x.balance("H-1", Last, "300");
         },
         "Half Fund 100% $0.00 $0.00 none $0.00 N/A $300.00 $300.00 N/A",
         "Totals: $0.00 $0.00 $0.00 $0.00 $300.00 $300.00 N/A"},
        {"one row in the period gives both ends",
         [](Fixture &x, int client) {
             // The only row inside the period, in July, is both the first and the last one, so the
             // change is 0; the older 250 is not used.
             x.stock(client, 0, "Lone Fund", "Value", "O-1", "300");
             x.balance("O-1", QDate(2023, 12, 31), "250");
             x.balance("O-1", QDate(2024, 7, 1), "300");
         },
         "Lone Fund 100% $0.00 $0.00 none $0.00 $300.00 $300.00 $0.00 0.0000%",
         "Totals: $0.00 $0.00 $0.00 $300.00 $300.00 $0.00 N/A"},
        {"a loss",
         [](Fixture &x, int client) {
             // The gain is 800 - 1,000 + 100 = -100, as the withdrawn 10 x 10 counts back in; over
             // 1,000 that is -10%, shown in brackets.
             const int s = x.stock(client, 0, "Sinking Fund", "Value", "S-1", "800");
             x.balance("S-1", First, "1000");
             x.balance("S-1", Last, "800");
             x.deposit(client, s, QDate(2024, 6, 1), -10, 10);
         },
         "Sinking Fund 100% $0.00 $100.00 none $0.00 $1,000.00 $800.00 ($100.00) (10.0000%)",
         "Totals: $0.00 $100.00 $0.00 $1,000.00 $800.00 ($100.00) (10.0000%)"},
    };
    int client = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++client;
        f.addPerson(client, 0, QStringLiteral("Case %1").arg(client));
        c.holdings(f, client);
        // The window comes after the person and the holdings, so that its grid lists the new
        // client.
        Window w(f);
        const report::Document &doc = w.print({{client, 0}});
        ASSERT_EQ(doc.pageCount(), 1);
        const QStringList lines = doc.pages.first().lines();
        EXPECT_TRUE(lines.contains(c.holdingLine)) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.contains(c.totalsLine)) << lines.join('\n').toStdString();
    }
}

TEST(PortfolioStatement, AllocationsBelowHalfAPercentAreABareSignAndZeroIsBlank)
{
    Fixture f;
    // The three values add up to 1,000. 996 is 99.6% and rounds to 100%; 4 is 0.4% and rounds to
    // zero, which leaves the sign alone; a value of zero leaves the cell empty.
    f.stock(9, 0, "Big Fund", "Value", "G-1", "996");
    f.stock(9, 0, "Small Fund", "Value", "G-2", "4");
    f.stock(9, 0, "Empty Fund", "Value", "G-3", "0");
    Window w(f);
    const report::Page page = w.print({{9, 0}}).pages.value(0);
    EXPECT_EQ(cellsOf(page, "Big Fund").at(2), "100%");
    EXPECT_EQ(cellsOf(page, "Small Fund").at(2), "%");
    EXPECT_EQ(cellsOf(page, "Empty Fund").at(2), "");
}

TEST(PortfolioStatement, LargeAmountsPrintWholeAndLongFundNamesAreCut)
{
    Fixture f;
    const QString longName = QStringLiteral("The Extraordinarily Long Named International Opportunities Fund");
    f.stock(9, 0, longName, "Value", "L-1", "1234567.89");
    f.balance("L-1", First, "1000000");
    f.balance("L-1", Last, "1234567.89");
    Window w(f);
    const report::Page page = w.print({{9, 0}}).pages.value(0);
    // The line is found by its beginning value, because the name is printed shortened and the full
    // one would not be found.
    const QStringList cells = cellsOf(page, "$1,000,000.00");
    EXPECT_EQ(cells.at(7), "$1,000,000.00");
    EXPECT_EQ(cells.at(8), "$1,234,567.89");
    EXPECT_EQ(cells.at(10), "$234,567.89");
    EXPECT_EQ(cells.at(11), "23.4568%");
    // The name is cut from its end to 1.75 in.
    const QString shown = cells.at(1);
    EXPECT_TRUE(longName.startsWith(shown));
    EXPECT_LT(shown.size(), longName.size());
    // The tiny allowance covers rounding in the measured width.
    EXPECT_LE(page.find(shown)->width, 1.75 + 1e-9);
}

TEST(PortfolioStatement, ALongClassGoesOnToLandscapePagesUnderTheBodyHeader)
{
    Fixture f;
    // Enough lines to run past one landscape page.
    const int holdings = 45;
    for (int i = 1; i <= holdings; ++i) {
        // Two digits, M-01 to M-45, keep the names equally long and their text order the same as
        // their number order.
        const QString number = QStringLiteral("M-%1").arg(i, 2, 10, QLatin1Char('0'));
        f.stock(9, 0, QStringLiteral("Fund %1").arg(number), "Growth", number, "100");
        f.balance(number, First, "90");
        f.balance(number, Last, "100");
    }
    Window w(f);
    const report::Document &doc = w.print({{9, 0}});
    ASSERT_GE(doc.pageCount(), 2);
    rctest::shootPage(w.lastJob(), 1, QStringLiteral("portfolio-performance-page2"));

    int seen = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        SCOPED_TRACE(p + 1);
        const report::Page &page = doc.pages.at(p);
        const QStringList lines = page.lines();
        // Every page: the period and heads on top, the disclaimer and the date at the foot.
        EXPECT_TRUE(lines.contains("Evaluation Period"));
        EXPECT_TRUE(lines.contains("Investments % Date Basis Value Value Loss Change"));
        EXPECT_EQ(lines.mid(lines.size() - 3),
                  (QStringList{"Values are not guaranteed", "Past results are no promise", "02/14/2025"}));
        // The report header and the broker block only on the first.
        EXPECT_EQ(page.contains("Portfolio  Performance"), p == 0);
        EXPECT_EQ(page.contains("Agent / Representative"), p == 0);
        for (const report::TextItem &t : page.texts()) {
            if (t.text.startsWith("Fund M-")) {
                ++seen;
                // Lines that went on to a new page print in Arial 8.
                EXPECT_EQ(t.font.size, p == 0 ? 10 : 8) << t.text.toStdString();
                EXPECT_EQ(cellsOf(page, t.text).at(11), "11.1111%");
            }
        }
        // No text may stand below the bottom margin of 0.75 in on the 8.5 in high page, foot lines
        // included.
        EXPECT_LE(rctest::lowestText(page), 8.5 - 0.75 + 1e-6);
    }
    // Counting over all pages shows that the page break neither loses a holding nor prints one
    // twice.
    EXPECT_EQ(seen, holdings);
    // The grand totals close the last page.
    const QStringList last = doc.pages.last().lines();
    // The sums run over all pages: 45 x 90 = 4,050, 45 x 100 = 4,500, and 450 / 4,050 = 11.1111%.
    EXPECT_TRUE(last.contains("Totals: $0.00 $0.00 $0.00 $4,050.00 $4,500.00 $450.00 11.1111%"))
        << last.join('\n').toStdString();
    // The first page stops while more than 8 lines are left before the bottom margin.
    EXPECT_LT(doc.pages.first().lines().indexOf("Fund M-01 100% $0.00 $0.00 none $0.00 $90.00 $100.00 $10.00 11.1111%"), 20);
}

TEST(PortfolioStatement, EachPersonStartsAPageOfItsOwn)
{
    Fixture f;
    f.maryLane();
    f.stock(7, 1, "Tim's Fund", "Growth", "T-1", "50");
    Window w(f);
    // The three cover a client with several holdings, a dependent with one and a client with none.
    const report::Document &doc = w.print({{7, 0}, {7, 1}, {9, 0}});
    ASSERT_EQ(doc.pageCount(), 3);
    EXPECT_TRUE(doc.pages.at(0).contains("Alpha Growth Fund"));
    EXPECT_TRUE(doc.pages.at(1).contains("Tim Lane"));
    EXPECT_TRUE(doc.pages.at(1).contains("Tim's Fund"));
    EXPECT_FALSE(doc.pages.at(1).contains("Alpha Growth Fund"));
    // A person without holdings still gets heads and zero totals.
    EXPECT_TRUE(doc.pages.at(2).lines().contains("Totals: $0.00 $0.00 $0.00 $0.00 $0.00 $0.00 N/A"));
}

TEST(PortfolioWarnings, HoldingsWithoutAClassWarnAfterThePrintAndOthersDoNot)
{
    Fixture f;
    testsupport::ScriptedMessages messages;
    f.stock(9, 0, "No Class One", "", "U-1", "10");
    f.stock(9, 0, "No Class Two", "", "U-2", "30");
    Window w(f);
    const report::Document &doc = w.print({{9, 0}});
    ASSERT_EQ(doc.pageCount(), 1);
    // Not printed, but counted nowhere else either: headers and zero totals.
    EXPECT_FALSE(doc.pages.first().contains("No Class"));
    EXPECT_TRUE(doc.pages.first().lines().contains("Totals: $0.00 $0.00 $0.00 $0.00 $0.00 $0.00 N/A"));
    // One entry per holding, in the order entered, each ending with a line break and naming the
    // person by the search name.
    EXPECT_EQ(ReportWarningList, (QStringList{"Investment class unassigned for Moss Carl Account Number: U-1\n",
                                              "Investment class unassigned for Moss Carl Account Number: U-2\n"}));
    EXPECT_FALSE(w.sWarning->isHidden());

    QString shown;
    // The handler has to be set before the click, because the dialog blocks inside the click until
    // it is accepted.
    testsupport::whenModal<TfrmWarnings>([&](TfrmWarnings *d) {
        shown = d->memo->toPlainText();
        d->accept();
    });
    w.sWarning->click();
    EXPECT_TRUE(shown.contains("Investment class unassigned for Moss Carl Account Number: U-2"));
    // The warnings show through the sign and its dialog only; no message box may interrupt the
    // print.
    EXPECT_EQ(messages.count(), 0);

    // A print without such holdings clears the warnings and hides the sign.
    f.stock(7, 1, "Classed", "Growth", "K-1", "10");
    // The same window prints again, so the list must be emptied for each print and must not grow
    // from one to the next.
    w.print({{7, 1}});
    EXPECT_TRUE(ReportWarningList.isEmpty());
    EXPECT_TRUE(w.sWarning->isHidden());
}

TEST(PortfolioWindow, RefusesAPrintWithoutAPersonOrWithAPeriodThatEndsBeforeItStarts)
{
    Fixture f;
    f.maryLane();
    testsupport::ScriptedMessages messages;
    {
        Window w(f);
        w.print({});
        // A refused print leaves no job at all, not an empty one.
        EXPECT_EQ(w.lastJob(), nullptr);
        EXPECT_EQ(messages.lastText(), "Please select a client to report on.");
    }
    {
        messages.clear();
        // First and Last are swapped, so the period ends before it starts. A person is selected,
        // which leaves the period as the only ground for refusal.
        Window w(f, Last, First);
        w.print({{7, 0}});
        EXPECT_EQ(w.lastJob(), nullptr);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_TRUE(messages.lastText().contains("ends before it starts"));
    }
    {
        // One day is a period.
        messages.clear();
        // Equal dates mark the border of that check: they must pass without a message.
        Window w(f, Last, Last);
        const report::Document &doc = w.print({{7, 0}});
        EXPECT_EQ(messages.count(), 0);
        ASSERT_EQ(doc.pageCount(), 1);
        EXPECT_TRUE(doc.pages.first().contains("12/31/2024 - 12/31/2024"));
    }
}

TEST(PortfolioWindow, KeepsItsPeriodAndMethodForTheNextOpening)
{
    Fixture f;
    {
        // The plain window is used here, as the derived one sets the dates in its constructor and
        // would hide what was kept.
        TfrmPortEval w(f.ctx, nullptr);
        w.dateStart->setDate(QDate(2023, 4, 1));
        w.dateEnd->setDate(QDate(2024, 3, 31));
        w.optUseBalanceHistory->setChecked(true);
        w.chkClientID->click();
        // The window is closed and destroyed before the next one is made, so the second can only
        // know these settings from storage.
        w.close();
    }
    TfrmPortEval again(f.ctx, nullptr);
    EXPECT_EQ(again.dateStart->date(), QDate(2023, 4, 1));
    EXPECT_EQ(again.dateEnd->date(), QDate(2024, 3, 31));
    EXPECT_TRUE(again.optUseBalanceHistory->isChecked());
    EXPECT_TRUE(again.chkClientID->isChecked());
    // By number, dependents after their client.
    QAbstractItemModel *grid = again.clientGrid->model();
    EXPECT_EQ(grid->index(0, 0).data().toString(), "Lane Mary");
    EXPECT_EQ(grid->index(1, 0).data().toString(), "Lane Tim");
}
