#pragma once

// What the reports printed from code share: columns placed in inches and moved by the page shift,
// the page header line (date, centred title, page number), keeping a block together with its
// heading repeated on the new page, the number and date texts, and the person block of a client
// statement with the rule that picks its person.
//
//   reports::setColumns(r, shift, {{0.5, 1.4, Align::Left}, {1.95, 0.75, Align::Right}});
//   reports::RepeatedHeading repeat(r);
//   repeat.set(heading);                         // each new page from now on starts with it
//   r.printTab(reports::moneyText(total));

#include <functional>
#include <optional>

#include <QDate>
#include <QList>
#include <QString>

#include "correspondence/memberlist.h"
#include "platform/db/currency.h"
#include "platform/report/report.h"

namespace db {
class Database;
}

namespace reports {

// ---- numbers and dates -------------------------------------------------------------------------

// A value below one dollar has no digit before the point: zero prints as "$.00".
inline constexpr const char *MoneyPattern = "\"$\"##,###,###,###.00";
inline constexpr const char *WholeDollarPattern = "\"$\"##,###,###,###";
inline constexpr const char *RatePattern = "###.####\"%\"";

QString moneyText(db::Currency value);
QString wholeDollarText(db::Currency value);
QString rateText(double value);

// The stored data knows "no date" both as an empty field and as 30 December 1899.
bool isNoDate(const QDate &date);
// A date "as stored": the system's short date form; blank for no date.
QString storedDateText(const QDate &date);
// "mm/dd/yyyy"; blank for no date.
QString slashDateText(const QDate &date);
// Today's date in the page header's form, "mmmm d, yyyy".
QString headerDateText();

// ---- columns -------------------------------------------------------------------------------------

// Every column keeps this much free inside each side, so neighbouring texts never touch.
inline constexpr double ColumnMargin = 0.05;

struct Column
{
    double pos;      // inches from the paper's left edge, before the page shift
    double width;
    report::Align align;
};

enum class Fit { Cut, Uncut };

// Replaces the tab stops by `columns`, each moved right by `shift` inches. A value is cut to its
// column; column titles are printed Uncut, since a cut title no longer names its column.
void setColumns(report::Report &r, double shift, const QList<Column> &columns, Fit fit = Fit::Cut);

// ---- page furniture ------------------------------------------------------------------------------

// The first line of every page header, in the font already set: today's date at 0.5 in, `centred`
// in the middle of the page and "Page n" ending 0.75 in before the page's right edge. Never moved
// by the page shift.
void printHeaderLine(report::Report &r, const QString &centred);

// Runs `print` (page furniture) and puts the font and the tab stops back as they were, so that a
// page started in the middle of a section prints the section's next line as before.
void keepFontAndTabs(report::Report &r, const std::function<void()> &print);

using Heading = std::function<void(report::Report &)>;

// A section's heading printed again at the top of every page the section goes on to, after the
// page header, however the page was started: by keeping a block together (Report::ensureLines)
// or by a line that ran past the bottom margin. The heading may change as the section goes
// (a transaction list adds its own column titles); an empty one prints nothing.
//
//   reports::RepeatedHeading repeat(r);
//   repeat.set(sectionHeading);
//   r.ensureLines(3);                     // a new page starts with sectionHeading
class RepeatedHeading
{
public:
    explicit RepeatedHeading(report::Report &r);
    ~RepeatedHeading();
    RepeatedHeading(const RepeatedHeading &) = delete;
    RepeatedHeading &operator=(const RepeatedHeading &) = delete;

    void set(Heading heading) { m_heading = std::move(heading); }
    void clear() { m_heading = {}; }

private:
    report::Report &m_r;
    int m_id;
    Heading m_heading;
};

// ---- persons -------------------------------------------------------------------------------------

// One row of the linear client table as the statements print it.
struct PersonRow
{
    int ClientID = 0;
    int DependentID = 0;
    QString FirstName, MI, LastName, Company;
    QString Address1, Address2, City, State, ZipCode, PlusFour;
    QString Aaddress1, Aaddress2, Acity, Astate, AzipCode, AplusFour;
    bool PrintAltAddress = false;
    QString Home, Office, OfficeExt, Fax, Cellular, Email;
    QString SSN, TaxId;
    QDate DOB;
    QString PreferredPhone, PreferredPhoneName;
    QString Relationship;
    QDate EmployDate;
    bool EnableGroup = false;
    QString Status;
};

enum class PersonOrder { ByKey, ByName };

// The household's rows of LCLIENT (the client's own and its dependents'), `activeOnly` those with
// Status "A"; ByKey orders by DependentID, ByName by last, first and middle name and birthdate.
QList<PersonRow> ReadHousehold(db::Database &clientData, int clientId, bool activeOnly = false,
                               PersonOrder order = PersonOrder::ByKey);

// "First MI Last" ("First Last" without a middle initial), or the company when there is no last
// name; the parts joined by single blanks.
QString OwnerName(const QString &first, const QString &mi, const QString &last, const QString &company);
QString OwnerName(const PersonRow &p);

// Whose block a statement prints, among the household's `rows` in key order: the client's own
// row when it is selected; otherwise the first selected row, or the client's own row when more
// than one member is selected. So a dependent prints only when it alone is selected. Nullopt
// when no row qualifies.
std::optional<int> ClientBlockPerson(const QList<PersonRow> &rows, const QList<MemberKey> &selected);

// The person block: with `demographics` eight lines of address, telephones, numbers and birthdate
// in four columns moved by `shift`; without, the name (and the company when there is one) and a
// blank line. Bold Arial 12; bold is off afterwards.
void PrintClientBlock(report::Report &r, double shift, const PersonRow &p, bool demographics);

// "xx-xxxxxxx": the tax identifier with its hyphen after the second character.
QString TaxIdText(const QString &taxId);
// "DOB  (age)"; blank without a birthdate.
QString BirthdateAgeText(const QDate &dob);

} // namespace reports
