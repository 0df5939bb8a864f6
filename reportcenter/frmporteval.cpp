/*
 * Prints a landscape statement of how one person's holdings performed over a chosen period,
 * grouped by investment class, and supplies the window where the client, the dates and the percent
 * method are picked. beforePrint() checks the input and fixes the period and mode in members,
 * buildWorkData() reads the balance history for that period, and printBody() loads the holdings
 * and prints heads, class blocks and grand totals. A holding's figures add into its class totals,
 * and those add into m_grand. Body lines are printed by stepping through tab stops from left to
 * right, so the order of the print calls must match kBodyCells. CheckForNewPage() breaks the page
 * between holdings and before the grand totals.
 */
#include "reportcenter/frmporteval.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>

#include "platform/os/clock.h"
#include "platform/report/report.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "reportcenter/reportcenterglobals.h"
#include "shell/core/appcontext.h"

namespace reportcenter {

using namespace performance;
using report::Align;

namespace {

// Used to show the dates, to store them and to read them back; storedDate() and closeEvent() have
// to agree on it, or a kept date no longer parses.
const QString kDateFormat = QStringLiteral("M/d/yyyy");

// Rules are thin: two of them 0.02 in apart must read as a double line.
constexpr double kRulePen = 2.0 / 300;
constexpr double kPageWidth = 11.0;
// A page with this many lines left (or fewer) takes no more holdings.
constexpr int kBreakLines = 8;
// The header's lines are centred in this cell (on the middle of the landscape page).
constexpr double kCentreCell = 5.0;

// Builds a stop for a cell that starts at `left` and is `width` inches wide. Right-aligned text
// therefore ends at left + width: the purchase date, at 4.50 with the default width of 1.0, ends
// at 5.50. PrintDoubleLine() relies on that default of 1.0 to find a column's right edge.
report::TabStop cell(double left, Align align, double width = 1.0)
{
    report::TabStop t;
    t.pos = left;
    t.align = align;
    t.width = width;
    // A heading or title is never cut; where a value has a width to keep to, it is cut before it
    // is printed.
    t.cut = false;
    return t;
}

// The body's twelve cells: left edge, alignment, and the width a text is cut to (0: not cut).
struct BodyCell
{
    double left;
    Align align;
    // Keeps a text out of its neighbour. A fund name cut to 1.75 ends by 0.65 + 1.75 = 2.40, left
    // of the allocation's right edge at 2.75. A purchase date cut to 0.75 starts no further left
    // than 5.50 - 0.75 = 4.75, which is where the withdrawals end.
    double cutTo;
};
constexpr BodyCell kBodyCells[] = {
    {0.50, Align::Left, 0},     // class heading
    {0.65, Align::Left, 1.75},  // fund name; "Totals:"
    {1.75, Align::Right, 0},    // allocation
    {2.75, Align::Right, 0},    // contributions
    {3.75, Align::Right, 0},    // withdrawals
    {4.50, Align::Right, 0.75}, // purchase date
    {5.45, Align::Right, 0},    // cost basis
    {6.25, Align::Right, 0},    // beginning value
    {7.25, Align::Right, 0},    // ending value
    {7.75, Align::Right, 0},    // empty
    {8.25, Align::Right, 0},    // gain or loss
    {9.25, Align::Right, 0},    // percent change
};
// Indexes kBodyCells, so the two must keep the same order and length. AllocationCol and Spare are
// stepped over on a total line.
enum BodyColumn { ClassName, FundName, AllocationCol, Contributions, Withdrawals, PurchaseDate, CostBasis, Beginning,
                  Ending, Spare, Gain, PercentChange };
// The columns a total line sums, ruled twice above it.
constexpr BodyColumn kRuledColumns[] = {Contributions, Withdrawals, CostBasis, Beginning, Ending, Gain, PercentChange};

// The heads: eleven right-aligned cells but the first, none over the fund name; the cost-basis
// head sits 0.2 in left of its column.
struct HeadCell
{
    double left;
    Align align;
    const char *line1;
    const char *line2;
};
// One entry is one tab stop, and printBodyHeader() goes through the table once for each of the two
// lines. An empty text still has to be printed, because it uses up its stop; without it the later
// heads would move one column to the left.
constexpr HeadCell kHeadCells[] = {
    {0.50, Align::Left, "Classification of", "Investments"},
    {1.75, Align::Right, "Allocation", "%"},
    {2.75, Align::Right, "Contributions", ""},
    {3.75, Align::Right, "Withdrawls", ""},
    {4.50, Align::Right, "Purchase", "Date"},
    {5.25, Align::Right, "Cost", "Basis"},
    {6.25, Align::Right, "Beginning", "Value"},
    {7.25, Align::Right, "Ending", "Value"},
    {7.75, Align::Right, "", ""},
    {8.25, Align::Right, "Gain /", "Loss"},
    {9.25, Align::Right, "Percent", "Change"},
};

// The grid's number columns read centred.
class CentredDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call fills the option from the model, alignment included, so the centring has
        // to come after it or it would be overwritten.
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignCenter;
    }
};

// Describes to StatementWindow how this report's window differs from other statements.
// columnShares and gridTitles each hold three entries, one for each grid column; the constructor
// centres columns 1 and 2, the two ID columns.
StatementSetup portEvalSetup()
{
    StatementSetup s;
    s.title = QStringLiteral("Portfolio Performance");
    s.storageSection = QStringLiteral("Portfolio Performance");
    s.hasDeselectAll = true;
    s.columnShares = {65, 15, 12};
    s.listsDependents = true;
    s.includesDependents = true;
    s.gridTitles = {QStringLiteral("Name"), QStringLiteral("Client ID"), QStringLiteral("Dep. ID")};
    s.hasReportInfo = true;
    s.aboutReport = {TfrmPortEval::Description()};
    return s;
}

// An empty or unreadable text gives an invalid date and so the fallback, which covers a first run
// with nothing stored.
QDate storedDate(const QString &text, const QDate &fallback)
{
    const QDate d = QDate::fromString(text, kDateFormat);
    return d.isValid() ? d : fallback;
}

} // namespace

TfrmPortEval::TfrmPortEval(AppContext &ctx, QWidget *owner) : StatementWindow(ctx, owner, portEvalSetup())
{
    setObjectName(QStringLiteral("frmPortEval"));
    ReportOutput.orientation = QPageLayout::Landscape;
    ReportOutput.leftMargin = 0.5;
    ReportOutput.topMargin = 0.5;
    ReportOutput.rightMargin = 0.5;
    ReportOutput.bottomMargin = 0.75;

    // The title is set only when the check box sits directly in a group box; with another parent
    // the cast gives null and the caption is left alone.
    if (auto *search = qobject_cast<QGroupBox *>(chkName->parentWidget()))
        search->setTitle(QStringLiteral("&Quick Search"));
    // The view does not take ownership of a column delegate, so the grid is made its parent and
    // frees it. One delegate serves both columns.
    auto *centred = new CentredDelegate(clientGrid);
    clientGrid->setItemDelegateForColumn(1, centred);
    clientGrid->setItemDelegateForColumn(2, centred);

    auto *options = new QWidget(this);
    auto *period = new QGroupBox(QStringLiteral("Evalutaion Period"), options);
    const QDate today = os::today();
    dateStart = new QDateEdit(today, period);
    dateEnd = new QDateEdit(today, period);
    auto *fromLabel = new QLabel(QStringLiteral("From:"), period);
    auto *toLabel = new QLabel(QStringLiteral("To: "), period);
    fromLabel->setBuddy(dateStart);
    toLabel->setBuddy(dateEnd);
    auto *periodLayout = new QHBoxLayout(period);
    for (QDateEdit *edit : {dateStart, dateEnd}) {
        edit->setDisplayFormat(kDateFormat);
        edit->setCalendarPopup(true);
    }
    dateStart->setObjectName(QStringLiteral("dateStart"));
    dateEnd->setObjectName(QStringLiteral("dateEnd"));
    periodLayout->addWidget(fromLabel);
    periodLayout->addWidget(dateStart, 1);
    periodLayout->addWidget(toLabel);
    periodLayout->addWidget(dateEnd, 1);

    grpPercentChange = new QGroupBox(QStringLiteral("Percent Change"), options);
    grpPercentChange->setObjectName(QStringLiteral("grpPercentChange"));
    // The two buttons share a parent, so Qt makes them exclusive: checking one clears the other,
    // and percentMode() needs to look at only one of them.
    optAutoSelect = new QRadioButton(QStringLiteral("Auto-Select"), grpPercentChange);
    optUseBalanceHistory = new QRadioButton(QStringLiteral("Use Balance History"), grpPercentChange);
    auto *percentLayout = new QHBoxLayout(grpPercentChange);
    percentLayout->addWidget(optAutoSelect);
    percentLayout->addWidget(optUseBalanceHistory);

    auto *optionsLayout = new QHBoxLayout(options);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->addWidget(period, 1);
    optionsLayout->addWidget(grpPercentChange);
    addOptions(options);

    statusText = new QLabel(QStringLiteral("Portfolio Performance [Quorvin Software]"), StatusBar1);
    StatusBar1->insertWidget(1, statusText, 1);

    // Restores what closeEvent() kept. Dates fall back to today, and a percent choice other than
    // 1, or none at all, selects Auto-Select.
    const ui::FormStorage &kept = formStorage();
    dateStart->setDate(storedDate(kept.readString(QStringLiteral("dateStart")), today));
    dateEnd->setDate(storedDate(kept.readString(QStringLiteral("dateEnd")), today));
    (kept.readInteger(QStringLiteral("grpPercentChange"), 0) == 1 ? optUseBalanceHistory : optAutoSelect)->setChecked(true);
}

TfrmPortEval::~TfrmPortEval() = default;

QString TfrmPortEval::Description()
{
    return QStringLiteral("This report breaks stocks / mutual funds down into their individual investment classes and "
                          "reports allocationand return on your investments.");
}

Period TfrmPortEval::period() const
{
    return Period{dateStart->date(), dateEnd->date()};
}

PercentMode TfrmPortEval::percentMode() const
{
    return optUseBalanceHistory->isChecked() ? PercentMode::UseBalanceHistory : PercentMode::AutoSelect;
}

// The centre is that of the stop the titles are printed in: 5.0 plus half its 1.0 width gives 5.5,
// the middle of the 11 inch page. PrintBrokerInfo() also takes its right-hand stop from rightEdge.
StatementLayout TfrmPortEval::layout() const
{
    StatementLayout l;
    l.title = QStringLiteral("Portfolio  Performance");
    l.centre = kCentreCell + 0.5;
    l.rightEdge = 10.0;
    return l;
}

// Returning false refuses the print after telling the user why. A period whose two dates are equal
// is accepted as a single day.
bool TfrmPortEval::beforePrint(const QList<PersonKey> &chosen)
{
    Q_UNUSED(chosen);
    if (clientGrid->selectionModel()->selectedRows().isEmpty()) {
        ui::showError(QStringLiteral("Please select a client to report on."), this);
        return false;
    }
    if (dateStart->date() > dateEnd->date()) {
        // A period that ends before it starts holds no day: every figure would read "N/A".
        ui::showError(QStringLiteral("The evaluation period ends before it starts. Please enter a \"From:\" date "
                                     "that is not after the \"To:\" date."),
                      this);
        dateStart->setFocus();
        return false;
    }
    // Copied here so that the work data, the heads and the figures of one run use the same period
    // and mode, whatever the controls show later.
    m_period = period();
    m_mode = percentMode();
    return true;
}

// The history is read for the period alone, not for a person, and PrintIClass() hands it whole to
// HoldingLine() for each holding. m_period must already be set by beforePrint().
void TfrmPortEval::buildWorkData(const QList<PersonKey> &persons)
{
    Q_UNUSED(persons);
    m_history = ReadBalanceHistory(context().dbPELK, m_period);
}

void TfrmPortEval::closeWorkData()
{
    m_history.clear();
    // clear() may keep the allocated memory; this asks for it to be given back while the window
    // stays open.
    m_history.shrink_to_fit();
    m_stocks.clear();
}

// Loads the holdings of m_person, which must be set first, and derives from them the class list
// and the total that allocations are measured against. The calculation's warnings are appended to
// ReportWarningList.
void TfrmPortEval::CalcTotalFunds()
{
    m_stocks = ReadStocks(context().dbPELK, m_person.ClientID, m_person.DependentID);
    // The namespace has to be spelled out: inside the class the plain name finds this method, not
    // the function.
    m_funds = performance::CalcTotalFunds(m_person.SearchName, m_stocks);
    ReportWarningList << m_funds.warnings;
}

// Prints for the first person only, so `persons` must not be empty. The grand totals are reset
// here because they would otherwise carry over from an earlier statement.
void TfrmPortEval::printBody(report::Report &r, const QList<StatementPerson> &persons)
{
    m_person = persons.first();
    m_grand = Totals{};
    // Has to run before PrintInvestments(), which goes through m_funds.classes and m_stocks.
    CalcTotalFunds();
    printBodyHeader(r);
    PrintInvestments(r);
    PrintGTotals(r);
}

void TfrmPortEval::PrintReportHeader(report::Report &r, const QList<StatementPerson> &persons)
{
    const StatementPerson &p = persons.first();
    r.clearTabs();
    r.setTab(cell(kCentreCell, Align::Center));
    Fonts.apply(r, Section::ReportTitle);
    r.newLine();
    r.printTabbed(QStringLiteral("\t") + layout().title);
    r.newLines(2);
    Fonts.apply(r, Section::clientInformation);
    r.printTab(personNameLine(p));
    r.newLine();
    r.printTab(p.Address1);
    r.newLine();
    // An empty second address line is left out entirely, so that no gap opens above the city.
    if (!p.Address2.isEmpty()) {
        r.printTab(p.Address2);
        r.newLine();
    }
    r.printTab(p.City + QStringLiteral(", ") + p.State + QLatin1Char(' ') + p.ZipCode);
}

// Lays out two columns with one left and one right stop. A line prints its left text first and
// then its right one; the fonts differ, so each helper sets its own before printing.
void TfrmPortEval::PrintBrokerInfo(report::Report &r, const StatementPerson &person)
{
    const StatementAgent agent = readAgent(context().dbPELK, person.AgentName);
    const BrokerDealer &b = broker();
    r.clearTabs();
    r.setTab(0.5, Align::Left);
    r.setTab(layout().rightEdge, Align::Right);
    const auto left = [&](const QString &text) {
        Fonts.apply(r, Section::brokerInformation);
        r.printTab(text);
    };
    const auto right = [&](const QString &text) {
        Fonts.apply(r, Section::AgentInformation);
        r.printTab(text);
    };
    r.newLine();
    Fonts.apply(r, Section::AgentInformation);
    // Steps over the left stop so that the caption lands at the right edge.
    r.tab();
    r.printTab(QStringLiteral("Agent / Representative"));
    r.newLine();
    left(b.Name);
    if (!agent.Name.isEmpty())
        right(agent.Name);
    r.newLine();
    left(b.Contact);
    right(agent.Phone1);
    r.newLine();
    left(b.Address1);
    r.newLine();
    left(b.City + QStringLiteral(", ") + b.State + QLatin1Char(' ') + b.ZipCode);
    r.newLine();
    left(b.Phone1);
}

// Also called after a page break, so it sets up its own pen, font and stops. It leaves the stops
// of the heads in place, and body lines need SetIClassTabs() afterwards.
void TfrmPortEval::printBodyHeader(report::Report &r)
{
    r.setPenWidth(kRulePen);
    r.newLines(2);
    Fonts.apply(r, Section::BodyHeader);
    r.clearTabs();
    r.setTab(cell(kCentreCell, Align::Center));
    r.printTab(QStringLiteral("Evaluation Period"));
    r.newLine();
    r.printTab(m_period.start.toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral(" - ")
               + m_period.end.toString(QStringLiteral("MM/dd/yyyy")));
    r.rule(0, kPageWidth, r.yPos() + 0.03);
    r.clearTabs();
    for (const HeadCell &h : kHeadCells)
        r.setTab(cell(h.left, h.align));
    r.newLine();
    for (const HeadCell &h : kHeadCells)
        r.printTab(QString::fromLatin1(h.line1));
    r.newLine();
    for (const HeadCell &h : kHeadCells)
        r.printTab(QString::fromLatin1(h.line2));
    r.rule(0, kPageWidth, r.yPos() + 0.03);
}

void TfrmPortEval::SetIClassTabs(report::Report &r)
{
    r.clearTabs();
    for (const BodyCell &c : kBodyCells)
        r.setTab(cell(c.left, c.align));
    // Applies to the class heading; PrintIClass() changes to the body font for the holdings.
    r.setFont(QStringLiteral("Arial"), 10);
}

// Classes come in the order of m_funds.classes. A class block ends on its totals line, so the new
// line is needed before the next heading.
void TfrmPortEval::PrintInvestments(report::Report &r)
{
    for (const QString &className : std::as_const(m_funds.classes)) {
        r.newLine();
        PrintIClass(r, className);
    }
}

// Prints the heading, then the holdings of this class picked out of m_stocks, then the ruled class
// totals, which are finally added to m_grand.
void TfrmPortEval::PrintIClass(report::Report &r, const QString &className)
{
    SetIClassTabs(r);
    r.printTab(className);
    r.newLine();
    Fonts.apply(r, Section::Body);
    // `column` only chooses the cut width; the position comes from the next tab stop. Calls must
    // follow the column order, with a bare tab() for a cell left empty.
    const auto put = [&r](BodyColumn column, const QString &text) {
        const double cutTo = kBodyCells[column].cutTo;
        r.printTab(cutTo > 0 ? r.fitText(text, cutTo) : text);
    };
    Totals classTotals;
    bool continued = false;
    db::Database &clientData = context().dbPELK;
    for (const StockRow &holding : m_stocks) {
        if (holding.IClass != className)
            continue;
        if (continued) {
            // The lines that go on to a new page print smaller, as the statement always has.
            r.setFont(QStringLiteral("Arial"), 8);
        }
        const std::vector<DepositRow> deposits = ReadDeposits(clientData, holding);
        // Prices are read only when they may be used: in Auto-Select mode and for a holding with
        // IsVyk set. Otherwise HoldingLine() gets an empty list.
        const bool byPrice = m_mode == PercentMode::AutoSelect && holding.IsVyk;
        const std::vector<PriceRow> prices = byPrice ? ReadPrices(clientData, holding, m_period) : std::vector<PriceRow>{};
        const HoldingFigures f = HoldingLine({holding, deposits, m_history, prices}, m_funds.TotalFunds, m_period, m_mode);
        // Steps over the class heading's cell.
        r.tab();
        put(FundName, holding.ProductType);
        put(AllocationCol, AllocationText(f.allocation));
        put(Contributions, MoneyText(f.contributions));
        put(Withdrawals, MoneyText(f.withdrawals));
        put(PurchaseDate, PurchaseDateText(holding.TxDate));
        put(CostBasis, MoneyText(f.costBasis));
        put(Beginning, BalanceText(f.beginning));
        put(Ending, BalanceText(f.ending));
        // Steps over the Spare cell, so that the gain lands under its head.
        r.tab();
        put(Gain, MoneyText(f.gain));
        put(PercentChange, PercentChangeText(f.percentChange));
        classTotals.add(f);
        // A break resets the font to Arial 10, so the flag makes the remaining holdings of this
        // class set their smaller font again. It starts as false for the next class.
        if (CheckForNewPage(r))
            continued = true;
        r.newLine();
        r.checkCancelled();
    }
    // The totals' font first, so that the rules keep clear of the totals also under the smaller
    // lines of a continued class.
    Fonts.apply(r, Section::Totals);
    r.newLine();
    PrintDoubleLine(r);
    r.newLine();
    // The class line has no caption and no percent change; its gain is the sum of the holdings'
    // gains.
    printTotalsLine(r, QString(), classTotals, MoneyText(classTotals.gain), QString());
    m_grand.add(classTotals);
}

// Fills all twelve stops in order: the class, allocation, purchase date and Spare cells are
// skipped, and empty texts for caption or percent still use up theirs. The caller sets the stops
// and the font.
void TfrmPortEval::printTotalsLine(report::Report &r, const QString &caption, const Totals &totals, const QString &gain,
                                   const QString &percent)
{
    r.tab();
    r.printTab(caption);
    r.tab();
    r.printTab(MoneyText(totals.contributions));
    r.printTab(MoneyText(totals.withdrawals));
    r.tab();
    r.printTab(MoneyText(totals.costBasis));
    r.printTab(MoneyText(totals.beginning));
    r.printTab(MoneyText(totals.ending));
    r.tab();
    r.printTab(gain);
    r.printTab(percent);
}

void TfrmPortEval::PrintGTotals(report::Report &r)
{
    SetIClassTabs(r);
    r.newLine();
    // Checked before the rules are drawn, so that they stay on the same page as the totals below
    // them.
    CheckForNewPage(r);
    PrintDoubleLine(r);
    r.newLine();
    // Set after the possible page break, which would have put Arial 10 back.
    Fonts.apply(r, Section::Totals);
    // Unlike a class line, the gain and the return are worked out from the summed totals by
    // PortfolioGain() and PortfolioReturn().
    printTotalsLine(r, QStringLiteral("Totals:"), m_grand, MoneyText(PortfolioGain(m_grand)),
                    PercentChangeText(PortfolioReturn(m_grand)));
    r.newLine();
}

void TfrmPortEval::PrintDoubleLine(report::Report &r)
{
    r.setPenWidth(kRulePen);
    for (BodyColumn column : kRuledColumns) {
        // The right edge of the one inch cell, where the figures end. For the contributions that
        // is 2.75 + 1.0 = 3.75, so both rules run from 3.05 to 3.75.
        const double right = kBodyCells[column].left + 1.0;
        for (double below : {0.03, 0.01})
            r.rule(right - 0.7, right, r.yPos() + below);
    }
}

// Returns true when it has started a new page: with 9 lines left printing goes on, with 8 the page
// is closed. Stops and font are then those of SetIClassTabs(), so a caller needing another font
// must set it again.
bool TfrmPortEval::CheckForNewPage(report::Report &r)
{
    if (r.linesLeft() > kBreakLines)
        return false;
    // Goes at the foot of the page being left, so it must come before newPage(); the lines held
    // back by kBreakLines give it room.
    PrintDisclaimer(r, true);
    r.newPage();
    r.newLine();
    printBodyHeader(r);
    // Must follow printBodyHeader(), which leaves the stops of the heads set.
    SetIClassTabs(r);
    r.newLines(2);
    return true;
}

void TfrmPortEval::closeEvent(QCloseEvent *event)
{
    // The choices are stored before the base class handles the close. The value 1 stands for Use
    // Balance History, as the constructor reads it.
    ui::FormStorage &kept = formStorage();
    kept.writeString(QStringLiteral("dateStart"), dateStart->date().toString(kDateFormat));
    kept.writeString(QStringLiteral("dateEnd"), dateEnd->date().toString(kDateFormat));
    kept.writeInteger(QStringLiteral("grpPercentChange"), optUseBalanceHistory->isChecked() ? 1 : 0);
    StatementWindow::closeEvent(event);
}

} // namespace reportcenter
