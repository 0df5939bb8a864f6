/*
 * Supplies the settings and the printed and HTML bodies of a blotter window whose general
 * behaviour comes from BlotterWindow. Both bodies walk the same three trade kinds, skip those not
 * ticked, and build a layout with layoutOf and a query description with runOf for each. The shared
 * print helpers then write the title, the column headings and the trade lines. Column tabs are set
 * again for each section, because its title or layout may need different ones.
 */
#include "reportcenter/tradeblotter.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>

#include "shell/core/appcontext.h"

namespace reportcenter {

namespace {

BlotterWindowSetup tradeBlotterSetup()
{
    BlotterWindowSetup s;
    s.title = QStringLiteral("Trade Blotter");
    s.statusTitle = QStringLiteral("Trade Blotter [Quorvin Software]");
    s.section = QStringLiteral("TradeBlotterReportWindow");
    s.productTypes = true;
    s.kindsTitle = QStringLiteral("Products to include");
    s.kinds = {QStringLiteral("Stocks / Mutual Funds"), QStringLiteral("Variable Annuities"), QStringLiteral("Variable Life")};
    s.fromDefault = QStringLiteral(" 1/ 1/2000");
    s.toDefault = QStringLiteral("12/31/2001");
    return s;
}

// Index i ties this array to the kinds list of the setup and to kindChosen(i) in both bodies.
// Entry 1, for example, is "Variable Annuities" there and TradeKind::VariableAnnuities here, so
// the two lists must keep one order.
const TradeKind kKinds[] = {TradeKind::Stocks, TradeKind::VariableAnnuities, TradeKind::VariableLife};

} // namespace

TfrmTradeBlotter::TfrmTradeBlotter(AppContext &ctx, QWidget *parent)
    : BlotterWindow(ctx, tradeBlotterSetup(), parent)
{
    chkStocks = kindBoxes.at(0);
    chkvann = kindBoxes.at(1);
    chkVLife = kindBoxes.at(2);
    // A first run covers every client and every product type.
    gridClients->selectAll();
    prodGrid->selectAll();
}

QString TfrmTradeBlotter::Description()
{
    return QStringLiteral("The trade blotter is a list of all trades in date order across all clients and securities.");
}

// The tests hold pointers to this window's own selection members, not copies. The returned run
// must therefore not outlive the window.
TradeRun TfrmTradeBlotter::runOf(TradeKind kind) const
{
    TradeRun run;
    run.clientData = &context().dbPELK;
    run.kind = kind;
    run.from = fromDate();
    run.to = toDate();
    run.tests.clients = &SelectedClients;
    run.tests.productTypes = &SelectedProductTypes;
    run.tests.rep = rep();
    return run;
}

TradeLayout TfrmTradeBlotter::layoutOf(TradeKind kind, bool html) const
{
    TradeLayout layout{setup().title, twelveTradeColumns()};
    // A variable life company gets a little more room on paper.
    if (kind == TradeKind::VariableLife && !html)
        layout.columns[4].printCut = 1.05;
    return layout;
}

void TfrmTradeBlotter::printBody(report::Report &r)
{
    r.setTopMargin(0.5);
    r.setLeftMargin(0.5);
    r.setBottomMargin(0.5);
    BlotterHeader h = header();
    PrintReportHeader(r, h, Fonts);
    setPrintedTabs(r, twelveTradeColumns());
    r.newLine();
    for (int i = 0; i < 3; ++i) {
        if (!kindChosen(i))
            continue;
        const TradeKind kind = kKinds[i];
        const TradeLayout layout = layoutOf(kind, false);
        r.newLines(2);
        SetReportFont(r, Fonts, BlotterSection::ProductHeader);
        setPrintedTabs(r, layout.columns);
        r.printTab(tradeSectionTitle(kind));
        r.newLine();
        // With seven lines or fewer left, the column headings are not printed at this point.
        // CheckForNewPage gets the same layout before the rows start.
        if (r.linesLeft() > 7)
            PrintBodyHeader(r, layout, Fonts);
        CheckForNewPage(r, layout, Fonts);
        PrintTradeLines(r, runOf(kind), layout, Fonts);
    }
}

void TfrmTradeBlotter::htmlBody(report::Report &r)
{
    PrintHtmlReportHeader(r, header(), Fonts);
    for (int i = 0; i < 3; ++i) {
        if (!kindChosen(i))
            continue;
        const TradeKind kind = kKinds[i];
        const TradeLayout layout = layoutOf(kind, true);
        r.newLine();
        r.clearAllTabs();
        r.setTab(0, report::Align::Left, 12);
        PrintFormatText(r, tradeSectionTitle(kind), Fonts, BlotterSection::ProductHeader);
        r.newLine();
        setHtmlTabs(r, layout.columns);
        PrintHtmlBodyHeader(r, layout, Fonts);
        setStatus(tradeProcessingText(kind));
        // The two callbacks tie the row loop to this window's gauge: the first passes on the row
        // count, the second advances it.
        PrintHtmlTradeLines(
            r, runOf(kind), layout, Fonts,
            [this](int rows) { startGauge(rows); }, [this] { stepGauge(); });
    }
}

} // namespace reportcenter
