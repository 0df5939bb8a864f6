#pragma once

// The book of business: for each chosen agent, the products of one category that carry the
// agent's name (with the filters of the window), the client's name and address and the product's
// value, an agent total and a count; printed, or written to a CSV file instead.

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/db/currency.h"

namespace db {
class Database;
}
namespace report {
class Report;
}

namespace reports {

enum class BobCategory { Policy = 0, FixedAnnuity, StocksFunds, VariableAnnuity, VariableLife, OtherAssets };

// "Policy", "Fixed Annuity", "Stocks/Funds", "Variable Annuity", "Variable Life", "Other A/L".
QStringList BobCategoryNames();
// The category's product table (POLICY ... OASSETS).
QString BobTableName(BobCategory category);
// Fixed annuities, stocks and funds and variable annuities have an account type (IRAType).
bool BobHasAccountType(BobCategory category);
// Other assets and liabilities carry no agent, company or product type: no row belongs to an agent.
bool BobHasAgents(BobCategory category);

struct BobFilter
{
    QStringList companies;     // empty: every company
    QStringList productTypes;  // empty: every product type
    QString status;            // a status code; empty: all
    QString accountType;       // an IRA type code; empty: all (only where the category has one)
};

struct BobRow
{
    QString AgentName, Number, Company, ProductType, IRAType;
    QString SearchName, Address1, City, State, ZipCode, PlusFour;
    db::Currency Value;
};

// The agent's rows of the category that pass `filter`, by client name; every value bound. The
// alternate address stands in the address fields of a person who wants mail there; a variable
// contract's value is the sum of its sub-accounts' values.
QList<BobRow> ReadBookOfBusiness(db::Database &clientData, BobCategory category, const QString &agent,
                                 const BobFilter &filter);

// A value as the CSV file holds it: "###########.00" (".50", "-1234.00"), empty for 0.
QString BobCsvValue(db::Currency value);
// The header and one record per row of every agent, in order (RFC 4180, CR LF).
QString BookOfBusinessCsv(db::Database &clientData, BobCategory category, const QStringList &agents,
                          const BobFilter &filter, const std::function<QString(const QString &)> &iraTypeText);

// The printed report of the agents in order.
void PrintBookOfBusiness(report::Report &r, db::Database &clientData, BobCategory category,
                         const QStringList &agents, const BobFilter &filter, const QString &agencyName);

} // namespace reports
