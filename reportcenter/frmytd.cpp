/*
 * Prints one person's products of a chosen kind with their totals and, for kinds that have a
 * history, month-end and year-end tables and line graphs. beforePrint() has the products picked
 * and freezes the options in m_run, which the printing methods read instead of the controls.
 * printBody() then runs the list, the tables and the graphs in that order, since the month graph
 * uses the total the list added up. Graphs and page breaks share m_graphBottom, the depth the
 * graphs reach on the current page. The graph options button works from the controls as they stand
 * when it is pressed.
 */
#include "reportcenter/frmytd.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/os/clock.h"
#include "platform/report/report.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "reportcenter/reportcenterglobals.h"
#include "reportcenter/ytdpicklists.h"
#include "shell/core/appcontext.h"

namespace reportcenter {

namespace {

using db::Currency;
using ytd::Kind;

// closeEvent() writes and the constructor reads the options under these names. With a changed name
// the stored value is no longer found and the default given at the read applies.
const QString kKindKey = QStringLiteral("prodGroup.ItemIndex");
const QString kGraphKey = QStringLiteral("chkGraph.Checked");
const QString kYearBalKey = QStringLiteral("chkYearBalHst.Checked");
const QString kYearGraphKey = QStringLiteral("chkYearGraph.Checked");
const QString kBalKey = QStringLiteral("chkBalHst.Checked");

// Columns of the list (inches from the left edge).
constexpr double kCompany = 0.5;
constexpr double kProductType = 2.5;
constexpr double kUnits = 5.5;
constexpr double kValue = 6.5;
constexpr double kAsOf = 7.5;
constexpr double kCentre = 4;
constexpr double kPageWidth = 8.5;
// The strokes of the double rule over a total.
constexpr double kTotalRule = 0.65;
constexpr double kTotalRuleGap = 0.05;

// Lines a list keeps below a product line before it goes on to a new page, and below its last
// line for the totals.
constexpr int kListBreak = 10;
constexpr int kTotalsBreak = 15;
constexpr int kMonthTableBreak = 25;
// The graphs start no lower than this on a page.
constexpr double kLowestGraphTop = 6;
// A year-end graph after a month-end graph starts this much lower.
constexpr double kSecondGraphDown = 4;

SectionFontDesign ytdFonts()
{
    SectionFontDesign fonts = assetAllocationFonts();
    fonts[int(Section::subTotals)].bold = true;
    return fonts;
}

// One person per run: with multiSelect off, beforePrint() and PrintReportHeader() can take the
// first person and pass over the rest.
StatementSetup ytdSetup()
{
    StatementSetup s;
    s.title = QStringLiteral("Year to Date Report");
    s.storageSection = QStringLiteral("Year To Date Report");
    s.fonts = ytdFonts();
    s.multiSelect = false;
    s.hasSelectAll = false;
    s.columnShares = {65, 15, 12};
    s.listsDependents = true;
    s.includesDependents = true;
    s.gridTitles = {QStringLiteral("Name"), QStringLiteral("Client ID"), QStringLiteral("Dep. ID")};
    return s;
}

// Both ends are included and the years ascend; selectYear() counts on the latest being last. With
// first after last the box would stay empty, which is why the callers pass at least first as the
// end.
QComboBox *yearBox(int first, int last, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    for (int year = first; year <= last; ++year)
        box->addItem(QString::number(year));
    return box;
}

// A year the box lacks falls back to the last entry, the latest year. In an empty box that index
// is -1, which means no selection.
void selectYear(QComboBox *box, int year)
{
    const int index = box->findText(QString::number(year));
    box->setCurrentIndex(index >= 0 ? index : box->count() - 1);
}

} // namespace

TfrmYTD::TfrmYTD(AppContext &ctx, QWidget *owner)
    : StatementWindow(ctx, owner, ytdSetup())
{
    setObjectName(QStringLiteral("frmYTD"));
    // Every opening starts from a red line of depth 15.
    LineGraphColor = Qt::red;
    LineGraphDepth = 15;

    const QDate today = os::today();
    auto *options = new QWidget(this);

    prodGroupBox = new QGroupBox(QStringLiteral("Report"), options);
    prodGroup = new QButtonGroup(this);
    auto *kinds = new QVBoxLayout(prodGroupBox);
    for (Kind k : {Kind::MutualFunds, Kind::VariableAnnuities, Kind::FixedAnnuities, Kind::VariableLife}) {
        auto *button = new QRadioButton(ytd::KindCaption(k), prodGroupBox);
        prodGroup->addButton(button, int(k));
        kinds->addWidget(button);
    }
    // The ids are the Kind values, so this needs a kind with value 0; button() returns null for an
    // id that no button has.
    prodGroup->button(0)->setChecked(true);

    cboMonth = new QComboBox(options);
    for (int month = 1; month <= 12; ++month)
        cboMonth->addItem(MonthName(month));
    cboMonth->setCurrentIndex(today.month() - 1);
    // The years run to this one, whatever year it is.
    cboYear = yearBox(FirstReportYear, std::max(today.year(), FirstReportYear), options);
    selectYear(cboYear, today.year());
    auto *when = new QFormLayout;
    when->addRow(QStringLiteral("Current Month"), cboMonth);
    when->addRow(QStringLiteral("Current Year"), cboYear);

    auto *monthGroup = new QGroupBox(QStringLiteral("Month End Balances"), options);
    chkBalHst = new QCheckBox(QStringLiteral("Balance History"), monthGroup);
    chkGraph = new QCheckBox(QStringLiteral("History Graph"), monthGroup);
    auto *monthLayout = new QVBoxLayout(monthGroup);
    monthLayout->addWidget(chkBalHst);
    monthLayout->addWidget(chkGraph);

    auto *yearGroup = new QGroupBox(QStringLiteral("Year End Balances"), options);
    chkYearBalHst = new QCheckBox(QStringLiteral("Balance History"), yearGroup);
    chkYearGraph = new QCheckBox(QStringLiteral("History Graph"), yearGroup);
    cboYearFrom = yearBox(FirstHistoryYear, std::max(today.year(), FirstHistoryYear), yearGroup);
    cboYearTo = yearBox(FirstHistoryYear, std::max(today.year(), FirstHistoryYear), yearGroup);
    // reportYear() reads cboYear, so that box must be filled and set before these two.
    selectYear(cboYearFrom, reportYear());
    selectYear(cboYearTo, reportYear());
    auto *yearLayout = new QGridLayout(yearGroup);
    yearLayout->addWidget(chkYearBalHst, 0, 0, 1, 2);
    yearLayout->addWidget(chkYearGraph, 1, 0, 1, 2);
    yearLayout->addWidget(new QLabel(QStringLiteral("From:"), yearGroup), 2, 0);
    yearLayout->addWidget(cboYearFrom, 2, 1);
    yearLayout->addWidget(new QLabel(QStringLiteral("To:"), yearGroup), 3, 0);
    yearLayout->addWidget(cboYearTo, 3, 1);

    cmdGOpts = new QPushButton(QStringLiteral("&Graph Options"), options);
    // Stays off until PrintHistoryGraph() has drawn a month-end graph.
    cmdGOpts->setEnabled(false);
    auto *side = new QVBoxLayout;
    side->addLayout(when);
    side->addStretch(1);
    side->addWidget(cmdGOpts);

    auto *optionsLayout = new QHBoxLayout(options);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->addWidget(prodGroupBox);
    optionsLayout->addLayout(side);
    optionsLayout->addWidget(monthGroup);
    optionsLayout->addWidget(yearGroup);
    addOptions(options);

    // Read last, over the defaults set above. Month and years are not stored, so each opening
    // starts them from today's date.
    ui::FormStorage &storage = formStorage();
    // A stored number that matches no button gives null and leaves the choice made above.
    if (QAbstractButton *kindButton = prodGroup->button(storage.readInteger(kKindKey, 0)))
        kindButton->setChecked(true);
    chkBalHst->setChecked(storage.readBool(kBalKey, true));
    chkGraph->setChecked(storage.readBool(kGraphKey, true));
    chkYearBalHst->setChecked(storage.readBool(kYearBalKey, true));
    chkYearGraph->setChecked(storage.readBool(kYearGraphKey, true));

    connect(cmdGOpts, &QPushButton::clicked, this, &TfrmYTD::cmdGOptsClick);
    resize(fontMetrics().averageCharWidth() * 110, fontMetrics().lineSpacing() * 34);
}

TfrmYTD::~TfrmYTD() = default;

Kind TfrmYTD::kind() const
{
    const int id = prodGroup->checkedId();
    return id >= 0 ? Kind(id) : Kind::MutualFunds;
}

int TfrmYTD::reportMonth() const
{
    return cboMonth->currentIndex() + 1;
}

int TfrmYTD::reportYear() const
{
    return cboYear->currentText().toInt();
}

StatementLayout TfrmYTD::layout() const
{
    StatementLayout l = StatementWindow::layout();
    // The disclaimer ends four lines above the foot of the page.
    l.disclaimerFootRoom = 4;
    l.brokerAddressBesideAgentPhone = true;
    return l;
}

void TfrmYTD::closeEvent(QCloseEvent *event)
{
    ui::FormStorage &storage = formStorage();
    storage.writeInteger(kKindKey, int(kind()));
    storage.writeBool(kGraphKey, chkGraph->isChecked());
    storage.writeBool(kYearBalKey, chkYearBalHst->isChecked());
    storage.writeBool(kYearGraphKey, chkYearGraph->isChecked());
    storage.writeBool(kBalKey, chkBalHst->isChecked());
    StatementWindow::closeEvent(event);
}

void TfrmYTD::ProductSelect(const PersonKey &person)
{
    // Emptied first so that keys from an earlier run can't pass for a new choice. The dialog's
    // result code is not looked at: beforePrint() judges by whether this list has entries
    // afterwards.
    SelectedProductList.clear();
    std::unique_ptr<ProductPickList> pick;
    db::Database &data = context().dbPELK;
    switch (kind()) {
    case Kind::MutualFunds:
        pick = std::make_unique<TfrmProdSelect>(data, person.ClientID, person.DependentID, this);
        break;
    case Kind::VariableAnnuities:
        pick = std::make_unique<TfrmVannSelect>(data, person.ClientID, person.DependentID, this);
        break;
    case Kind::FixedAnnuities:
        pick = std::make_unique<TfrmAnnuitySelect>(data, person.ClientID, person.DependentID, this);
        break;
    case Kind::VariableLife:
        pick = std::make_unique<TfrmVLifeSelect>(data, person.ClientID, person.DependentID, this);
        break;
    }
    pick->exec();
}

bool TfrmYTD::beforePrint(const QList<PersonKey> &chosen)
{
    ProductSelect(chosen.first());
    if (SelectedProductList.isEmpty()) {
        ui::showInformation(QStringLiteral("You must select at least one product to report on."), this);
        return false;
    }
    // The values go in by position, so they must follow the order of Run's fields. Several
    // neighbours share a type (the years and the month, the four check boxes), and two of them
    // swapped would still compile. From here on the run is fixed: controls changed while it prints
    // do not alter these values.
    m_run = Run{kind(),
                reportYear(),
                reportMonth(),
                cboYearFrom->currentText().toInt(),
                cboYearTo->currentText().toInt(),
                chkBalHst->isChecked(),
                chkYearBalHst->isChecked(),
                chkGraph->isChecked(),
                chkYearGraph->isChecked(),
                SelectedProductList,
                chosen.first(),
                os::today()};
    m_graphs.clear();
    return true;
}

void TfrmYTD::PrintReportHeader(report::Report &r, const QList<StatementPerson> &persons)
{
    r.clearTabs();
    r.setTopMargin(0.5);
    r.setTab(kCentre, report::Align::Center);
    Fonts.apply(r, Section::ReportTitle);
    r.newLine();
    r.printTab(QStringLiteral("Year to Date Report"));
    Fonts.apply(r, Section::clientInformation);
    // value(0) gives a default-constructed person for an empty list, where first() would fail.
    const StatementPerson p = persons.value(0);
    for (const QString &line : {ytd::KindCaption(m_run.kind), personNameLine(p), p.Address1,
                                p.City + QStringLiteral(", ") + p.State + QLatin1Char(' ') + p.ZipCode}) {
        r.newLine();
        r.printTab(line);
    }
}

void TfrmYTD::printBody(report::Report &r, const QList<StatementPerson> &persons)
{
    Q_UNUSED(persons);
    // No graph is on the page yet; a depth kept from the last run would push down the disclaimer
    // at the first page break.
    m_graphBottom = 0;
    const ytd::Balances balances(context().dbPELK, m_run.kind, runPerson(), m_run.year, m_run.month, m_run.today);
    // Must come before the graphs: it sums m_reportTotal, which PrintHistoryGraph() passes to the
    // graph.
    printList(r, balances);
    if (ytd::HasHistory(m_run.kind)) {
        const QList<Currency> monthTotals = balances.MonthTotals(m_run.keys);
        if (m_run.monthTable)
            PrintBalanceHistory(r, monthTotals);
        if (m_run.yearTable)
            PrintYearHistory(r, balances);
        if (m_run.monthGraph)
            PrintHistoryGraph(r, monthTotals);
        if (m_run.yearGraph)
            PrintYearHistoryGraph(r, balances, m_run.monthGraph);
    }
    // The disclaimer that closes the statement goes below the graphs, never over them.
    if (m_graphBottom > r.yPos())
        r.setYPos(m_graphBottom);
}

// The order matters. The print position first goes below the graphs, so the disclaimer does not
// land on them; the new page comes after it; then the depth is zeroed, as it belonged to the page
// just left. Without that, a depth of 9 inches would push the next disclaimer down to 9 inches on
// a page with no graph.
void TfrmYTD::pageBreak(report::Report &r)
{
    if (m_graphBottom > r.yPos())
        r.setYPos(m_graphBottom);
    PrintDisclaimer(r, true);
    r.newPage();
    m_graphBottom = 0;
}

// Sets the stops that the printTab() calls of a line use up in turn. Fixed annuities show no
// units, so they get four stops instead of five, and their value and date are aligned left.
void TfrmYTD::setListTabs(report::Report &r)
{
    r.clearTabs();
    r.setTab(kCompany, report::Align::Left);
    r.setTab(kProductType, report::Align::Left);
    if (m_run.kind == Kind::FixedAnnuities) {
        r.setTab(kValue, report::Align::Left);
        r.setTab(kAsOf, report::Align::Left);
    } else {
        r.setTab(kUnits, report::Align::Right);
        r.setTab(kValue, report::Align::Right);
        r.setTab(kAsOf, report::Align::Right);
    }
}

void TfrmYTD::printColumnHeader(report::Report &r)
{
    const bool fixed = m_run.kind == Kind::FixedAnnuities;
    r.newLines(m_run.kind == Kind::MutualFunds ? 2 : 3);
    Fonts.apply(r, Section::BodyHeader);
    setListTabs(r);
    r.printTab(QStringLiteral("Company"));
    r.printTab(QStringLiteral("Product Type"));
    if (!fixed)
        r.printTab(QStringLiteral("Units"));
    r.printTab(QStringLiteral("Value"));
    r.printTab(QStringLiteral("As Of"));
    r.rule(0, kPageWidth, r.yPos() + 0.05);
    r.newLines(2);
}

// Prints a line per product and adds up units, value and both earlier balances on the way, for
// printTotals() to use. The three money sums are members and outlive a run, so they are cleared
// first.
void TfrmYTD::printList(report::Report &r, const ytd::Balances &balances)
{
    const bool fixed = m_run.kind == Kind::FixedAnnuities;
    const std::vector<ytd::ProductLine> lines = ytd::ReadProducts(context().dbPELK, m_run.kind, runPerson(), m_run.keys);
    m_reportTotal = Currency();
    m_lastMonthTotal = Currency();
    m_lastYearTotal = Currency();
    Currency units;
    printColumnHeader(r);
    if (m_run.kind == Kind::VariableAnnuities)
        r.newLines(2);
    const Section lineFont = fixed ? Section::BodyHeader : Section::Body;
    // Company starts at 0.5 and product type at 2.5 inches, so a width of 2 fills the gap and 1.75
    // leaves a quarter inch.
    const double companyWidth = m_run.kind == Kind::MutualFunds ? 2 : 1.75;
    for (const ytd::ProductLine &line : lines) {
        r.checkCancelled();
        Fonts.apply(r, lineFont);
        r.printTab(r.fitText(line.Company, companyWidth));
        r.printTab(r.fitText(line.ProductType, 2));
        if (!fixed)
            r.printTab(ytd::UnitsText(line.units, m_run.kind == Kind::VariableLife ? 2 : 4));
        r.printTab(ytd::MoneyText(line.value));
        r.printTab(ytd::AsOfText(line.asOf));
        r.newLine();
        units += line.units;
        m_reportTotal += line.value;
        m_lastMonthTotal += balances.GetLastMonthBalance(line);
        m_lastYearTotal += balances.GetLastYearBalance(line);
        if (r.linesLeft() < kListBreak) {
            pageBreak(r);
            r.newLines(2);
            printColumnHeader(r);
            Fonts.apply(r, lineFont);
        }
    }
    // The totals need more room than a further line does: with 12 lines left the loop goes on, but
    // the totals move to a new page. They use the list's tabs, which are set again here as no
    // column header is printed.
    if (r.linesLeft() < kTotalsBreak) {
        pageBreak(r);
        r.newLines(2);
        setListTabs(r);
    }
    printTotals(r, balances, units);
}

void TfrmYTD::printTotals(report::Report &r, const ytd::Balances &balances, Currency units)
{
    Q_UNUSED(balances);
    r.newLine();
    const double ruleY = r.yPos();
    if (m_run.kind == Kind::FixedAnnuities) {
        // The value column of fixed annuities is aligned left, so the rule runs right from its
        // stop, from 6.5 to 7.15 inches. The columns of the other kinds are aligned right and
        // their rules end at the stop, from 5.85 to 6.5 for the value.
        r.doubleRule(kValue, kValue + kTotalRule, ruleY, kTotalRuleGap);
        r.newLine();
        Fonts.apply(r, Section::Totals);
        r.tab();
        r.printTab(QStringLiteral("Total:"));
        r.printTab(ytd::MoneyText(m_reportTotal));
        r.newLine();
        return;
    }
    r.doubleRule(kUnits - kTotalRule, kUnits, ruleY, kTotalRuleGap);
    r.doubleRule(kValue - kTotalRule, kValue, ruleY, kTotalRuleGap);
    r.newLine();
    Fonts.apply(r, Section::Totals);
    r.printTab(QStringLiteral("Totals:"));
    r.tab();
    r.printTab(ytd::UnitsText(units));
    r.printTab(ytd::MoneyText(m_reportTotal));
    r.newLines(2);
    Fonts.apply(r, Section::Body);
    r.setBold(m_run.kind == Kind::MutualFunds);
    // Placed by position, not by tabs: the caption ends at 5.5 inches and the amount at 6.5, under
    // the value column. A total of 10,500 against 10,000 last month gives a change of 500.
    r.printRight(QStringLiteral("Change from last month:"), kUnits);
    r.printRight(ytd::ChangeText(m_reportTotal - m_lastMonthTotal), kValue);
    r.newLine();
    r.printRight(QStringLiteral("Change from last year:"), kUnits);
    r.printRight(ytd::ChangeText(m_reportTotal - m_lastYearTotal), kValue);
    r.newLine();
    r.setBold(false);
}

void TfrmYTD::PrintBalanceHistory(report::Report &r, const QList<Currency> &monthTotals)
{
    if (r.linesLeft() < kMonthTableBreak)
        pageBreak(r);
    r.newLines(3);
    Fonts.apply(r, Section::BodyHeader);
    r.printCenter(QStringLiteral("Month End Balances"), kCentre);
    r.rule(0, kPageWidth, r.yPos() + 0.1);
    r.clearTabs();
    for (double pos : {0.5, 1.75, 3.25, 4.5, 5.5, 6.75, 7.5})
        r.setTab(pos, report::Align::Left);
    Fonts.apply(r, Section::Body);
    r.newLines(3);
    // Two blocks of six months, names above amounts: half 0 prints months 1 to 6, half 1 months 7
    // to 12. Month 7 reads index 6, and value() gives a zero amount where the list is shorter.
    for (int half = 0; half < 2; ++half) {
        if (half == 1)
            r.newLines(2);
        for (int month = half * 6 + 1; month <= half * 6 + 6; ++month)
            r.printTab(MonthName(month));
        r.newLine();
        for (int month = half * 6 + 1; month <= half * 6 + 6; ++month)
            r.printTab(ytd::MoneyText(monthTotals.value(month - 1)));
    }
    r.newLine();
}

// The room asked for grows with the disclaimer: with 4 lines of it a row needs 4 + 5 + 3 = 12
// lines left, and 11 start a new page.
void TfrmYTD::PrintYearHistory(report::Report &r, const ytd::Balances &balances)
{
    r.newLines(3);
    r.setFont(QStringLiteral("Arial"), 12);
    r.setBold(true);
    r.printCenter(QStringLiteral("Year End Balances"), kCentre);
    r.rule(0, kPageWidth, r.yPos() + 0.1);
    r.newLines(2);
    r.setFont(QStringLiteral("Arial"), 10);
    const QList<QList<int>> rows = ytd::YearRows(m_run.from, m_run.to);
    for (int i = 0; i < rows.size(); ++i) {
        const QList<int> &years = rows.at(i);
        // True while another row follows, whatever the number of years in this one; it puts a
        // blank line between rows and none after the last.
        const bool full = i + 1 < rows.size();
        // A row goes on to the next page whole, with the disclaimer at the foot of this one.
        if (r.linesLeft() < int(DisclaimerLines.size()) + 5 + 3)
            pageBreak(r);
        r.clearTabs();
        for (const report::TabStop &tab : ytd::YearHistoryTabs(int(years.size())))
            r.setTab(tab);
        r.setBold(true);
        for (int year : years)
            r.printTab(QString::number(year));
        r.newLine();
        r.setBold(false);
        for (int year : years)
            r.printTab(ytd::YearTotalText(balances.GetYearBalance(year, m_run.keys)));
        r.newLine();
        if (full)
            r.newLine();
    }
}

// The gap wanted below the present position is down. With a line height of 0.2 and a gap of 4, a
// position of 1.5 gives 1.5 + 4 + 0.4 = 5.9 and the graph stays on the page; 1.7 gives 6.1, past
// the limit of 6, so it goes to a new page and the gap is dropped.
void TfrmYTD::placeGraph(report::Report &r, const LineGraph &graph, double down)
{
    if (r.yPos() + down + 2 * r.lineHeight() > kLowestGraphTop) {
        pageBreak(r);
    } else {
        r.setYPos(r.yPos() + down);
    }
    r.newLines(2);
    const double top = r.yPos();
    PrintLineGraph(r, graph, top);
    m_graphs << graph;
    // Counts 3.5 inches for a graph from its top. The larger value is kept, so a graph placed
    // higher can't shorten the depth already reached.
    m_graphBottom = std::max(m_graphBottom, top + 3.5);
}

void TfrmYTD::PrintHistoryGraph(report::Report &r, const QList<Currency> &monthTotals)
{
    LineGraph g = MonthEndGraph(monthTotals, m_run.year, m_run.month, m_run.today, m_reportTotal);
    g.color = LineGraphColor;
    g.depth = LineGraphDepth;
    placeGraph(r, g, 0);
    cmdGOpts->setEnabled(true);
}

void TfrmYTD::PrintYearHistoryGraph(report::Report &r, const ytd::Balances &balances, bool afterMonthGraph)
{
    QList<Currency> totals;
    for (int year = m_run.from; year <= m_run.to; ++year)
        totals << balances.GetYearBalance(year, m_run.keys);
    LineGraph g = YearEndGraph(m_run.from, m_run.to, totals);
    g.color = LineGraphColor;
    g.depth = LineGraphDepth;
    placeGraph(r, g, afterMonthGraph ? kSecondGraphDown : 0);
}

void TfrmYTD::cmdGOptsClick()
{
    const QList<PersonKey> persons = selectedPersons();
    QList<Currency> totals;
    if (!persons.isEmpty() && !SelectedProductList.isEmpty()) {
        try {
            const ytd::Balances balances(context().dbPELK, kind(), {persons.first().ClientID, persons.first().DependentID},
                                         reportYear(), reportMonth(), os::today());
            totals = balances.MonthTotals(SelectedProductList);
        } catch (const std::exception &e) {
            ui::showError(QString::fromUtf8(e.what()), this);
            return;
        }
    }
    // The dialog gets at least twelve months: missing ones, or all twelve when no person or
    // product is chosen, are filled with zero amounts.
    while (totals.size() < 12)
        totals << Currency();
    // The texts travel through this shared list, so it is filled before the dialog is built and
    // emptied once it closes.
    LineGraphMonthTotals = MonthTotalTexts(totals);
    TfrmLineOpts dialog(this);
    dialog.exec();
    LineGraphMonthTotals.clear();
}

} // namespace reportcenter
