#pragma once

// The furniture of every statement page: the report header with the person's name and address,
// the broker-dealer and agent block, the disclaimer with the date at the foot of the page, and the
// page-break test that keeps room for the disclaimer. The values come as plain records, read from
// the databases by the functions at the end, so that the layout is tested without a window.

#include <functional>

#include <QDate>
#include <QString>
#include <QStringList>

#include "platform/report/fonts.h"

namespace db {
class DataSet;
class Database;
} // namespace db
namespace report {
class Report;
}

namespace reportcenter {

class SectionFonts;

// The columns of a person's LCLIENT row that statements print.
struct StatementPerson
{
    int ClientID = 0;
    int DependentID = 0;
    QString SearchName;
    QString FirstName;
    QString MI;
    QString LastName;
    QString Address1;
    QString Address2;
    QString City;
    QString State;
    QString ZipCode;
    QString PlusFour;
    QString AgentName;
};

// The first broker-dealer row (an empty Name: none is set up).
struct BrokerDealer
{
    QString Name;
    QString Contact;
    QString Address1;
    QString Address2;
    QString City;
    QString State;
    QString ZipCode;
    QString Phone1;
};

// The person's agent (empty when the agent is not in the agent table).
struct StatementAgent
{
    QString Name;
    QString Phone1;
};

// "First M. Last": the first name and a blank when there is one, the initial and ". " when there
// is one, then the last name.
QString personNameLine(const StatementPerson &p);
// "City, ST 12345-6789", each piece only when it is there.
QString personCityLine(const StatementPerson &p);
// The address block under the name: Address1, Address2 when there is one, the city line.
QStringList personAddressLines(const StatementPerson &p);
// "City ST 12345" of the broker-dealer.
QString brokerCityLine(const BrokerDealer &b);

// Whether a body that still needs `needed` lines must go on to a new page first: the page keeps
// room for the disclaimer's lines and two more.
bool needsNewPage(int linesLeft, int disclaimerLines, int needed);

// The disclaimer's font (it is no section of the window).
report::FontSpec disclaimerFont();

struct StatementLayout
{
    QString title;               // printed centred at the top
    double centre = 4;           // inches: the centre of the header's lines
    double rightEdge = 7.5;      // inches: the agent column's right edge and the end of the rule
    bool skipEmptyBrokerAddress = true;
    int disclaimerFootRoom = 0;  // lines left free under the disclaimer at the foot
    // Without a contact, the broker-dealer's first address line takes the contact's place beside
    // the agent's telephone.
    bool brokerAddressBesideAgentPhone = false;
    bool ruleUnderTitle = true;
    // The holdings statements' address lines: the person's and the broker-dealer's city line as
    // "City, ST 12345" (see plainCityLine), the broker-dealer's first address line always and
    // never its second.
    bool plainCityLines = false;
    bool brokerCityOnlyWhenSet = false;  // the broker-dealer's city line blank without a city
    int linesBeforeAgent = 1;            // new lines above "Agent / Representative"
};

// "City, ST 12345" with no test of the pieces and no ZIP+4; empty only when all three are.
QString plainCityLine(const QString &city, const QString &state, const QString &zipCode);

// Prints the header: the title in the ReportTitle font, a rule, and for each person the name line,
// then the first person's address block, in the clientInformation font.
void printReportHeader(report::Report &r, const SectionFonts &fonts, const StatementLayout &layout,
                       const QList<StatementPerson> &persons);
// Prints the broker-dealer on the left and the agent on the right.
void printBrokerInfo(report::Report &r, const SectionFonts &fonts, const StatementLayout &layout,
                     const BrokerDealer &broker, const StatementAgent &agent);
// Prints the disclaimer lines and the date ("mm/dd/yyyy") centred in Arial 8. At the foot: on the
// last lines above the bottom margin; otherwise two lines below the body (before a page break).
// Never past the bottom margin: a disclaimer that no longer fits goes to the next page. The
// body's tabs and font come back afterwards.
void printDisclaimer(report::Report &r, const StatementLayout &layout, const QStringList &lines, const QDate &date,
                     bool atFoot);
// When the page has no room for `needed` more lines and the disclaimer: the disclaimer, a new page
// and, when `bodyHeader` is given, the body's header again (then a new line, bold, underline and
// italic off). True when it started a new page.
bool checkForNewPage(report::Report &r, const StatementLayout &layout, const QStringList &disclaimer,
                     const QDate &date, int needed, const std::function<void(report::Report &)> &bodyHeader);

// The person at the cursor of a dataset over LCLIENT.
StatementPerson personFromRow(db::DataSet &row);
// The person's LCLIENT row; a person not found has only its key.
StatementPerson readPerson(db::Database &clientData, int clientId, int dependentId);
// The first row of BROKERS in its key order; empty when the table is empty.
BrokerDealer readBroker(db::Database &system);
// The COMAGENT row named `name`; empty when there is none.
StatementAgent readAgent(db::Database &clientData, const QString &name);

} // namespace reportcenter
