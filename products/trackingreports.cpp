/*
 * Prints three tracking reports, each from a data set and heading values handed in by the caller.
 * Each function first registers a page header, which draws the date, title and page number, and
 * then walks the rows with one shared loop that also drives the gauge and the cancel check. Text
 * goes into tab stops in sequence, so the order of the printTab calls must match the order of the
 * column table. Tab stops and font are state of the report: whatever a header sets last is what
 * the rows after it print with.
 */
#include "products/trackingreports.h"

#include "fieldnames/clientdata.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "products/trackingwidgets.h"
#include "shell/core/listreport.h"

namespace products {

namespace {

const QColor Shade(0xBF, 0xBF, 0xBF); // 25 % grey
constexpr double CellMargin = 0.03;

// One tab stop: where its cell starts and how wide it is, in inches. Cells should not overlap, so
// {0.5, 1.5} ends at 2.0 and the next one starts at 2.1.
struct Column
{
    double pos;
    double width;
};

// The top line of each page: the date at 0.5 inch, the title centred, "Page n" ending `pageRight`
// inches from the paper's right edge; then two line feeds.
void printPageTop(report::Report &r, const QString &title, const QDate &today, double points, bool bold,
                  double pageRight)
{
    // Only bold is switched off again at the end. The font size stays as set here, so each caller
    // chooses its own font before printing on.
    r.setFont(QStringLiteral("Arial"), points);
    r.setBold(bold);
    r.printLeft(ListReportDate(today), 0.5);
    r.printCenter(title, r.pageWidth() / 2);
    r.printRight(QStringLiteral("Page %1").arg(r.pageNumber()), r.pageWidth() - pageRight);
    r.newLines(2);
    r.setBold(false);
}

template <std::size_t N>
void setColumns(report::Report &r, const Column (&columns)[N], int borders = report::NoBorder, const QColor &shade = {})
{
    // Old stops go first, otherwise those of the previous layout would stay in the row and shift
    // the cells that follow.
    r.clearTabs();
    for (const Column &c : columns)
        r.setTab(c.pos, report::Align::Left, c.width, CellMargin, borders, shade);
}

// A row of headings in the current tab stops, one per stop, in the current font, or smaller where
// one would not fit its cell: headings are never cut, and the row keeps one size so its boxes
// line up.
void printHeadings(report::Report &r, std::initializer_list<const char *> headings)
{
    constexpr double SmallestPoints = 7;
    // Measures in the font size of the moment, so it has to be asked again after each reduction.
    // The counter pairs each heading with the tab stop of the same position, so the stops must be
    // set before the headings are printed.
    auto fits = [&] {
        int i = 0;
        for (const char *h : headings)
            if (r.textWidth(QString::fromLatin1(h)) > report::Report::tabInnerWidth(r.tabs().value(i++)))
                return false;
        return true;
    };
    const double points = r.font().size;
    // Shrinks by half a point at a time until all headings fit or 7 points is reached; from 12
    // points that is at most ten steps.
    while (r.font().size > SmallestPoints && !fits())
        r.setFontSize(r.font().size - 0.5);
    for (const char *h : headings)
        r.printTab(QString::fromLatin1(h));
    r.newLine();
    // Puts back the size found on entry, so a shrunken heading row does not make the text after it
    // smaller.
    r.setFontSize(points);
}

QString dateText(db::DataSet &ds, const QString &field)
{
    return trackingDateText(ds.field(field).asDate());
}

// Every row from the first, with the report's gauge and cancel check.
void forEachRow(report::Report &r, db::DataSet &ds, const std::function<void()> &printRow)
{
    r.status().setGaugeMin(0);
    r.status().setGaugeMax(int(ds.recordCount()));
    // Starts from the first row wherever the caller left the cursor, and leaves it past the last
    // one. The cancel check comes after a row is complete, so it never falls inside one.
    for (ds.first(); !ds.eof(); ds.next()) {
        printRow();
        r.status().stepGauge(1);
        r.checkCancelled();
    }
}

} // namespace

void PrintTrackingTypes(report::Report &r, db::DataSet &types, const QDate &today)
{
    // Static, so the heading function below can use the table without capturing it, and it is
    // still there whenever the report calls that function for a later page.
    static const Column columns[] = {{0.5, 1.5}, {2.1, 3}, {5.2, 1}, {6.3, 2.5}};
    const QString title = QStringLiteral("Product Tracking Report");
    // Title and date are captured by value because the report keeps this function and calls it for
    // pages yet to come.
    r.setPageHeader([title, today](report::Report &p) { printPageTop(p, title, today, 14, false, 0.5); });
    auto heading = [](report::Report &p) {
        setColumns(p, columns);
        p.setFont(QStringLiteral("Arial"), 12);
        p.setBold(true);
        printHeadings(p, {"Tracking Type", "Description", "Status Days", "Merge Document"});
        p.setBold(false);
    };
    // Printed directly for the start of the list; the same function is then registered to repeat
    // the headings where the list continues on another page.
    heading(r);
    const int continuation = r.addContinuationHeader(heading);
    forEachRow(r, types, [&] {
        r.printTab(types.field(UWTYPES::TypeID).asString());
        r.printTab(types.field(UWTYPES::TypeName).asString());
        r.printTab(types.field(UWTYPES::StatusDays).asString());
        r.printTab(types.field(UWTYPES::MergeDocument).asString());
        r.newLine();
    });
    // Takes the headings off again once the list is done, so that anything printed later on the
    // same report does not get them.
    r.removeContinuationHeader(continuation);
}

void PrintProductTracking(report::Report &r, db::DataSet &items, const ProductTrackingHeading &heading)
{
    static const Column columns[] = {{0.5, 1.5}, {2.1, 1.2}, {3.4, 1.2}, {4.7, 1.2}, {6.0, 2.5}};
    r.setPageHeader([heading](report::Report &p) {
        printPageTop(p, QStringLiteral("Client Tracking Report"), heading.today, 14, true, 0.75);
        // The person and the account on every page, then the column headings.
        p.setFont(QStringLiteral("Arial"), 12);
        p.setBold(true);
        p.clearTabs();
        p.setTab(0.5, report::Align::Right, 1.5);
        p.setTab(2.1, report::Align::Left, 2.5, CellMargin);
        p.printTab(QStringLiteral("Client Name:"));
        p.printTab(heading.searchName);
        p.newLine();
        p.printTab(QStringLiteral("Account Number:"));
        p.printTab(heading.accountNumber);
        p.newLines(2);
        // The same columns are set twice: with borders and shading for the heading row, then
        // without them for the data rows. Since a page can end anywhere in the list, the header
        // must finish with the plain stops and the row font each time.
        setColumns(p, columns, report::BorderAll, Shade);
        printHeadings(p, {"Tracking Type", "Start Date", "Status Date", "Complete Date", "Event Description"});
        p.setBold(false);
        setColumns(p, columns);
        p.setFont(QStringLiteral("Arial"), 12);
    });
    forEachRow(r, items, [&] {
        r.printTab(items.field(UWTYPES::TypeID).asString() + QLatin1Char('-') + items.field(UWTYPES::TypeName).asString());
        r.printTab(dateText(items, UNDERW::StartDate));
        r.printTab(dateText(items, UNDERW::StatusDate));
        r.printTab(dateText(items, UNDERW::CompleteDate));
        r.printTab(items.field(UNDERW::Description).asString());
        r.newLine();
    });
}

void PrintTrackingList(report::Report &r, db::DataSet &list, const TrackingListHeading &heading)
{
    // The eight columns reach 9.65 + 0.8 = 10.45 inches, so the list needs a page at least that
    // wide.
    static const Column columns[] = {{0.5, 1.3},  {1.85, 1.25}, {3.15, 1.2}, {4.4, 1.5},
                                     {5.95, 1.85}, {7.85, 0.8}, {8.7, 0.9},  {9.65, 0.8}};
    static const Column choices[] = {{0.5, 2.5}, {3.2, 2.5}, {5.9, 3}};
    r.setPageHeader([heading](report::Report &p) {
        printPageTop(p, QStringLiteral("Tracking Report"), heading.today, 12, true, 0.5);
        p.setFont(QStringLiteral("Arial"), 10);
        p.setBold(true);
        setColumns(p, choices, report::BorderAll, Shade);
        p.printTab(QStringLiteral("Category: ") + heading.category);
        p.printTab(QStringLiteral("Filter: ") + heading.filter);
        p.printTab(QStringLiteral("Order: ") + heading.order);
        p.newLines(2);
        // The agent line appears only when there is a name, and it uses the first of the choice
        // cells, so it has to come before the stops change to the list's columns.
        if (!heading.agentName.isEmpty()) {
            p.printTab(QStringLiteral("Agent/Rep.: ") + heading.agentName);
            p.newLines(2);
        }
        setColumns(p, columns, report::BorderAll, Shade);
        printHeadings(p, {"Type-Desc", "Name", "Account #", "Product Type", "Short Note", "Start Date", "Status Date",
                          "Completed"});
        p.setBold(false);
        setColumns(p, columns);
        // Rows are set at 9 points, below the 10 that the headings start from, and the header
        // leaves this size for them.
        p.setFont(QStringLiteral("Arial"), 9);
    });
    forEachRow(r, list, [&] {
        // These five fields fill the first five stops in order, and the three dates after them the
        // remaining three.
        for (const QString &f : {QStringLiteral("UWTypeDesc"), LCLIENT::SearchName, QStringLiteral("Number"),
                                 QStringLiteral("ProductType"), UNDERW::Description})
            r.printTab(list.field(f).asString());
        r.printTab(dateText(list, UNDERW::StartDate));
        r.printTab(dateText(list, UNDERW::StatusDate));
        r.printTab(dateText(list, UNDERW::CompleteDate));
        r.newLine();
    });
    // The list stays where printing ended: on the last row.
    list.last();
}

} // namespace products
