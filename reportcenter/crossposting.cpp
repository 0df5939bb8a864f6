/*
 * Prints one kind of trade at a time, on paper or as HTML, from the choices made in the base
 * window. Both body functions take the checked kind once and hand it to runOf, which gathers the
 * tests for the rows, and to layoutOf, which gives the columns, so rows and headings belong to the
 * same kind. The header comes first, then the tab stops taken from the layout, then the column
 * headings and the trade lines that use them.
 */
#include "reportcenter/crossposting.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>

#include "reportcenter/reportcenterglobals.h"
#include "shell/core/appcontext.h"

namespace reportcenter {

namespace {

BlotterWindowSetup crossPostSetup()
{
    BlotterWindowSetup s;
    s.title = QStringLiteral("Cross Posting Report");
    s.statusTitle = QStringLiteral("Cross Posting Report [Quorvin Software]");
    s.section = QStringLiteral("CrossPostingReportWindow");
    s.productTypes = true;
    s.companies = true;
    // The order is fixed: the constructor takes the buttons by position, 0 for stocks, 1 for
    // annuities and 2 for life.
    s.kinds = {QStringLiteral("Stocks / Mutual Funds"), QStringLiteral("Variable Annuities"), QStringLiteral("Variable Life")};
    s.oneKind = true;
    s.fromDefault = QStringLiteral(" 1/ 1/2000");
    s.toDefault = QStringLiteral("12/31/2000");
    return s;
}

} // namespace

TfrmCrossPost::TfrmCrossPost(AppContext &ctx, QWidget *parent)
    : BlotterWindow(ctx, crossPostSetup(), parent)
{
    chkStocks = kindButtons.at(0);
    chkVann = kindButtons.at(1);
    // The Report Center's "About this report" tells of this report while it is open.
    AboutReportLines = {Description()};
    chkVLife = kindButtons.at(2);
    // Every client, but the product types and companies are the user's to pick.
    gridClients->selectAll();
}

QString TfrmCrossPost::Description()
{
    return QStringLiteral("The cross posting report is a list of all trades in date order for a particular security for all clients.");
}

// Stocks is the fallback, so a kind is returned even when no button is checked.
TradeKind TfrmCrossPost::chosenKind() const
{
    if (chkVann->isChecked())
        return TradeKind::VariableAnnuities;
    if (chkVLife->isChecked())
        return TradeKind::VariableLife;
    return TradeKind::Stocks;
}

// The run holds pointers to this window's database and selection lists, not copies, so it must not
// outlive the window.
TradeRun TfrmCrossPost::runOf(TradeKind kind) const
{
    TradeRun run;
    run.clientData = &context().dbPELK;
    run.kind = kind;
    run.from = fromDate();
    run.to = toDate();
    run.tests.clients = &SelectedClients;
    run.tests.productTypes = &SelectedProductTypes;
    run.tests.companies = &SelectedCompanies;
    run.tests.rep = rep();
    // A variable life trade is the representative's only when the person is his client as well;
    // a variable annuity trade needs the contract alone, on paper and in the e-mailed file alike.
    run.tests.personAgentTest = kind == TradeKind::VariableLife;
    return run;
}

// The cuts go by column position, so reordering the columns means changing these indexes. HTML
// cuts column 3 by 0.45 for each kind and column 11 by 0.7 for stocks only; on paper annuities cut
// column 5 by 1.1, life cuts column 4 by 1.0 and stocks cut nothing.
TradeLayout TfrmCrossPost::layoutOf(TradeKind kind, bool html) const
{
    TradeLayout layout{setup().title, twelveTradeColumns()};
    QList<TradeColumn> &c = layout.columns;
    if (html) {
        c[3].htmlCut = 0.45;
        if (kind == TradeKind::Stocks)
            c[11].htmlCut = 0.7;
    } else if (kind == TradeKind::VariableAnnuities) {
        c[5].printCut = 1.1;
    } else if (kind == TradeKind::VariableLife) {
        c[4].printCut = 1.0;
    }
    return layout;
}

void TfrmCrossPost::printBody(report::Report &r)
{
    const TradeKind kind = chosenKind();
    const TradeLayout layout = layoutOf(kind, false);
    PrintReportHeader(r, header(), Fonts);
    setPrintedTabs(r, layout.columns);
    r.newLine();
    PrintBodyHeader(r, layout, Fonts);
    PrintTradeLines(r, runOf(kind), layout, Fonts);
}

void TfrmCrossPost::htmlBody(report::Report &r)
{
    const TradeKind kind = chosenKind();
    const TradeLayout layout = layoutOf(kind, true);
    PrintHtmlReportHeader(r, header(), Fonts);
    setHtmlTabs(r, layout.columns);
    PrintHtmlBodyHeader(r, layout, Fonts);
    setStatus(tradeProcessingText(kind));
    // The first callback gets the number of rows to set up the gauge, the second moves it on.
    PrintHtmlTradeLines(
        r, runOf(kind), layout, Fonts,
        [this](int rows) { startGauge(rows); }, [this] { stepGauge(); });
}

} // namespace reportcenter
