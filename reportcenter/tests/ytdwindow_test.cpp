// The year to date window: its pick lists, the statement's pages read back by their texts, the
// line graphs and their options dialog, and its opening from the Report Center.

#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>

#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "platform/report/report.h"
#include "platform/ui/formstorage.h"
#include "reportcenter/frmmain.h"
#include "reportcenter/frmytd.h"
#include "reportcenter/reportcenterglobals.h"
#include "reportcenter/tests/ytdholdings.h"
#include "reportcenter/ytdpicklists.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

using namespace reportcenter;
using db::Currency;

using rctest::picturesOf;

namespace {

// Adds to the holdings what a printed statement needs around them: a fixed day, the disclaimer,
// the broker and the agent. The clock, the disclaimer and the product list are global, so they are
// set here and put back in the destructor, or one test would change the next.
struct Office : rctest::Holdings
{
    Office()
    {
        // The day is printed under the disclaimer and also decides which months have ended and
        // where the year lists stop, so expected texts throughout these tests depend on March 9,
        // 2026.
        os::setClock([] { return QDateTime(QDate(2026, 3, 9), QTime(10, 0)); });
        DisclaimerLines = {QStringLiteral("First disclaimer line"), QStringLiteral("Second disclaimer line")};
        SelectedProductList.clear();
        // The contact is left empty so that the first address line moves up beside the agent's
        // telephone; the test of a broker with a contact fills it in.
        addRow(ctx.dbSYS, "BROKERS",
               {{"Number", "1"}, {"Name", "Harbor Securities"}, {"Contact", ""}, {"Address1", "1 Dock St"},
                {"Address2", "Floor 2"}, {"City", "Portland"}, {"State", "ME"}, {"ZipCode", "04101"}, {"Phone1", "207-555-0100"}});
        // The name has to equal the AgentName of the person in the holdings, since that is how the
        // telephone number gets onto the statement.
        addRow(ctx.dbPELK, "COMAGENT", {{"Name", "Sam Agent"}, {"Phone1", "207-555-0199"}});
    }
    ~Office()
    {
        os::setClock({});
        DisclaimerLines.clear();
        SelectedProductList.clear();
    }
};

class Window : public TfrmYTD
{
public:
    explicit Window(AppContext &ctx) : TfrmYTD(ctx, nullptr)
    {
        // Memory output keeps the finished pages readable, and without the setup dialog a click on
        // print runs through with no modal window but the pick list.
        ReportOutput.destination = report::Destination::Memory;
        ReportOutput.showSetupDialog = false;
    }
    using TfrmYTD::layout;

    // Puts the grid on the person with this client number.
    void choose(int clientId, int dependentId = 0)
    {
        // Columns 1 and 2 hold the client and dependent numbers. Both are compared, since a client
        // and a dependent can share the client number, as 10/0 and 10/1 do in the last test.
        auto *model = clientGrid->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 1).data(Qt::EditRole).toInt() == clientId
                && model->index(row, 2).data(Qt::EditRole).toInt() == dependentId) {
                clientGrid->selectRow(row);
                return;
            }
        // This records a failure without ending the test, so the lines after it still run with
        // whatever row was current before.
        ADD_FAILURE() << "no person " << clientId;
    }
    void set(ytd::Kind kind, int year, int month, int from, int to)
    {
        // The button ids are the values of the kind enumeration, so the two must stay in step.
        // Months are given from 1 and the list counts from 0: March, 3, is index 2.
        prodGroup->button(int(kind))->setChecked(true);
        cboYear->setCurrentText(QString::number(year));
        cboMonth->setCurrentIndex(month - 1);
        cboYearFrom->setCurrentText(QString::number(from));
        cboYearTo->setCurrentText(QString::number(to));
    }
    // "Print / Preview" with `pick` acting on the pick list (by default "OK" on what it selects).
    void print(std::function<void(ProductPickList *)> pick = {})
    {
        if (!pick)
            pick = [](ProductPickList *d) { d->cmdOK->click(); };
        // The handler has to be in place before the click, because the click does not return until
        // the modal pick list is closed.
        testsupport::whenModal<ProductPickList>(pick);
        cmdPrint->click();
    }
    const report::Document &pages() const
    {
        // Before the first print there is no job. The static empty document then gives callers a
        // page count of 0 and a reference that stays valid.
        static const report::Document none;
        return lastJob() ? lastJob()->document() : none;
    }
    QStringList allLines() const
    {
        QStringList lines;
        for (const report::Page &p : pages().pages)
            lines << p.lines();
        return lines;
    }
};

} // namespace

TEST(YtdWindow, MutualFundStatementPagesByText)
{
    Office o;
    Window w(o.ctx);
    // The graph options open up with a print that draws graphs, so the button starts disabled and
    // is checked again at the end.
    EXPECT_FALSE(w.cmdGOpts->isEnabled());
    w.choose(10);
    w.set(ytd::Kind::MutualFunds, 2025, 3, 2024, 2025);
    w.print();
    ASSERT_EQ(w.pages().pageCount(), 2);
    const QStringList disclaimer{"First disclaimer line", "Second disclaimer line", "03/09/2026"};
    // March is 950.50 + 400 = 1,350.50, with the later of the first fund's two rows. The year 2025
    // ends at 1,200 + 5 + 400 = 1,605. Two years are set as two rows of one column, so each year
    // is followed by its own amount.
    EXPECT_EQ(w.pages().pages[0].lines(),
              QStringList({"Year to Date Report", "Mutual Funds", "Ann Q. Reed", "1 Main St", "Bath, ME 04530",
                           "Agent / Representative", "Harbor Securities Sam Agent",
                           // Without a contact the address stands beside the agent's telephone.
                           "1 Dock St 207-555-0199", "Floor 2", "Portland ME 04101", "207-555-0100",
                           "Company Product Type Units Value As Of",
                           "Atlas Funds Atlas Growth 11.6250 $1,500.25 03/31/2025",
                           "Birch Capital Birch Income 0.0000 $800.00 03/31/2025", "Totals: 11.6250 $2,300.25",
                           // 2,300.25 less February's 880 (the account's own rows) and December 2024's 700.
                           "Change from last month: $1,420.25", "Change from last year: $1,600.25",
                           "Month End Balances", "January February March April May June",
                           "$0.00 $885.00 $1,350.50 $0.00 $0.00 $0.00",
                           "July August September October November December",
                           "$0.00 $0.00 $0.00 $0.00 $0.00 $1,200.00", "Year End Balances", "2024", "$1,000.00", "2025",
                           "$1,605.00"})
                  + disclaimer);
    // The graphs did not fit under the tables: both on the next page, the year-end graph 4 inches
    // and two lines below the month-end graph, above the disclaimer.
    EXPECT_EQ(w.pages().pages[1].lines(), disclaimer);
    EXPECT_TRUE(picturesOf(w.pages().pages[0]).isEmpty());
    const auto pictures = picturesOf(w.pages().pages[1]);
    ASSERT_EQ(pictures.size(), 2);
    // Sizes are in inches. The tops of the two graphs lie more than 4 inches apart for a picture
    // 3.5 high, the rest being the gap and the two lines.
    EXPECT_EQ(pictures[0]->rect.size(), QSizeF(7, 3.5));
    EXPECT_DOUBLE_EQ(pictures[0]->rect.left(), 0.5);
    EXPECT_GT(pictures[1]->rect.top() - pictures[0]->rect.top(), 4);
    EXPECT_LT(pictures[1]->rect.top() - pictures[0]->rect.top(), 4.5);
    EXPECT_LT(pictures[1]->rect.bottom(), w.pages().pages[1].find("First disclaimer line")->top());

    ASSERT_EQ(w.printedGraphs().size(), 2);
    const LineGraph &month = w.printedGraphs()[0];
    EXPECT_EQ(month.title, "Month End Balance History for 2025");
    // Months with a total of 0 get no point. 2025 is a past year on the fixed day, so March shows
    // its own month-end total and not the total of the list.
    EXPECT_EQ(month.labels, (QStringList{"February", "March", "December"}));
    EXPECT_EQ(month.color, QColor(Qt::red));
    EXPECT_EQ(month.depth, 15);
    const LineGraph &year = w.printedGraphs()[1];
    EXPECT_EQ(year.title, "Year End Balances for: 2024 - 2025");
    EXPECT_EQ(year.values, (QList<double>{1000, 1605}));
    EXPECT_EQ(w.reportTotal(), *Currency::parse(u"2300.25"));
    EXPECT_TRUE(w.cmdGOpts->isEnabled());
}

TEST(YtdWindow, ABrokerWithAContactPrintsItAndTheAddressOnTheNextLine)
{
    Office o;
    // The change is made before the window prints. Emptying the second address line as well makes
    // "Floor 2" disappear without leaving a blank line.
    o.ctx.dbSYS.execute("UPDATE BROKERS SET Contact = 'Ann Reyes', Address2 = ''");
    Window w(o.ctx);
    // With both tables and both graphs off the statement fits one page, and the printed graph list
    // stays empty.
    w.chkBalHst->setChecked(false);
    w.chkYearBalHst->setChecked(false);
    w.chkGraph->setChecked(false);
    w.chkYearGraph->setChecked(false);
    w.choose(10);
    w.set(ytd::Kind::VariableLife, 2025, 3, 2025, 2025);
    w.print();
    ASSERT_EQ(w.pages().pageCount(), 1);
    const QStringList lines = w.pages().pages[0].lines();
    // The slice starts after the report title and covers the ten lines of the kind, the person and
    // the agent's block.
    EXPECT_EQ(lines.mid(1, 10), QStringList({"Variable Life", "Ann Q. Reed", "1 Main St", "Bath, ME 04530",
                                             "Agent / Representative", "Harbor Securities Sam Agent",
                                             "Ann Reyes 207-555-0199", "1 Dock St", "Portland ME 04101", "207-555-0100"}));
    // A policy without sub-accounts: no units, no value, no date.
    EXPECT_TRUE(lines.contains("Elm Mutual Elm VUL 0.00 $0.00 N/A"));
    EXPECT_TRUE(w.printedGraphs().isEmpty());
    EXPECT_FALSE(w.cmdGOpts->isEnabled());
}

TEST(YtdWindow, CurrentYearMonthsFromTheReportMonthOnAreZeroAndTheGraphCarriesTheListTotal)
{
    Office o;   // today is March 9, 2026
    o.history(3, 10, 1, "F-100", "FUND1", 2026, 1, 30, "1000");
    o.history(3, 10, 1, "F-100", "FUND1", 2026, 2, 27, "1100");
    // March has not ended on March 9, so this row must not reach the table, and neither must the
    // April one. Without that rule the line would show $1,150.00 and $1,175.00.
    o.history(3, 10, 1, "F-100", "FUND1", 2026, 3, 5, "1150");
    o.history(3, 10, 1, "F-100", "FUND1", 2026, 4, 5, "1175");
    Window w(o.ctx);
    w.chkYearBalHst->setChecked(false);
    w.chkYearGraph->setChecked(false);
    w.choose(10);
    // Nothing was set, so the report year and month come from the clock. The kind is left at its
    // default too, which is mutual funds.
    EXPECT_EQ(w.reportYear(), 2026);
    EXPECT_EQ(w.reportMonth(), 3);
    w.print();
    const QStringList lines = w.allLines();
    EXPECT_TRUE(lines.contains("$1,000.00 $1,100.00 $0.00 $0.00 $0.00 $0.00")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("$0.00 $0.00 $0.00 $0.00 $0.00 $0.00"));
    // The list total is 1,500.25 + 800 = 2,300.25. Less February's 1,100 that is 1,200.25, and
    // less the 1,200 of December 2025 it is 1,100.25.
    EXPECT_TRUE(lines.contains("Change from last month: $1,200.25"));
    EXPECT_TRUE(lines.contains("Change from last year: $1,100.25"));
    ASSERT_EQ(w.printedGraphs().size(), 1);
    const LineGraph &g = w.printedGraphs()[0];
    EXPECT_EQ(g.labels, (QStringList{"January", "February", "March"}));
    // March carries the list total of 2,300.25 although the table shows $0.00 for it, and as the
    // highest point it sets the top of the axis.
    EXPECT_EQ(g.values, (QList<double>{1000, 1100, 2300.25}));
    EXPECT_EQ(g.axisMax, 2300.25);
}

TEST(YtdWindow, EachKindsPickListListsThePersonsHoldingsAllSelected)
{
    Office o;
    // The keys are sequence numbers except for fixed annuities, which are chosen by their number:
    // FA-9 has sequence number 4, but its key is "FA-9".
    const struct
    {
        ytd::Kind kind;
        const char *caption;
        QStringList columns;
        QStringList keys;
    } cases[] = {
        {ytd::Kind::MutualFunds, "Fund Selection", {"Number", "ProductType", "Company", "CurrentValue"}, {"1", "2"}},
        {ytd::Kind::VariableAnnuities, "Variable Annuity Select", {"Number", "ProductType", "CurrentSV", "SVAsOf"}, {"1"}},
        {ytd::Kind::FixedAnnuities, "Annuity Selection", {"Number", "ProductType", "Company", "CurrentValue"}, {"FA-9"}},
        {ytd::Kind::VariableLife, "Variable Life Select", {"Number", "ProductType", "Company"}, {"2"}},
    };
    Window w(o.ctx);
    w.choose(10);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        w.set(c.kind, 2025, 3, 2025, 2025);
        // The findings are kept outside the handler because the dialog is read while it is open
        // and compared after the print has returned.
        QString caption;
        QStringList columns;
        QStringList preselected;
        w.print([&](ProductPickList *d) {
            caption = d->windowTitle();
            // The grid also has hidden columns; those are skipped so that the comparison covers
            // what the user sees.
            for (int i = 0; i < d->grid->model()->columnCount(); ++i)
                if (!d->grid->isColumnHidden(i))
                    columns << d->grid->model()->headerData(i, Qt::Horizontal).toString();
            preselected = d->selectedKeys();
            d->cmdOK->click();
        });
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(preselected, c.keys);
        EXPECT_EQ(SelectedProductList, c.keys);
    }

    // A row taken out of the selection is left out; "&Select All" puts every row back.
    w.set(ytd::Kind::MutualFunds, 2025, 3, 2025, 2025);
    // The Rows flag widens the deselection from one cell to the whole row. The first row is fund
    // 1, which leaves key 2 alone.
    w.print([](ProductPickList *d) {
        d->grid->selectionModel()->select(d->grid->model()->index(0, 0),
                                          QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        d->cmdOK->click();
    });
    EXPECT_EQ(SelectedProductList, QStringList{"2"});
    EXPECT_FALSE(w.allLines().contains("Atlas Funds Atlas Growth 11.6250 $1,500.25 03/31/2025"));
    EXPECT_TRUE(w.allLines().contains("Totals: 0.0000 $800.00"));
    // Clearing first makes sure that the button, and not the selection the list opens with, brings
    // both rows back.
    w.print([](ProductPickList *d) {
        d->grid->clearSelection();
        d->cmdSelectAll->click();
        d->cmdOK->click();
    });
    EXPECT_EQ(SelectedProductList, (QStringList{"1", "2"}));
}

TEST(YtdWindow, WithoutAPickedProductNothingIsPrinted)
{
    Office o;
    // The messages are caught from here on, so the notice about the missing product can be read
    // back and does not hold up the run.
    testsupport::ScriptedMessages messages;
    Window w(o.ctx);
    // A person without variable annuities: an empty list.
    w.choose(11);
    w.set(ytd::Kind::VariableAnnuities, 2025, 3, 2025, 2025);
    // Starting at -1 tells an empty list from a list that did not open, since both would otherwise
    // read 0.
    int rows = -1;
    w.print([&](ProductPickList *d) {
        rows = d->grid->model()->rowCount();
        d->cmdOK->click();
    });
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(w.lastJob(), nullptr);
    EXPECT_EQ(messages.lastText(), "You must select at least one product to report on.");
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Information);

    // A list closed by its close box after an earlier run chose products: nothing new is printed.
    w.choose(10);
    w.set(ytd::Kind::MutualFunds, 2025, 3, 2025, 2025);
    w.print();
    // The pointer is kept for comparison: if the second run had made a new job, the last job would
    // differ from it.
    const report::PrintJob *printed = w.lastJob();
    ASSERT_NE(printed, nullptr);
    // Emptied so that the list of texts checked below holds the second run's message alone.
    messages.clear();
    w.print([](ProductPickList *d) { d->close(); });
    // The earlier run had chosen funds 1 and 2. Closing the list must drop that choice, or the old
    // products would be printed again.
    EXPECT_TRUE(SelectedProductList.isEmpty());
    EXPECT_EQ(w.lastJob(), printed);
    EXPECT_EQ(messages.texts(), QStringList{"You must select at least one product to report on."});
}

TEST(YtdWindow, FixedAnnuitiesHaveNoUnitsATotalLineAndNoTablesOrGraphs)
{
    Office o;
    Window w(o.ctx);
    w.choose(10);
    // The tables and graphs are still ticked and six years are asked for, yet one page is
    // expected, because the kind itself rules them out.
    w.set(ytd::Kind::FixedAnnuities, 2025, 3, 2020, 2025);
    w.print();
    ASSERT_EQ(w.pages().pageCount(), 1);
    const QStringList lines = w.pages().pages[0].lines();
    // Eleven lines of title, kind, person and agent's block come before the list. The columns here
    // leave out the units.
    EXPECT_EQ(lines.mid(11), QStringList({"Company Product Type Value As Of",
                                          "Dune Annuity Dune Fixed 5 $5,000.00 12/31/2025", "Total: $5,000.00",
                                          "First disclaimer line", "Second disclaimer line", "03/09/2026"}));
    EXPECT_TRUE(picturesOf(w.pages().pages[0]).isEmpty());
    EXPECT_FALSE(w.cmdGOpts->isEnabled());
    // The value and date columns are left-aligned at 6.5 and 7.5 inches.
    EXPECT_NEAR(w.pages().pages[0].find("$5,000.00")->left(), 6.5, 1e-6);
    EXPECT_NEAR(w.pages().pages[0].find("12/31/2025")->left(), 7.5, 1e-6);
}

TEST(YtdWindow, ALongListRepeatsItsColumnHeaderOnEveryPageAndKeepsRoomForTheDisclaimer)
{
    Office o;
    o.addPerson(12, 0, "Many Funds", {{"LastName", "Funds"}});
    // Ninety funds worth 1 each and without deposits: the total must be $90.00 with 0.0000 units,
    // and the list has to run over several pages.
    for (int seq = 1; seq <= 90; ++seq)
        o.addRow(o.ctx.dbPELK, "STOCK", {{"ClientID", 12}, {"DependentID", 0}, {"SequenceNo", seq},
                                         {"Number", QStringLiteral("N%1").arg(seq)}, {"Company", QStringLiteral("Company %1").arg(seq)},
                                         {"ProductType", "A fund name long enough to be cut at two inches"},
                                         {"CurrentValue", "1"}});
    Window w(o.ctx);
    w.choose(12);
    w.set(ytd::Kind::MutualFunds, 2025, 3, 2025, 2025);
    w.print();
    const report::Document &doc = w.pages();
    ASSERT_GE(doc.pageCount(), 3);
    int products = 0;
    for (int i = 0; i < doc.pageCount(); ++i) {
        SCOPED_TRACE(i + 1);
        const report::Page &page = doc.pages[i];
        const QStringList lines = page.lines();
        // The number after "Company" separates the fund rows from the column header, which starts
        // with the same word.
        const int here = int(lines.filter(QRegularExpression("^Company \\d+ ")).size());
        products += here;
        // A page that carries just tables or graphs needs no column header, so the check is tied
        // to pages with at least one fund.
        if (here > 0) {
            EXPECT_TRUE(lines.contains("Company Product Type Units Value As Of"));
        }
        EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{"First disclaimer line", "Second disclaimer line", "03/09/2026"}));
        // The lowest point of a text is its baseline plus the descent, and it must not pass 10.5
        // inches. The small allowance is for rounding in floating point.
        for (const report::TextItem &t : page.texts()) {
            EXPECT_LE(t.baseline() + t.descent, 10.5 + 1e-6);
            // The fund's name is cut to two inches.
            if (t.text.startsWith("A fund name")) {
                EXPECT_LE(t.right() - t.left(), 2 + 1e-6);
            }
        }
    }
    // The count over all pages shows that no fund was lost or printed twice at a page break.
    EXPECT_EQ(products, 90);
    EXPECT_EQ(w.allLines().filter("Totals: 0.0000 $90.00").size(), 1);
}

TEST(YtdWindow, TheYearEndGraphStartsAtThePrintPositionWhenNoMonthEndGraphIsDrawn)
{
    Office o;
    Window w(o.ctx);
    w.chkBalHst->setChecked(false);
    w.chkGraph->setChecked(false);
    w.choose(10);
    w.set(ytd::Kind::MutualFunds, 2025, 3, 2024, 2024);
    w.print();
    ASSERT_EQ(w.pages().pageCount(), 1);
    const report::Page &page = w.pages().pages[0];
    const auto pictures = picturesOf(page);
    ASSERT_EQ(pictures.size(), 1);
    // With one year asked for, its amount is the last line of the table. The graph has to begin
    // within half an inch of it instead of 4 inches lower, where it would stand under a month-end
    // graph.
    const double tableBottom = page.find("$1,000.00")->baseline();
    EXPECT_GT(pictures[0]->rect.top(), tableBottom);
    EXPECT_LT(pictures[0]->rect.top(), tableBottom + 0.5);
    // The disclaimer stays clear of the graph.
    EXPECT_GT(page.find("First disclaimer line")->top(), pictures[0]->rect.bottom());
    ASSERT_EQ(w.printedGraphs().size(), 1);
    EXPECT_EQ(w.printedGraphs()[0].title, "Year End Balances for: 2024 - 2024");
}

TEST(YtdWindow, GraphOptionsPreviewsTheMonthTotalsAndOkKeepsColourAndDepth)
{
    Office o;
    Window w(o.ctx);
    w.choose(10);
    w.set(ytd::Kind::MutualFunds, 2025, 3, 2025, 2025);
    // The options button is disabled until graphs have been printed, so this print is a
    // precondition for everything below.
    w.print();
    ASSERT_TRUE(w.cmdGOpts->isEnabled());

    // Opened and closed with OK, untouched: colour and depth stay.
    int points = -1;
    QStringList labels;
    testsupport::whenModal<TfrmLineOpts>([&](TfrmLineOpts *d) {
        points = d->Preview.Series1->count();
        labels = d->Preview.BottomAxis->categories();
        EXPECT_EQ(d->windowTitle(), "Graph Options");
        EXPECT_EQ(d->zBar->value(), 15);
        EXPECT_EQ(d->pendingColor(), QColor(Qt::red));
        d->cmdOK->click();
    });
    w.cmdGOpts->click();
    // The preview takes the months above 0 of the chosen funds: February, March and December.
    EXPECT_EQ(points, 3);
    EXPECT_EQ(labels, (QStringList{"February", "March", "December"}));
    EXPECT_EQ(LineGraphColor, QColor(Qt::red));
    EXPECT_EQ(LineGraphDepth, 15);
    // The month totals handed to the dialog through this global are gone once it has closed.
    EXPECT_TRUE(LineGraphMonthTotals.isEmpty());

    // A new depth and colour, then Cancel: nothing changes. A cancelled colour dialog changes nothing.
    testsupport::whenModal<TfrmLineOpts>([&](TfrmLineOpts *d) {
        // Both changes are made before Cancel, so that the check afterwards covers the depth as
        // well as the colour.
        d->zBar->setValue(40);
        // The colour dialog opens on top of the options dialog, so its handler is set inside the
        // outer one, again just before the click that opens it.
        testsupport::whenModal<QColorDialog>([](QColorDialog *c) { c->reject(); });
        d->cmdSelectColor->click();
        EXPECT_EQ(d->pendingColor(), QColor(Qt::red));
        testsupport::whenModal<QColorDialog>([](QColorDialog *c) {
            c->setCurrentColor(Qt::blue);
            c->accept();
        });
        d->cmdSelectColor->click();
        // An accepted colour is at first held by the dialog and shown in its preview; the global
        // colour changes with OK.
        EXPECT_EQ(d->pendingColor(), QColor(Qt::blue));
        EXPECT_EQ(d->Preview.Series1->pen().color(), QColor(Qt::blue));
        d->cmdCancel->click();
    });
    w.cmdGOpts->click();
    EXPECT_EQ(LineGraphColor, QColor(Qt::red));
    EXPECT_EQ(LineGraphDepth, 15);

    // The same with OK: the next graphs have them.
    testsupport::whenModal<TfrmLineOpts>([&](TfrmLineOpts *d) {
        d->zBar->setValue(40);
        testsupport::whenModal<QColorDialog>([](QColorDialog *c) {
            c->setCurrentColor(Qt::blue);
            c->accept();
        });
        d->cmdSelectColor->click();
        d->cmdOK->click();
    });
    w.cmdGOpts->click();
    EXPECT_EQ(LineGraphColor, QColor(Qt::blue));
    EXPECT_EQ(LineGraphDepth, 40);
    // The new colour and depth apply to graphs drawn from now on, so the statement has to be
    // printed again to see them.
    w.print();
    ASSERT_FALSE(w.printedGraphs().isEmpty());
    EXPECT_EQ(w.printedGraphs()[0].color, QColor(Qt::blue));
    EXPECT_EQ(w.printedGraphs()[0].depth, 40);

    // Fixed annuities have no history: the preview has no points.
    w.set(ytd::Kind::FixedAnnuities, 2025, 3, 2025, 2025);
    // No print follows the change of kind, so the button is still enabled from the mutual funds.
    // The preview goes by the kind chosen now, not by the one printed last.
    testsupport::whenModal<TfrmLineOpts>([&](TfrmLineOpts *d) {
        points = d->Preview.Series1->count();
        d->cmdCancel->click();
    });
    w.cmdGOpts->click();
    EXPECT_EQ(points, 0);
}

TEST(YtdWindow, OpensFromTheReportCenterWithARedLineOfDepth15AndKeepsItsSettings)
{
    Office o;
    // A dependent of client 10, added so that the grid has to list dependents beside clients.
    // Other Person comes first there by name, although added after Reed Ann.
    o.addPerson(10, 1, "Reed Tim", {{"FirstName", "Tim"}, {"LastName", "Reed"}});
    TfrmMain rc(o.ctx);
    // Values other than the defaults are set first, so that red and 15 afterwards can have come
    // just from opening the window.
    LineGraphColor = Qt::green;
    LineGraphDepth = 60;
    ASSERT_TRUE(rc.YTDReport1->isEnabled());
    rc.YTDReport1->trigger();
    auto *w = qobject_cast<TfrmYTD *>(rc.reportWindow(ReportId::YTDReport));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Year to Date Report");
    EXPECT_FALSE(rc.YTDReport1->isEnabled());
    EXPECT_EQ(LineGraphColor, QColor(Qt::red));
    EXPECT_EQ(LineGraphDepth, 15);
    // Clients and dependents, by name.
    QStringList names, headers;
    for (int row = 0; row < w->clientGrid->model()->rowCount(); ++row)
        names << w->clientGrid->model()->index(row, 0).data().toString();
    for (int col = 0; col < 3; ++col)
        headers << w->clientGrid->model()->headerData(col, Qt::Horizontal).toString();
    EXPECT_EQ(names, (QStringList{"Other Person", "Reed Ann", "Reed Tim"}));
    EXPECT_EQ(headers, (QStringList{"Name", "Client ID", "Dep. ID"}));
    // The year lists run to this year.
    EXPECT_EQ(w->cboYear->itemText(0), "1997");
    // The last year is taken from the fixed clock; the report years start at 1997, the year-end
    // range at 1985.
    EXPECT_EQ(w->cboYear->itemText(w->cboYear->count() - 1), "2026");
    EXPECT_EQ(w->cboYearFrom->itemText(0), "1985");
    EXPECT_EQ(w->cboYearTo->currentText(), "2026");
    EXPECT_TRUE(w->chkBalHst->isChecked() && w->chkGraph->isChecked() && w->chkYearBalHst->isChecked()
                && w->chkYearGraph->isChecked());

    // Button 3 is variable life, as the kind read back after reopening confirms. The settings are
    // changed from their defaults so that keeping them can be told from starting afresh.
    w->prodGroup->button(3)->setChecked(true);
    w->chkGraph->setChecked(false);
    w->chkYearBalHst->setChecked(false);
    w->close();
    // Deferred deletion normally waits for the event loop. Sending the events here destroys the
    // closed window at once, which must be done before the menu entry is expected to be enabled
    // again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(rc.YTDReport1->isEnabled());
    rc.YTDReport1->trigger();
    // The old pointer belongs to the deleted window, so the new one is fetched before anything is
    // read.
    w = qobject_cast<TfrmYTD *>(rc.reportWindow(ReportId::YTDReport));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->kind(), ytd::Kind::VariableLife);
    EXPECT_FALSE(w->chkGraph->isChecked());
    EXPECT_FALSE(w->chkYearBalHst->isChecked());
    // Boxes left ticked must come back ticked: each setting is kept for itself.
    EXPECT_TRUE(w->chkBalHst->isChecked());
    EXPECT_TRUE(w->chkYearGraph->isChecked());
    w->close();
}
