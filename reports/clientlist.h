#pragma once

// Which persons of the linear client table a client list, birthdate or anniversary list prints,
// labels or copies into a mailing list: one statement over LCLIENT built from the window's
// choices, every chosen value bound, and a filter on the rows it returns for what the statement
// cannot say (active products, ages, comma lists of tags).
//
//   ClientListOptions o;
//   o.style = ClientListStyle::Birthdate;
//   o.month = 3;                                              // born in March
//   const ClientListStatement st = BuildClientListStatement(o);
//   db::Query q(ctx.dbPELK);
//   q.setSql(st.sql);  q.setParams(st.params);  q.open();
//   for (q.first(); !q.eof(); q.next())
//       if (PassesClientListFilter(q, o, active)) ...

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace db {
class DataSet;
class Database;
} // namespace db

namespace reports {

// In the order of the window's style group.
enum class ClientListStyle { SingleLine, DoubleLine, Birthdate, Anniversary };

// The date column a style lists by ("DOB", "Anniversary"); empty for the plain lists.
QString ClientListDateField(ClientListStyle style);

struct ClientListOptions
{
    ClientListStyle style = ClientListStyle::SingleLine;
    bool inactive = false;            // Status "I" instead of "A"
    bool insuredOnly = false;         // only persons with an active product
    bool groupOnly = false;
    bool excludeDependents = false;
    bool companiesOnly = false;
    QString includeTag, excludeTag;   // comma lists as typed
    bool cumulativeTags = false;      // one listed tag is enough (else every one)
    bool useTitles = false;
    int month = 0;                    // dated styles: 1 to 12, or 0 for the whole year
    std::optional<int> ageFrom, ageThru;
    QStringList agents;               // AgentName is one of them; none: every agent
    QStringList sortFields;           // LCLIENT columns, ascending, in this order
};

struct ClientListStatement
{
    QString sql;
    QVariantMap params;
};

// The LCLIENT columns in the table's order, as the sort list offers them.
QStringList ClientListSortFieldNames();

// The statement of the options: every column of LCLIENT and the birth and anniversary month and
// day as BM, BD, AM and AD. A sort field that is not an LCLIENT column throws db::Error, so no
// text of the caller's ever stands in the SQL.
ClientListStatement BuildClientListStatement(const ClientListOptions &o);

// Whether the person has a product of any kind that is active ("A") and carries its date
// (issue, transaction or account-opening date); a product without that date does not count.
bool HasActiveProduct(db::Database &clientData, int clientId, int dependentId);

using ActiveProductTest = std::function<bool(int clientId, int dependentId)>;

// Whether the current row of `row` (a result of the statement) passes the filter: an active
// product when asked for, the age range of a dated style (only when both ends are given), the
// include and exclude tags, and a date at all for the dated styles.
bool PassesClientListFilter(db::DataSet &row, const ClientListOptions &o, const ActiveProductTest &hasActiveProduct);

// ---- a row's texts -------------------------------------------------------------------------------

// "First MI Last" (no middle initial: "First Last"), cut to 60 characters; with `useTitles` and a
// title, the title before it.
QString ClientListName(db::DataSet &row, bool useTitles);
// The non-empty lines of the person's mailing address (0 to 2): a client that asks for it gets
// the alternate address, a dependent always the main one.
QStringList ClientListAddressLines(db::DataSet &row);
// "City  ST  Zip", with "-Four" when there is a plus-four code, of the same address.
QString ClientListCityLine(db::DataSet &row);
// "H 555-0101": the first letter of the preferred phone's name and its number; blank without one.
QString ClientListPreferredPhone(db::DataSet &row);
// The lines of the person's label: the company alone for a companies list, else the name and the
// company when the person wants it on mail; then the address and the city line.
QStringList ClientListLabelLines(db::DataSet &row, const ClientListOptions &o);

} // namespace reports
