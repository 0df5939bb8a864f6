#pragma once

// The agent appointments report: for each chosen person the appointments (AGENTAPP rows) that
// pass the filters, by company, under the person's address line, with a count per person and the
// report's running total at the foot of every page.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}
namespace report {
class Report;
}

namespace reports {

struct AppointmentFilter
{
    QString status;          // a product status code; empty: all
    QStringList companies;   // empty: every company
    QStringList productTypes; // empty: every product type
};

struct AppointmentRow
{
    QString Company, ProductType, Number, LicenseState, Status, Bene1;
    QDate LicenseDate;
};

// A person of the linear client table as the person line prints it.
struct AppointmentPerson
{
    int ClientID = 0;
    int DependentID = 0;
    QString SearchName;
    bool PrintAltAddress = false;
    QString Address1, City, State, ZipCode, PlusFour;
    QString Aaddress1, Acity, Astate, AzipCode, AplusFour;
    QString Home, Office, OfficeExt, Fax, Email;
};

// The person's appointments that pass `filter`, by company; every value bound.
QList<AppointmentRow> ReadAppointments(db::Database &clientData, int clientId, int dependentId,
                                       const AppointmentFilter &filter);
// The person's row of LCLIENT; a person without one has only its key.
AppointmentPerson ReadAppointmentPerson(db::Database &clientData, int clientId, int dependentId);

// The seven texts of the person line: name, address, city line, "H:" home, "O:" office, "x."
// extension, "F:" fax; the alternate address when the person wants mail there.
QStringList PersonLineTexts(const AppointmentPerson &p);
// "City, ST 12345-6789" ("-" and the extension only when there is one).
QString CityLine(const QString &city, const QString &state, const QString &zip, const QString &plusFour);

struct AppointmentReportInput
{
    QString agencyName;
    QList<AppointmentPerson> persons;  // the chosen persons in the grid's order
    AppointmentFilter filter;
    QStringList statusChars;           // the product status codes with their names
    QStringList statusStrings;
};

// Prints the report; returns the report total.
int PrintAppointmentReport(report::Report &r, db::Database &clientData, const AppointmentReportInput &in);

} // namespace reports
