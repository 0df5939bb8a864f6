/*
 * Prints balance rows as a four-column table under a heading repeated on the pages.
 * PrintBalanceHistory first hands the report a header callback, which draws the boxed heading and
 * leaves the tab stops set for the rows, then prints the lines cell by cell onto those stops. The
 * heading boxes, row stops and width check all read one column table, so they stay in step.
 */
#include "products/balancehistoryreport.h"

#include <memory>

#include "platform/report/report.h"
#include "products/core/productformat.h"
#include "shell/core/listreport.h"

namespace products {

namespace {

const QString Title = QStringLiteral("Balance History Report");

struct TableColumn
{
    const char *heading;
    double pos;
    double width;
    report::Align align;
};

// Neighbours are 0.1 apart: the first ends at 0.5 + 1.3 = 1.8 and the next starts at 1.9. The last
// ends at 7.75. A change to one width moves every column after it.
const TableColumn Columns[] = {
    {"BalanceDate", 0.5, 1.3, report::Align::Left},
    {"UnitValue", 1.9, 1.7, report::Align::Right},
    {"Units", 3.7, 2.1, report::Align::Right},
    {"Balance", 5.9, 1.85, report::Align::Right},
};

// A value wider than its column prints as "*": a cut number would be a wrong number.
QString fitted(report::Report &r, const TableColumn &c, const QString &text)
{
    // 0.06 is the 0.03 given to setTab, taken for both sides: in the 1.7 wide column, text over
    // 1.64 becomes "*".
    return r.textWidth(text) > c.width - 0.06 ? QStringLiteral("*") : text;
}

} // namespace

report::PrintOptions BalanceHistoryPrintOptions()
{
    report::PrintOptions o;
    o.title = Title;
    o.orientation = QPageLayout::Portrait;
    o.rightMargin = 0.75;
    o.showSetupDialog = true;
    o.destination = report::Destination::Preview;
    o.previewMaximized = true;
    return o;
}

void PrintBalanceHistory(report::Report &r, const BalanceHistoryHeading &heading,
                         const std::vector<BalanceHistoryLine> &lines)
{
    // The callback shares ownership of a copy, so it does not depend on the caller's heading
    // staying alive.
    auto head = std::make_shared<BalanceHistoryHeading>(heading);
    r.setPageHeader([head](report::Report &p) {
        PrintListPageHeader(p, Title, head->date);
        p.newLine();
        p.setFont(QStringLiteral("Arial"), 12);
        p.setBold(false);
        p.clearTabs();
        p.setTab(0.5, report::Align::Left, 2, 0.05, report::BorderAll);
        p.setTab(2.6, report::Align::Left, 2, 0.05, report::BorderAll);
        p.printTab(QStringLiteral("Account #"));
        p.printTab(head->number);
        p.newLine();
        p.printTab(QStringLiteral("CUSIP - Fund Code"));
        p.printTab(head->cusip + QStringLiteral(" - ") + head->fundCode);
        p.newLines(2);
        p.clearTabs();
        p.setBold(true);
        for (const TableColumn &c : Columns)
            p.setTab(c.pos, c.align, c.width, 0.03, report::BorderAll);
        for (const TableColumn &c : Columns)
            p.printTab(QString::fromLatin1(c.heading));
        p.newLine();
        p.setBold(false);
        // The heading stops have borders; the rows use the same positions without them.
        p.clearTabs();
        for (const TableColumn &c : Columns)
            p.setTab(c.pos, c.align, c.width, 0.03);
    });
    r.setFont(QStringLiteral("Arial"), 12);
    for (const BalanceHistoryLine &line : lines) {
        r.checkCancelled();
        // Cells fill the stops in order, so these four calls must follow the order of Columns.
        r.printTab(fitted(r, Columns[0], ListDateText(line.date)));
        r.printTab(fitted(r, Columns[1], FormatNumber(QStringLiteral("\"$\"###,###.00####"), line.unitValue)));
        r.printTab(fitted(r, Columns[2], FormatNumber(QStringLiteral("###,###,###,###.00####"), line.units)));
        r.printTab(fitted(r, Columns[3], FormatNumber(QStringLiteral("\"$\"###,###,###,###.00"), line.balance)));
        r.newLine();
    }
}

} // namespace products
