/*
 * Lays out chosen client rows on a report in one of three forms: one line per person, two lines
 * per person, or a dated form shared by birthdates and anniversaries. The style picks the column
 * stops, the titles and the cells in separate functions, which correspond only by position and
 * must be changed together. PrintClientList sets the page header, prints the headings, then moves
 * the data set to each given record and prints its cells, closing with a count. It does no
 * filtering, so the record list must already hold the wanted persons in the wanted order.
 */
#include "reports/clientlistprint.h"

#include "fieldnames/clientdata.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "reports/reportconventions.h"
#include "shell/core/utils.h"

namespace reports {

using report::Align;

namespace {

const QString kFont = QStringLiteral("Arial");

// Gives each style its stops as position and width: eight for the single-line and double-line
// styles, seven for the dated ones. Both lines of a two-line person use the same eight stops.
QList<Column> columnsOf(ClientListStyle style)
{
    const auto left = [](std::initializer_list<std::pair<double, double>> stops) {
        QList<Column> columns;
        for (const auto &[pos, width] : stops)
            columns << Column {pos, width, Align::Left};
        return columns;
    };
    switch (style) {
    case ClientListStyle::SingleLine:
        return left({{0.5, 1.7}, {2.25, 1.5}, {3.8, 1.7}, {5.55, 1.1}, {6.7, 0.95}, {7.7, 1}, {8.75, 0.55}, {9.35, 1.25}});
    case ClientListStyle::DoubleLine:
        return left({{0.5, 1.8}, {2.35, 1.5}, {3.9, 1.5}, {5.45, 1.05}, {6.55, 1}, {7.6, 0.8}, {8.45, 0.7}, {9.2, 1.3}});
    default:
        return left({{0.5, 2}, {2.55, 1.1}, {3.7, 0.4}, {4.15, 2}, {6.2, 1.8}, {8.05, 1.2}, {9.3, 0.85}});
    }
}

// Lines a person takes, the blank line after a two-line person included.
int rowHeight(ClientListStyle style)
{
    return style == ClientListStyle::DoubleLine ? 3 : 1;
}

QString text(db::DataSet &row, const QString &field)
{
    return row.field(field).asString();
}

QString yearsText(const QDate &date)
{
    // Without a date the cell stays blank, and no age is worked out from a date that is not there.
    return isNoDate(date) ? QString() : QString::number(AgeInYears(date));
}

void printLine(report::Report &r, const QStringList &cells)
{
    // Empty cells are printed too, because each printTab moves on one column; skipping one would
    // shift the rest of the line to the left.
    for (const QString &cell : cells)
        r.printTab(cell);
    r.newLine();
}

} // namespace

QString ClientListJobTitle(ClientListStyle style)
{
    switch (style) {
    case ClientListStyle::Birthdate:
        return QStringLiteral("Birthdates Report");
    case ClientListStyle::Anniversary:
        return QStringLiteral("Wedding Anniversary Report");
    default:
        return QStringLiteral("Client List");
    }
}

QList<QStringList> ClientListHeadings(const ClientListOptions &o)
{
    const QString name = QStringLiteral("Name");
    const QString company = QStringLiteral("Company");
    switch (o.style) {
    case ClientListStyle::SingleLine:
        return {{o.companiesOnly ? company : name, QStringLiteral("Address"), QStringLiteral("City,ST ZIP"),
                 QStringLiteral("Pref. Phone"), QStringLiteral("Fax"), QStringLiteral("SS#"), QStringLiteral("Tag"),
                 QStringLiteral("Agent/Rep.")}};
    // The two title lines share their columns, so "Address1/" stands above "Address2". In a
    // companies list the company moves to the first line and the name to the second, as
    // ClientListCells does with the values.
    case ClientListStyle::DoubleLine:
        return {{o.companiesOnly ? company : name, QStringLiteral("Address1/"), QStringLiteral("City,ST ZIP/"),
                 QStringLiteral("Pref. Phone/"), QStringLiteral("SS#/"), QStringLiteral("DOB/"), QStringLiteral("Tag/"),
                 QStringLiteral("Agent/Rep./")},
                {o.companiesOnly ? name : company, QStringLiteral("Address2"), QStringLiteral("E-Mail"),
                 QStringLiteral("Fax"), QStringLiteral("Tax ID"), QStringLiteral("CID-DID"), QStringLiteral("Customer #"),
                 QStringLiteral("Occupation")}};
    // The dated styles leave the switch and share the return below. Listing them instead of using
    // a default lets a compiler warn when a new style is added to the enum.
    case ClientListStyle::Birthdate:
    case ClientListStyle::Anniversary:
        break;
    }
    const bool birthdays = o.style == ClientListStyle::Birthdate;
    return {{name, birthdays ? QStringLiteral("Date of Birth") : QStringLiteral("Anniversary"),
             birthdays ? QStringLiteral("Age") : QStringLiteral("# Years"), QStringLiteral("Address"),
             QStringLiteral("City, ST Zip"), QStringLiteral("Pref. Phone"), QStringLiteral("Tag")}};
}

QList<QStringList> ClientListCells(db::DataSet &row, const ClientListOptions &o)
{
    const QString name = ClientListName(row, o.useTitles);
    const QString company = text(row, LCLIENT::Company);
    const QStringList address = ClientListAddressLines(row);
    // value(0) yields an empty string when the person has no address line, where at(0) would be
    // out of range; value(1) below does the same for a missing second line.
    const QString firstLine = address.value(0);
    const QString city = ClientListCityLine(row);
    const QString phone = ClientListPreferredPhone(row);
    switch (o.style) {
    case ClientListStyle::SingleLine:
        return {{o.companiesOnly ? company : name, firstLine, city, phone, text(row, LCLIENT::Fax),
                 text(row, LCLIENT::SSN), text(row, LCLIENT::Tag), text(row, LCLIENT::AgentName)}};
    case ClientListStyle::DoubleLine:
        // In a companies list the person on the second line comes from SearchName and not from
        // ClientListName, so useTitles has no effect there. The CID-DID cell reads "12-0" for
        // client 12 with dependent number 0.
        return {{o.companiesOnly ? company : name, firstLine, city, phone, text(row, LCLIENT::SSN),
                 storedDateText(row.field(LCLIENT::DOB).asDate()), text(row, LCLIENT::Tag), text(row, LCLIENT::AgentName)},
                {o.companiesOnly ? text(row, LCLIENT::SearchName) : company, address.value(1),
                 text(row, LCLIENT::Email), text(row, LCLIENT::Fax), text(row, LCLIENT::TaxId),
                 QStringLiteral("%1-%2").arg(text(row, LCLIENT::ClientID), text(row, LCLIENT::DependentID)),
                 text(row, LCLIENT::CustomerNo), text(row, LCLIENT::Occupation)}};
    case ClientListStyle::Birthdate:
    case ClientListStyle::Anniversary:
        break;
    }
    // Only the dated styles get this far; for a plain list the field name would be empty.
    const QDate date = row.field(ClientListDateField(o.style)).asDate();
    return {{name, storedDateText(date), yearsText(date), firstLine, city, phone, text(row, LCLIENT::Tag)}};
}

int PrintClientList(report::Report &r, db::DataSet &rows, const QList<qint64> &records, const ClientListOptions &o,
                    const ClientListHeading &heading)
{
    // The heading is captured by copy, so the page header does not depend on the caller's object
    // on later pages.
    r.setPageHeader([heading](report::Report &r) {
        keepFontAndTabs(r, [&] {
            r.setFont(kFont, 14);
            r.setBold(true);
            r.newLine();
            printHeaderLine(r, heading.agency);
            r.newLine();
            r.printCenter(heading.jobTitle, r.pageWidth() / 2);
            r.newLine();
            // The sort line takes up space only when sort fields were given, so the height of the
            // page header differs between reports.
            if (!heading.sortFields.isEmpty()) {
                r.printCenter(QStringLiteral("Sort Order: ") + heading.sortFields.join(QLatin1Char(',')),
                              r.pageWidth() / 2);
                r.newLine();
            }
            r.setBold(false);
            r.newLines(2);
        });
    });

    const QList<Column> columns = columnsOf(o.style);
    const QList<QStringList> titles = ClientListHeadings(o);
    const int height = rowHeight(o.style);
    // Refers to columns and titles of this call by reference, so it must not run after the
    // function returns; clearing the repeated heading before the count also ends that use.
    const Heading printHeadings = [&](report::Report &r) {
        r.newLine();
        setColumns(r, 0, columns, Fit::Uncut);
        r.setFont(kFont, 9);
        r.setBold(true);
        for (const QStringList &line : titles)
            printLine(r, line);
        r.setBold(false);
    };
    // The first headings are printed directly, and only then registered for the pages that follow.
    r.ensureLines(height);
    printHeadings(r);
    RepeatedHeading repeat(r);
    repeat.set(printHeadings);

    int printed = 0;
    for (const qint64 recNo : records) {
        // Printing follows the order of the record list, not that of the data set, and the data
        // set is left on the last record printed.
        rows.setRecNo(recNo);
        ++printed;
        // Asks for the person's full height, three lines in the two-line style, so that both lines
        // stay on one page. It precedes setColumns because a repeated heading may change the
        // columns and font.
        r.ensureLines(height);
        setColumns(r, 0, columns);
        r.setFont(kFont, 9);
        for (const QStringList &line : ClientListCells(rows, o))
            printLine(r, line);
        // This is the third line that rowHeight allows for.
        if (o.style == ClientListStyle::DoubleLine)
            r.newLine();
        r.checkCancelled();
    }
    // The count stands on its own: a page it starts carries no headings.
    repeat.clear();

    // Keeps the blank line and the count together at the foot of a page.
    r.ensureLines(2);
    setColumns(r, 0, columns, Fit::Uncut);
    r.setFont(kFont, 9);
    r.setBold(true);
    r.setUnderline(true);
    r.newLine();
    r.printTab(QStringLiteral("TOTALS: %1").arg(printed));
    r.newLine();
    r.setBold(false);
    r.setUnderline(false);
    return printed;
}

} // namespace reports
