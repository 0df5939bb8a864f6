#pragma once

// What the asset reports print, built for one client and the dependents chosen with it: the six
// work tables (stocks and funds, fixed annuities, policies, variable annuities, variable life,
// other assets), a subtotal per kind and the grand total over all six, and the people and the
// broker-dealer the page names.
//
// The work tables are TEMP tables of the user's own connection: another agent printing on the
// same database at the same time has tables of the same names of its own, and a table is gone when
// the connection closes even if the window never got to drop it. Columns are copied from the
// product tables by name; a column the product lacks stays empty and a text longer than the work
// column is cut to its width. Money is kept exact.
//
//   AssetReportBuild build = BuildReportData(ctx.dbPELK, clientId, {1, 2});
//   for (const AssetRow &row : ReadWorkRows(ctx.dbPELK, AssetKind::Stocks)) ...
//   DropWorkTables(ctx.dbPELK);

#include <array>
#include <functional>

#include <QDate>
#include <QList>
#include <QString>

#include "platform/db/currency.h"

namespace db {
class Database;
}

namespace reportcenter {

// The six kinds, in the order the report prints them.
enum class AssetKind { Stocks, FixedAnnuities, Policies, VariableAnnuities, VariableLife, OtherAssets };
inline constexpr int AssetKindCount = 6;
inline constexpr std::array<AssetKind, AssetKindCount> AllAssetKinds = {
    AssetKind::Stocks,            AssetKind::FixedAnnuities, AssetKind::Policies,
    AssetKind::VariableAnnuities, AssetKind::VariableLife,   AssetKind::OtherAssets};

// A work table's column as it is declared ("VARCHAR(30)", "DATE", ...).
struct AssetWorkColumn
{
    const char *name;
    const char *type;
};

struct AssetKindDef
{
    AssetKind kind;
    const char *productTable;    // where the rows come from
    const char *workTable;       // the work table's name
    const char *subAccountTable; // a variable contract's sub-accounts; nullptr for the others
    const char *purchaseColumn;  // the purchase (issue, acquisition) date
    bool hasIraType;             // the work table carries the IRA type's name
    const char *title;           // the printed section title
    const char *subtotalLabel;
    QList<AssetWorkColumn> columns;
};
const AssetKindDef &assetKindDef(AssetKind kind);

// One row of a work table, as the layout reads it. `Purchased` is the kind's purchase date.
struct AssetRow
{
    int ClientId = 0;
    int DependentID = 0;
    int SequenceNo = 0;
    QString Company;
    QString Number;
    QString Owner;
    QString ProductType;
    QString IRAType;       // the type's name, never the one-letter code
    QString Beneficiary;
    QString PlanName;
    QString BankName;
    QString Ownership;
    QString AssetType;
    QDate Purchased;
    db::Currency CurrentValue;
    db::Currency AnnualPremium;
    QDate AsOf;
};

// The sums of one build: a subtotal per kind and the grand total over all six, printed or not.
struct AssetTotals
{
    std::array<db::Currency, AssetKindCount> subtotals {};
    db::Currency grandTotal;

    db::Currency subtotal(AssetKind kind) const { return subtotals[size_t(kind)]; }
};

// The IRA type's name of a product's code (an empty code: an empty name; an unknown one: "error").
using IraNameOf = std::function<QString(const QString &code)>;

// Makes the six work tables anew and empty (a table of the same name is replaced).
void CreateWorkTables(db::Database &clientData);
// Drops each work table that exists; nothing happens on a closed connection.
void DropWorkTables(db::Database &clientData);
bool WorkTableExists(db::Database &clientData, AssetKind kind);

// Copies the products of one kind of the client (DependentID 0) and of `dependents` into the
// kind's work table (made anew first) and returns the kind's subtotal. Products of every status
// are copied. A variable contract is worth the sum of its sub-accounts, "as of" the date of the
// last of them; the IRA code becomes the type's name.
db::Currency BuildKind(db::Database &clientData, AssetKind kind, int clientId, const QList<int> &dependents,
                       const IraNameOf &iraName);
// All six kinds.
AssetTotals BuildReportData(db::Database &clientData, int clientId, const QList<int> &dependents,
                            const IraNameOf &iraName);

// The rows of a kind's work table in the order they were stored.
QList<AssetRow> ReadWorkRows(db::Database &clientData, AssetKind kind);

// What was put into a holding, read when its row is printed: a stock's contributions as the
// product list counts them, a fixed annuity's deposits, a variable contract's transaction amounts.
// Policies and other assets have none (0).
db::Currency InvestedAmount(db::Database &clientData, AssetKind kind, const AssetRow &row);

} // namespace reportcenter
