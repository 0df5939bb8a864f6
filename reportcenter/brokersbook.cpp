/*
 * Prints the broker's book on paper or writes it as HTML. Both paths walk the same three trade
 * kinds, skip those whose box is not ticked, and build a TradeRun for each chosen kind from the
 * window's dates, representative and selected clients. The shared blotter routines then write out
 * the trades; this class supplies the setup, the section order and the headings.
 */
#include "reportcenter/brokersbook.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "reportcenter/reportcenterglobals.h"
#include "shell/core/appcontext.h"

namespace reportcenter {

namespace {

BlotterWindowSetup brokersBookSetup()
{
    BlotterWindowSetup s;
    s.title = QStringLiteral("Broker's Book");
    s.statusTitle = QStringLiteral("Broker's Book [Quorvin Software]");
    s.section = QStringLiteral("BrokersBookReportWindow");
    s.clientUnselectCaption = QStringLiteral("&Deselect All");
    s.kinds = {QStringLiteral("Stocks / Mutual Funds"), QStringLiteral("Variable Annuities"), QStringLiteral("Variable Life")};
    s.fromDefault = QStringLiteral(" 1/ 1/2000");
    s.toDefault = QStringLiteral("12/31/2000");
    s.storeKinds = true;
    return s;
}

// Parallel to the captions in brokersBookSetup: index i picks both the tick box and the kind here,
// so the two lists have to keep the same order and length.
const TradeKind kKinds[] = {TradeKind::Stocks, TradeKind::VariableAnnuities, TradeKind::VariableLife};

} // namespace

TfrmBrokersBook::TfrmBrokersBook(AppContext &ctx, QWidget *parent)
    : BlotterWindow(ctx, brokersBookSetup(), parent)
{
    clientGrid = gridClients;
    txtNameSearch = txtSearchName;
    chkStocks = kindBoxes.at(0);
    chkVann = kindBoxes.at(1);
    // The Report Center's "About this report" tells of this report while it is open.
    AboutReportLines = {Description()};
    chkVLife = kindBoxes.at(2);
    // No client starts selected: the book is asked for by name.
}

QString TfrmBrokersBook::Description()
{
    return QStringLiteral("The broker's book is a list of all trades in date order per client across all securities.");
}

// The run holds pointers to the database and to SelectedClients, so it is good only while the
// window lives, and it sees the selection as it stands when read.
TradeRun TfrmBrokersBook::runOf(TradeKind kind) const
{
    TradeRun run;
    run.clientData = &context().dbPELK;
    run.kind = kind;
    run.from = fromDate();
    run.to = toDate();
    run.tests.clients = &SelectedClients;
    run.tests.rep = rep();
    run.tests.contractProductType = true;
    return run;
}

TradeLayout TfrmBrokersBook::layout() const
{
    return {setup().title, tenTradeColumns(), true};
}

void TfrmBrokersBook::printBody(report::Report &r)
{
    r.setTopMargin(0.5);
    r.setBottomMargin(0.5);
    PrintReportHeader(r, header(), Fonts);
    const TradeLayout l = layout();
    setPrintedTabs(r, l.columns);
    for (int i = 0; i < 3; ++i) {
        if (!kindChosen(i))
            continue;
        CheckForNewPage(r, l, Fonts);
        r.newLines(2);
        SetReportFont(r, Fonts, BlotterSection::ProductHeader);
        setPrintedTabs(r, l.columns);
        r.printTab(tradeSectionTitle(kKinds[i]));
        r.newLine();
        // With 7 lines or fewer left the column header is left out here; the page check below runs
        // before the first trade line is printed.
        if (r.linesLeft() > 7)
            PrintBodyHeader(r, l, Fonts);
        CheckForNewPage(r, l, Fonts);
        PrintTradeLines(r, runOf(kKinds[i]), l, Fonts);
    }
}

void TfrmBrokersBook::htmlBody(report::Report &r)
{
    PrintHtmlReportHeader(r, header(), Fonts);
    const TradeLayout l = layout();
    for (int i = 0; i < 3; ++i) {
        if (!kindChosen(i))
            continue;
        r.newLines(2);
        r.clearAllTabs();
        r.setTab(0, report::Align::Left, 12);
        PrintFormatText(r, tradeSectionTitle(kKinds[i]), Fonts, BlotterSection::ProductHeader);
        setHtmlTabs(r, l.columns);
        r.newLines(2);
        PrintHtmlBodyHeader(r, l, Fonts);
        setStatus(tradeProcessingText(kKinds[i]));
        // The first callback gets the row count and starts the gauge with one less, so 20 rows
        // give 19; the second moves it on.
        PrintHtmlTradeLines(
            r, runOf(kKinds[i]), l, Fonts,
            [this](int rows) { startGauge(rows - 1); }, [this] { stepGauge(); });
        proGauge->setValue(0);
    }
}

} // namespace reportcenter
