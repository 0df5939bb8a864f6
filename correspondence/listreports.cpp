/*
 * Lays out chosen records of a mass-mailing list as printed pages. A style selects one
 * StyleLayout, whose columns become the report's tab stops and whose heading text runs over the
 * same stops, so headings and values line up. PrintListReport saves the stops, installs the page
 * heading that restores them, then moves the data set to each record number and has printRow send
 * the values. Those values go out by position alone, so their order in printRow must follow the
 * layout's columns.
 */
#include "correspondence/listreports.h"

#include <QLocale>

#include "correspondence/listselection.h"
#include "fieldnames/massmail.h"
#include "platform/db/dataset.h"
#include "platform/os/datetimeformat.h"
#include "platform/report/report.h"
#include "shell/core/listreport.h"
#include "shell/core/utils.h"

namespace {

const QString Title = QStringLiteral("Mass Mailing Report");
// The page heading restores the saved tab stops by these two numbers, so they must differ.
constexpr int HeadingTabs = 1;
constexpr int BodyTabs = 2;

struct Column
{
    // In inches, like the margins. A column ends no later than the next one starts: 0.5 + 1.8 =
    // 2.3, and the next stands at 2.35.
    double pos;
    double width;
    report::Align align = report::Align::Left;
};

struct StyleLayout
{
    QList<Column> columns;
    // A tab precedes each heading, the first included, so there are as many tabs as columns.
    const char *headings;
    int linesPerRow;
    bool boxed;         // the pledge sheet's ruled cells
};

const StyleLayout &layoutOf(ListReportStyle style)
{
    static const StyleLayout single = {
        {{0.5, 1.8}, {2.35, 1.8}, {4.2, 1}, {5.25, 1}, {6.3, 1}, {7.35, 1.8}, {9.15, 1.6}},
        "\tName\tCompany\tOffice #\tHome #\tFax #\tAddress\tE-Mail", 1, false};
    static const StyleLayout simple = {{{0.5, 2}, {2.55, 1.8}, {4.4, 1.8}, {6.25, 1}, {7.3, 1}},
                                       "\tName/Company\tAddress\tCity,ST Zip\tHome #\tOffice #", 1, false};
    static const StyleLayout twoLines = {
        {{0.5, 2}, {2.55, 0.9}, {3.5, 1.8}, {5.35, 1.8}, {7.2, 1}, {8.25, 1}, {9.3, 0.75}, {10.1, 1.5}},
        "\tName/Company\tSSN\tAddress 1/2\tCity,ST Zip/E-Mail\tHome/Office\tFax\tDOB/Age\tTag", 2, false};
    // Built once, at the first call. These columns touch, each starting where the one before it
    // ends: 0.25, 2.75, 3.85 and so on to 9.8, with the last edge at 10.8. Widening one moves all
    // that follow.
    static const StyleLayout pledge = [] {
        StyleLayout l{{}, "\tName\tTelephone#\tMailing Address\tCity\tST\tZip Code\tNH\tCB\tPledge$\t$Paid", 2, true};
        double pos = 0.25;
        const double widths[] = {2.5, 1.1, 2.1, 0.9, 0.35, 1, 0.3, 0.3, 1, 1};
        for (int i = 0; i < 10; ++i) {
            // Indexes 8 and 9 are Pledge$ and $Paid, the amount columns.
            l.columns.append({pos, widths[i], i >= 8 ? report::Align::Right : report::Align::Left});
            pos += widths[i];
        }
        return l;
    }();
    switch (style) {
    case ListReportStyle::SingleLine:
        return single;
    case ListReportStyle::SimpleList:
        return simple;
    case ListReportStyle::DoubleLine:
        return twoLines;
    case ListReportStyle::Orlenby:
        break;
    }
    // Reached for Orlenby, and also for a value outside the four styles.
    return pledge;
}

void setTabs(report::Report &r, const StyleLayout &layout, int borders, const QColor &shade)
{
    // Each call replaces the stops of the call before, which lets PrintListReport prepare two sets
    // in a row.
    r.clearTabs();
    for (const Column &c : layout.columns)
        r.setTab(c.pos, c.align, c.width, layout.boxed ? 0.03 : 0, borders, shade);
}

QString text(db::DataSet &row, const QString &field)
{
    // The index is tested before the field is read, so a list without this column gives a blank
    // cell.
    const int i = row.fieldIndex(field);
    return i < 0 ? QString() : row.field(i).asString();
}

// "$##,###,###,###.00": thousands separated, two decimals, no digit before the point for less
// than one dollar; empty without a value.
QString paidText(db::DataSet &row)
{
    const int i = row.fieldIndex(QStringLiteral("LastPaidAmount"));
    if (i < 0 || row.field(i).isNull())
        return {};
    // The fixed locale keeps the separators independent of the machine's settings. 1234.5 gives
    // "$1,234.50"; 0.5 is first "0.50", loses its zero and becomes "$.50".
    const QString digits = QLocale(QLocale::English, QLocale::UnitedStates).toString(row.field(i).asFloat(), 'f', 2);
    return QStringLiteral("$") + (digits.startsWith(QStringLiteral("0.")) ? digits.mid(1) : digits);
}

void printRow(report::Report &r, db::DataSet &row, ListReportStyle style)
{
    // Prints one line, a value per tab stop. An empty string holds its place, so the values after
    // it stay in their columns.
    auto cells = [&r](const QStringList &values) {
        for (const QString &v : values)
            r.printTab(v);
        r.newLine();
    };
    const QString name = ListRecordName(row);
    switch (style) {
    case ListReportStyle::SingleLine: {
        const QString address1 = text(row, MassMailList::Address1);
        cells({name, text(row, MassMailList::Company), text(row, MassMailList::PhoneOffice),
               text(row, MassMailList::PhoneHome), text(row, MassMailList::PhoneFax),
               address1.isEmpty() ? text(row, MassMailList::Address2) : address1, text(row, MassMailList::Email)});
        break;
    }
    case ListReportStyle::SimpleList:
        cells({name, text(row, MassMailList::Address1), ListReportCityLine(row), text(row, MassMailList::PhoneHome),
               text(row, MassMailList::PhoneOffice)});
        break;
    case ListReportStyle::DoubleLine: {
        const QDate dob = row.field(MassMailList::DOB).asDate();
        cells({name, text(row, MassMailList::SSN), text(row, MassMailList::Address1), ListReportCityLine(row),
               text(row, MassMailList::PhoneHome), text(row, MassMailList::PhoneFax), os::shortDateText(dob),
               text(row, MassMailList::Tag)});
        // The second line uses the same stops: company under name, e-mail under city, office under
        // home phone, age under birth date. Seven values are enough because nothing stands under
        // Tag.
        cells({text(row, MassMailList::Company), QString(), text(row, MassMailList::Address2),
               text(row, MassMailList::Email), text(row, MassMailList::PhoneOffice), QString(),
               dob.isValid() ? QString::number(AgeInYears(dob)) : QString()});
        // A blank line between records, not counted in linesPerRow.
        r.newLine();
        break;
    }
    case ListReportStyle::Orlenby: {
        const QString last = text(row, MassMailList::LastName);
        const QString address1 = text(row, MassMailList::Address1);
        const QString address2 = text(row, MassMailList::Address2);
        const QString plusFour = text(row, MassMailList::PlusFour);
        QString zip = text(row, MassMailList::ZipCode);
        if (!plusFour.isEmpty())
            zip += QLatin1Char('-') + plusFour;
        // The last name is tested rather than the joined name, which holds at least a blank and so
        // is never empty. The three empty values leave NH, CB and Pledge$ blank and bring the
        // amount to $Paid.
        cells({last.isEmpty() ? text(row, MassMailList::Company) : name, text(row, MassMailList::PhoneHome),
               address2.isEmpty() ? address1 : address2, text(row, MassMailList::City), text(row, MassMailList::State),
               zip, QString(), QString(), QString(), paidText(row)});
        // With both addresses present, Address2 is on the first line and Address1 here; a single
        // address is on the first line and this one stays blank.
        cells({QString(), QString(), !address1.isEmpty() && !address2.isEmpty() ? address1 : QString(), QString(),
               QString(), QString(), QString(), QString(), QString(), QString()});
        break;
    }
    }
}

} // namespace

QString ListReportSelectionText(const QString &listName, const QString &rangeName, const QString &from,
                                const QString &thru)
{
    if (rangeName.isEmpty())
        return listName;
    // One arg call with four texts fills all places in a single pass, so a "%2" inside a list name
    // is printed as it stands.
    return QStringLiteral("%1 : %2(%3 - %4)").arg(listName, rangeName, TrimStr(from), TrimStr(thru));
}

QPageLayout::Orientation ListReportOrientation(ListReportStyle style)
{
    // SimpleList ends at 7.3 + 1 = 8.3 inches, while SingleLine reaches 9.15 + 1.6 = 10.75.
    return style == ListReportStyle::SimpleList ? QPageLayout::Portrait : QPageLayout::Landscape;
}

void PrintListReport(report::Report &r, db::DataSet &rows, const QList<qint64> &records, ListReportStyle style,
                     const ListReportHeading &heading)
{
    const StyleLayout &layout = layoutOf(style);
    const QString bodyFont = QStringLiteral("Arial");
    const double bodySize = layout.boxed ? 11 : 9;
    // The page number stands three quarters of an inch from the paper's right edge.
    r.setLeftMargin(0.5);
    r.setRightMargin(0.75);
    setTabs(r, layout, layout.boxed ? report::BorderAll : report::NoBorder, layout.boxed ? QColor(Qt::black) : QColor());
    r.saveTabs(HeadingTabs);
    setTabs(r, layout, layout.boxed ? report::BorderAll : report::NoBorder, QColor());
    r.saveTabs(BodyTabs);

    // Captures this function's locals by reference, so it may run only while PrintListReport is
    // running.
    r.setPageHeader([&](report::Report &p) {
        PrintListPageHeader(p, Title, heading.date);
        const double centre = (p.leftMargin() + p.marginRight()) / 2;
        p.printCenter(heading.agentName, centre);
        p.newLine();
        p.printCenter(heading.selection, centre);
        p.newLine();
        p.setBold(false);
        p.newLine();
        p.setFont(bodyFont, layout.boxed ? bodySize : 9);
        p.setBold(true);
        if (layout.boxed)
            p.setColor(Qt::white);
        p.restoreTabs(HeadingTabs);
        p.printTabbed(QString::fromLatin1(layout.headings));
        p.newLine();
        p.setFont(bodyFont, bodySize);
        // Comes last, so that the rows after a page change find the body's stops and not the
        // heading's.
        p.restoreTabs(BodyTabs);
    });
    for (const qint64 recNo : records) {
        r.checkCancelled();
        // The numbers hold only for the result they were collected from; `rows` must not be
        // reopened or sorted anew in between.
        rows.setRecNo(recNo);
        // Asked for before the first cell, so that a two-line record is not started without room
        // for its second line.
        r.ensureLines(layout.linesPerRow);
        printRow(r, rows, style);
    }
}
