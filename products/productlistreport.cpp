/*
 * Prints a product list as rows under a shaded heading row, with counts and money totals at the
 * page foot. PrintProductList registers a page header and footer, stores two tab sets and two
 * fonts in numbered slots, then writes the rows in order, breaking the page itself when the foot
 * would no longer fit. The running totals live in a State shared by the loop, which adds to them,
 * and the footer, which prints them and clears the page part. The slots must be filled by
 * prepareTabs before printHeadingRow restores them.
 */
#include "products/productlistreport.h"

#include <memory>

#include "platform/report/report.h"
#include "products/core/productformat.h"
#include "products/core/productlist.h"
#include "shell/core/listreport.h"

namespace products {

namespace {

const QString Title = QStringLiteral("Product List Report");
// Inside each column, kept free on both sides.
constexpr double TabMargin = 0.03;
constexpr double HeadingPoints = 12;
constexpr double SmallestHeadingPoints = 7;
const QColor HeadingShade(0xBF, 0xBF, 0xBF); // 25 % grey

struct ListColumn
{
    const char *heading;
    double headingPos;
    double rowPos;
    double width;
    report::Align align;
};

// The order here is the order of the printTab calls in printRow, so a new column needs a matching
// call at the same place. Headings stand 0.05 apart: 0.5 + 0.4 ends at 0.9 and the next starts at
// 0.95.
const ListColumn Columns[] = {
    {"Type", 0.5, 0.5, 0.4, report::Align::Left},
    {"Account#", 0.95, 0.95, 1.1, report::Align::Left},
    {"Company", 2.1, 2.1, 1.4, report::Align::Left},
    {"Product Type", 3.55, 3.55, 1.4, report::Align::Left},
    {"Acct. Date", 5.0, 5.0, 0.9, report::Align::Left},
    {"Unit Price", 5.95, 5.95, 0.8, report::Align::Right},
    {"Total Units", 6.8, 6.8, 1.2, report::Align::Right},
    // The two last columns' values stand a little right of their headings.
    {"Current Value", 8.05, 8.25, 1.2, report::Align::Right},
    {"As Of", 9.3, 9.5, 0.9, report::Align::Left},
};

enum TabSet { HeadingTabs = 1, RowTabs = 2 };
enum FontSlot { HeadingFont = 1, RowFont = 2 };

void prepareTabs(report::Report &r)
{
    r.clearTabs();
    for (const ListColumn &c : Columns)
        r.setTab(c.headingPos, c.align, c.width, TabMargin, report::BorderAll, HeadingShade);
    r.saveTabs(HeadingTabs);
    // Without this the shaded heading stops would be saved into the row set as well.
    r.clearTabs();
    for (const ListColumn &c : Columns)
        r.setTab(c.rowPos, c.align, c.width, TabMargin);
    r.saveTabs(RowTabs);
    r.setFont(QStringLiteral("Arial"), 12);
    r.saveFont(HeadingFont);
    r.setFont(QStringLiteral("Arial"), 10);
    r.saveFont(RowFont);
}

// Leaves the row tabs and row font in force, because it also runs at the top of a further page,
// between two rows of the list.
void printHeadingRow(report::Report &r)
{
    r.restoreTabs(HeadingTabs);
    r.restoreFont(HeadingFont);
    // The narrow columns ("Type", "Unit Price") do not hold their headings at full size: the row
    // is written as large as it fits rather than cut, and all of it alike so its boxes line up.
    double points = HeadingPoints;
    auto fits = [&] {
        for (const ListColumn &c : Columns)
            if (r.textWidth(QString::fromLatin1(c.heading)) > c.width - 2 * TabMargin)
                return false;
        return true;
    };
    // The first test is made at the saved font's 12 points, so HeadingPoints must match that size.
    // Half-point steps stop at 7, where the row is printed whether it fits or not; "Type" has 0.4
    // - 0.06 = 0.34 to fit into.
    while (points > SmallestHeadingPoints && !fits()) {
        points -= 0.5;
        r.setFontSize(points);
    }
    for (const ListColumn &c : Columns)
        r.printTab(QString::fromLatin1(c.heading));
    r.newLine();
    r.restoreTabs(RowTabs);
    r.restoreFont(RowFont);
}

void printRow(report::Report &r, const ProductRow &row)
{
    r.printTab(row.LMLabel);
    r.printTab(row.Number);
    r.printTab(row.Company);
    r.printTab(row.ProductType);
    r.printTab(row.SDate);
    r.printTab(row.UnitPrice);
    r.printTab(row.TotalUnits);
    r.printTab(FormatNumber(QString::fromLatin1(MoneyFormat), row.CurrentValue));
    r.printTab(row.AsOf);
    r.newLine();
}

void printTotalsLine(report::Report &r, const QString &label, const ProductListTotals &t)
{
    r.printTab(label.arg(t.count));
    r.printTab(FormatNumber(QString::fromLatin1(MoneyFormat), t.value));
    r.newLine();
}

void setTotalsTabs(report::Report &r, double labelWidth)
{
    r.clearTabs();
    r.setTab(0.5, report::Align::Left, labelWidth);
    // Ends at 8 + 1.45 = 9.45, the right edge of the values above it, 8.25 + 1.2.
    r.setTab(8, report::Align::Right, 1.45);
}

} // namespace

report::PrintOptions ProductListPrintOptions()
{
    return ListPrintOptions(Title);
}

report::PrintOptions ListPrintOptions(const QString &title)
{
    report::PrintOptions o;
    o.title = title;
    o.orientation = QPageLayout::Landscape;
    o.showSetupDialog = true;
    o.destination = report::Destination::Preview;
    o.previewMaximized = true;
    return o;
}

ProductListTotals PrintProductList(report::Report &r, const ProductList &list, const ProductListHeading &heading)
{
    // The header and the foot of the last page run after this function has returned.
    struct State
    {
        ProductListHeading heading;
        ProductListTotals total;
        ProductListTotals page;
        bool finished = false;
    };
    auto state = std::make_shared<State>();
    state->heading = heading;

    r.setPageHeader([state](report::Report &p) {
        const ProductListHeading &heading = state->heading;
        p.setFont(QStringLiteral("Arial"), 14);
        p.setBold(true);
        p.printLeft(ListReportDate(heading.date), 0.5);
        p.printCenter(Title, p.pageWidth() / 2);
        p.printRight(QStringLiteral("Page %1").arg(p.pageNumber()), p.pageWidth() - 0.75);
        p.newLines(2);
        p.setFont(QStringLiteral("Arial"), 12);
        p.clearTabs();
        p.setTab(0.5, report::Align::Left, 1);
        p.setTab(1.5, report::Align::Left, 5);
        p.printTab(QStringLiteral("ID:") + heading.idText);
        p.printTab(heading.searchName + QStringLiteral(" SS# ") + heading.ssnText);
        p.newLines(2);
    });
    r.setPageFooter([state](report::Report &p) {
        setTotalsTabs(p, 1);
        p.setFont(QStringLiteral("Arial"), 10);
        p.setBold(true);
        p.setUnderline(true);
        p.newLine();
        printTotalsLine(p, QStringLiteral("TOTALS: %1"), state->page);
        // On a one-page report the page totals are already the report's, so the second line is
        // left out.
        if (state->finished && p.pageNumber() > 1) {
            setTotalsTabs(p, 3);
            printTotalsLine(p, QStringLiteral("REPORT TOTALS: %1"), state->total);
        }
        p.setBold(false);
        p.setUnderline(false);
        // Cleared after printing, so the next page counts from zero.
        state->page = {};
    });

    prepareTabs(r);
    printHeadingRow(r);
    // The heading row again at the top of every further page.
    const int continuation = r.addContinuationHeader([](report::Report &p) { printHeadingRow(p); });
    r.status().setGaugeMin(0);
    r.status().setGaugeMax(list.size());
    // Room under the last row for the foot: a blank line and two lines of totals.
    constexpr int FootLines = 3;
    for (int i = 0; i < list.size(); ++i) {
        // A row is printed with at least four lines left, so three remain after it for the foot.
        // Breaking before the row is added to the totals keeps it out of the foot of the page just
        // ended.
        if (r.linesLeft() <= FootLines)
            r.newPage();
        const ProductRow &row = list.at(i);
        printRow(r, row);
        for (ProductListTotals *t : {&state->page, &state->total}) {
            ++t->count;
            t->value += row.CurrentValue;
        }
        r.status().stepGauge(1);
        r.checkCancelled();
    }
    r.removeContinuationHeader(continuation);
    // Page ends inside the loop see this false; the foot that runs after the return sees it true
    // and adds the report totals.
    state->finished = true;
    return state->total;
}

} // namespace products
