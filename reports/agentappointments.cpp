/*
 * Reads agent appointments from the client database and prints them person by person, each with an
 * address line, a table and a count. PrintAppointmentReport first hands the page header and footer
 * to the report, then reads and prints the rows of one person at a time. The persons come in
 * ready-made through the input, while their appointments are queried during printing. The report
 * total is shared with the footer callback, which shows its value at the moment a page ends.
 */
#include "reports/agentappointments.h"

#include <memory>

#include <QVariantMap>

#include "fieldnames/clientdata.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "reports/reportconventions.h"
#include "reports/worktable.h"

namespace reports {

namespace {

const QString kArial = QStringLiteral("Arial");
const QString kTitle = QStringLiteral("Agent Appointment Report");

// The person line and the appointment lines share their first columns.
const QList<Column> kPersonColumns = {
    {0.5, 2.0, report::Align::Left},  {2.55, 2.0, report::Align::Left}, {4.6, 2.0, report::Align::Left},
    {6.65, 1.2, report::Align::Left}, {7.8, 1.2, report::Align::Left},  {8.95, 0.4, report::Align::Left},
    {9.4, 1.2, report::Align::Left},
};
// Seven columns in the order of the heading titles and of the printTab calls in the row loop; the
// three must be changed together.
const QList<Column> kAppointmentColumns = {
    {0.5, 2.0, report::Align::Left},  {2.55, 2.0, report::Align::Left}, {4.6, 1.2, report::Align::Left},
    {5.85, 0.4, report::Align::Left}, {6.3, 1.0, report::Align::Left},  {7.35, 0.9, report::Align::Left},
    {8.3, 2.0, report::Align::Left},
};
const QList<Column> kTotalColumn = {{0.5, 3.0, report::Align::Left}};

// An empty value stays empty, so a person without a fax number gets a blank cell and not a lone
// "F:".
QString prefixed(const QString &prefix, const QString &value)
{
    return value.isEmpty() ? QString() : prefix + value;
}

} // namespace

// A clause is added just for the filters that are set, and its values join params in the same
// step, so the query text and the parameters stay matched. Without the empty-list checks an unset
// filter would give an IN with nothing in it, which does not mean "every company".
QList<AppointmentRow> ReadAppointments(db::Database &clientData, int clientId, int dependentId,
                                       const AppointmentFilter &filter)
{
    QVariantMap params{{QStringLiteral("ClientID"), clientId}, {QStringLiteral("DependentID"), dependentId}};
    QString sql = QStringLiteral("SELECT Company, ProductType, Number, LicenseState, LicenseDate, Status, Bene1 "
                                 "FROM AGENTAPP WHERE ClientID = :ClientID AND DependentID = :DependentID");
    if (!filter.status.isEmpty()) {
        sql += QStringLiteral(" AND Status = :Status");
        params.insert(QStringLiteral("Status"), filter.status);
    }
    if (!filter.companies.isEmpty())
        sql += QStringLiteral(" AND Company IN (%1)").arg(BindList(QStringLiteral("Company"), filter.companies, params));
    if (!filter.productTypes.isEmpty())
        sql += QStringLiteral(" AND ProductType IN (%1)")
                   .arg(BindList(QStringLiteral("ProductType"), filter.productTypes, params));
    sql += QStringLiteral(" ORDER BY Company");
    db::Query q(clientData, sql);
    q.setParams(params);
    QList<AppointmentRow> rows;
    q.forEachRow([&] {
        AppointmentRow a;
        a.Company = q.field(AGENTAPP::Company).asString();
        a.ProductType = q.field(AGENTAPP::ProductType).asString();
        a.Number = q.field(AGENTAPP::Number).asString();
        a.LicenseState = q.field(AGENTAPP::LicenseState).asString();
        a.LicenseDate = q.field(AGENTAPP::LicenseDate).asDate();
        a.Status = q.field(AGENTAPP::Status).asString();
        a.Bene1 = q.field(AGENTAPP::Bene1).asString();
        rows << a;
    });
    return rows;
}

// The key is filled in before the query runs, so the early return for a person without a row still
// carries ClientID and DependentID.
AppointmentPerson ReadAppointmentPerson(db::Database &clientData, int clientId, int dependentId)
{
    AppointmentPerson p;
    p.ClientID = clientId;
    p.DependentID = dependentId;
    db::Query q(clientData, QStringLiteral("SELECT * FROM LCLIENT WHERE ClientID = :ClientID AND DependentID = :DependentID"));
    q.setParams({{QStringLiteral("ClientID"), clientId}, {QStringLiteral("DependentID"), dependentId}});
    q.open();
    if (q.isEmpty())
        return p;
    const auto text = [&q](const QString &field) { return q.field(field).asString(); };
    p.SearchName = text(LCLIENT::SearchName);
    p.PrintAltAddress = q.field(LCLIENT::PrintAltAddress).asBoolean();
    p.Address1 = text(LCLIENT::Address1);
    p.City = text(LCLIENT::City);
    p.State = text(LCLIENT::State);
    p.ZipCode = text(LCLIENT::ZipCode);
    p.PlusFour = text(LCLIENT::PlusFour);
    p.Aaddress1 = text(LCLIENT::Aaddress1);
    p.Acity = text(LCLIENT::Acity);
    p.Astate = text(LCLIENT::Astate);
    p.AzipCode = text(LCLIENT::AzipCode);
    p.AplusFour = text(LCLIENT::AplusFour);
    p.Home = text(LCLIENT::Home);
    p.Office = text(LCLIENT::Office);
    p.OfficeExt = text(LCLIENT::OfficeExt);
    p.Fax = text(LCLIENT::Fax);
    p.Email = text(LCLIENT::Email);
    return p;
}

QString CityLine(const QString &city, const QString &state, const QString &zip, const QString &plusFour)
{
    QString line = city + QStringLiteral(", ") + state + QLatin1Char(' ') + zip;
    if (!plusFour.isEmpty())
        line += QLatin1Char('-') + plusFour;
    return line;
}

QStringList PersonLineTexts(const AppointmentPerson &p)
{
    const bool alt = p.PrintAltAddress;
    const QString office = prefixed(QStringLiteral("O:"), p.Office);
    // The extension depends on the office number: Office "555-0100" with OfficeExt "12" gives
    // "O:555-0100" and "x.12", while an extension stored without an office number is not printed.
    const QString ext = p.Office.isEmpty() ? QString() : prefixed(QStringLiteral("x."), p.OfficeExt);
    // Blank parts keep their place in the list, because each text is printed at the column of the
    // same position in kPersonColumns.
    return {p.SearchName,
            alt ? p.Aaddress1 : p.Address1,
            alt ? CityLine(p.Acity, p.Astate, p.AzipCode, p.AplusFour) : CityLine(p.City, p.State, p.ZipCode, p.PlusFour),
            prefixed(QStringLiteral("H:"), p.Home),
            office,
            ext,
            prefixed(QStringLiteral("F:"), p.Fax)};
}

int PrintAppointmentReport(report::Report &r, db::Database &clientData, const AppointmentReportInput &in)
{
    // The last page's footer prints after this function has returned.
    const auto reportTotal = std::make_shared<int>(0);
    const QString agency = in.agencyName;
    const QString onePerson = in.persons.size() == 1 ? in.persons.first().SearchName : QString();
    // The callback outlives this setup code, so it holds its own copies of the two strings.
    // keepFontAndTabs matters because a page can turn in the middle of a person's rows, which must
    // go on in their own font and columns.
    r.setPageHeader([agency, onePerson](report::Report &r) {
        keepFontAndTabs(r, [&] {
            r.setFont(kArial, 14);
            r.setBold(true);
            r.newLine();
            printHeaderLine(r, agency);
            r.newLine();
            r.printCenter(kTitle, r.pageWidth() / 2);
            r.newLine();
            if (!onePerson.isEmpty()) {
                r.setFont(kArial, 12);
                r.printCenter(onePerson, r.pageWidth() / 2);
                r.newLines(2);
            }
            r.setBold(false);
            r.newLine();
        });
    });
    // The running total of the persons completed so far closes every page.
    r.setPageFooter([reportTotal](report::Report &r) {
        keepFontAndTabs(r, [&] {
            setColumns(r, 0, kTotalColumn, Fit::Uncut);
            r.setBold(true);
            r.setUnderline(true);
            r.newLine();
            // Read when the page ends, not when the footer is set. With persons of 3 and 5
            // appointments, a page that ends among the second person's rows shows 3, and the last
            // page shows 8, because a person's count is added after that person's total line.
            r.printTab(QStringLiteral("REPORT TOTAL: %1").arg(*reportTotal));
            r.newLine();
            r.setBold(false);
            r.setUnderline(false);
        });
    });

    const Heading heading = [](report::Report &r) {
        r.ensureLines(2);
        setColumns(r, 0, kAppointmentColumns, Fit::Uncut);
        r.setFont(kArial, 9);
        r.setBold(true);
        for (const char *title : {"Company", "Contract Type", "License #", "State", "License Date", "Status",
                                  "Primary Beneficiary"})
            r.printTab(QString::fromLatin1(title));
        r.newLine();
        r.setBold(false);
    };

    for (const AppointmentPerson &p : in.persons) {
        const QList<AppointmentRow> rows = ReadAppointments(clientData, p.ClientID, p.DependentID, in.filter);
        // Such a person gets no address line, no headings and no zero total.
        if (rows.isEmpty())
            continue;
        // Asked for before anything is printed, so that the person line is not left alone at the
        // foot of a page.
        r.ensureLines(4);
        r.setFont(kArial, 10);
        r.setBold(true);
        r.setUnderline(true);
        r.newLine();
        setColumns(r, 0, kPersonColumns);
        for (const QString &text : PersonLineTexts(p))
            r.printTab(text);
        if (!p.Email.isEmpty()) {
            r.newLine();
            setColumns(r, 0, kPersonColumns);
            r.printTab(p.Email);
        }
        r.setBold(false);
        r.setUnderline(false);
        r.newLines(2);

        // Printed directly for the start of the table and then registered, so that a page break
        // among the rows prints it again on the new page.
        heading(r);
        RepeatedHeading repeat(r);
        repeat.set(heading);
        int count = 0;
        for (const AppointmentRow &a : rows) {
            ++count;
            r.ensureLines(2);
            setColumns(r, 0, kAppointmentColumns);
            // statusChars and statusStrings are matched by position: with codes "A", "P" and names
            // "Active", "Pending", a Status of "P" has index 1 and prints "Pending". A code not in
            // the list gives -1 and prints blank, as does an empty Status.
            const qsizetype status = in.statusChars.indexOf(a.Status);
            r.printTab(a.Company);
            r.printTab(a.ProductType);
            r.printTab(a.Number);
            r.printTab(a.LicenseState);
            r.printTab(storedDateText(a.LicenseDate));
            r.printTab(a.Status.isEmpty() || status < 0 ? QString() : in.statusStrings.value(status));
            r.printTab(a.Bene1);
            r.newLine();
            r.checkCancelled();
        }
        // Taken off before the total line, so that a page break from here on does not print column
        // titles with no rows below them.
        repeat.clear();

        setColumns(r, 0, kTotalColumn, Fit::Uncut);
        r.setBold(true);
        r.setUnderline(true);
        r.newLine();
        r.printTab(QStringLiteral("(%1) TOTAL: %2").arg(p.SearchName).arg(count));
        *reportTotal += count;
        r.newLine();
        r.setBold(false);
        r.setUnderline(false);
    }
    return *reportTotal;
}

} // namespace reports
