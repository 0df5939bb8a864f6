#pragma once

// Which products of one kind the product dates reports list, with their owners, and in which
// order: one statement over the product table (or, for the agent production report, over the
// commission rows of the products) joined to the linear client table, built from the window's
// choices with every chosen value bound and every column name taken from fixed lists; and a filter
// on the rows it returns for what the statement cannot say (ages, comma lists of tags).
//
//   ProductDatesOptions o;
//   o.kind = ProductDatesKind::Annuity;
//   o.dateKind = 1;                       // "Maturity"
//   o.month = 2;                          // maturing in February of any year
//   const ProductDatesStatement st = BuildProductDatesStatement(o);
//   db::Query q(ctx.dbPELK);
//   q.setSql(st.sql);  q.setParams(st.params);  q.open();
//   for (q.first(); !q.eof(); q.next())
//       if (PassesProductDatesFilter(q, o.filter)) ...
//
// The row carries the product's columns under their own names and every LCLIENT column of its
// owner; a client column whose name the product side already uses gets "_1" (the client's company
// is Company_1, its status Status_1).

#include <optional>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace db {
class DataSet;
}

namespace reports {

// In the order of the window's report type group.
enum class ProductDatesReport { ProductDates, AgentProduction, Company, InsurancePlans };

// In the order of the window's "Product Category" list.
enum class ProductDatesKind { Policy, Annuity, StockFund, VariableAnnuity, VariableLife };
inline constexpr int ProductDatesKindCount = 5;

// What the account type list does when the kind is chosen.
enum class AccountTypeChoice { Disabled, Enabled, EnabledReset, DisabledReset };

struct DateKind
{
    QString item;     // "Issue"
    QString column;   // "IssueDate"
};

struct ProductKindInfo
{
    QString item;                 // "Policy"
    QString productTable;         // "POLICY"
    QString commissionTable;      // "PCOMM"; empty: the kind has none
    QList<DateKind> dateKinds;
    int presetDateKind = 0;
    AccountTypeChoice accountType = AccountTypeChoice::Disabled;
    QString title;                // "Policy Report": the print job's title
    QStringList columns;          // the product columns the row carries besides the common ones
    QStringList sortColumns;      // the kind's own sortable columns
    bool policyStatus = false;    // the status list holds the policy statuses
};

const ProductKindInfo &ProductKindOf(ProductDatesKind kind);

// What the row filter asks of a person; an age test needs both ends.
struct ProductDatesFilter
{
    std::optional<int> ageFrom, ageThru;
    QString includeTag, excludeTag;   // comma lists as typed
    bool cumulativeTags = false;      // one listed tag is enough (else every one)
};

struct ProductDatesOptions
{
    ProductDatesReport report = ProductDatesReport::ProductDates;
    ProductDatesKind kind = ProductDatesKind::Policy;
    int dateKind = 0;                 // index into the kind's date kinds
    int month = 0;                    // 1 to 12: the date's month in any year; 0: no month
    bool fromThru = false;            // the date lies between fromDate and thruDate, both included
    QDate fromDate, thruDate;
    QString statusCode;               // empty: every status
    QString iraTypeCode;              // empty: every account type (only some kinds have one)
    QStringList agents, companies, productTypes;   // none: every one
    bool useCommissionTables = false; // agent production of policies, annuities, stocks and funds
    QStringList sortFields;           // entries of ProductDatesSortFieldNames, in this order
    ProductDatesFilter filter;
};

// Whether the statement lists the commission rows of the products: the agent production report
// with "Use Commission Tables" for a kind that has commission rows.
bool UsesCommissionTables(const ProductDatesOptions &o);
// The column the agent production report groups by: the commission row's "Agent", else the
// product's "AgentName".
QString AgentGroupField(const ProductDatesOptions &o);
// The date column of the chosen date kind ("IssueDate"); the kind's preset one for an index out of
// range.
QString DateColumnName(const ProductDatesOptions &o);

// The sortable columns of a report type and kind, in the order of their three parts: with
// commission tables "A.Agent" first and the product's columns as "A." and "B." entries, else
// unprefixed; then the client's columns as "C." entries.
QStringList ProductDatesSortFieldNames(ProductDatesReport report, ProductDatesKind kind, bool useCommissionTables);

struct ProductDatesStatement
{
    QString sql;
    QVariantMap params;
};

// The WHERE part (with its keyword; empty when nothing applies), adding the values to `params`.
QString BuildProductWhereClause(const ProductDatesOptions &o, QVariantMap &params);
// The ORDER BY part (with its keyword). A sort field that is not offered for the report type and
// kind throws db::Error, so no text of the caller's ever stands in the SQL.
QString BuildSortClause(const ProductDatesOptions &o);
// The whole statement of the options. The insurance plans report reads policies whatever the kind.
ProductDatesStatement BuildProductDatesStatement(const ProductDatesOptions &o);

// Whether the current row of `row` (a row of the statement) passes the age and tag tests.
bool PassesProductDatesFilter(db::DataSet &row, const ProductDatesFilter &f);

} // namespace reports
