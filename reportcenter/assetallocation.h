#pragma once

// The figures of the asset allocation statements, as plain functions: which holdings of the chosen
// persons a statement takes (funds, variable annuity and variable life sub-accounts, fixed
// annuities, other assets), the order of the investment classes, the class and grand totals and
// each holding's and class's share of the grand total, and the texts they print as.
//
// The holdings are kept in memory, in the order they were taken, rather than in a work table of
// the shared client-data file: two agents printing at once never see each other's rows.
//
// Money stays exact (db::Currency); a share is the exact ratio of two amounts, rounded only when
// it is printed. Only holdings worth more than 0 count in their class and get a share; a negative
// other asset (one still worth more than is owed on it) counts in the grand total alone.

#include <optional>
#include <vector>

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/db/currency.h"
#include "reportcenter/portfolioperformance.h"

namespace db {
class Database;
}

namespace reportcenter {

struct PersonKey;

namespace allocation {

using performance::Percent;

// The product families a statement takes (the window's "Include" boxes).
struct Include
{
    bool Stocks = true;    // "Mutual Funds"
    bool Vann = true;      // "Variable Annuities"
    bool Fann = true;      // "Fixed Annuities"
    bool VLife = true;     // "Variable Life"
    bool OAssets = true;   // "Other Assets"
};

// Which products of the persons count: every one, or only the active ones (other assets are
// taken whatever their status).
enum class Status { Any, ActiveOnly };

// One holding of the statement.
struct Holding
{
    int ClientID = 0;
    int DependentID = 0;
    QString Number;
    QString IClass;      // empty: no class; OtherAssetsMarker for other assets
    QString ProductType;
    QDate AsOf;
    QString Company;
    db::Currency CurrentValue;
    QString Owner;       // empty: the person's own name is printed

    bool operator==(const Holding &) const = default;
};

// The class every fixed annuity is printed under, whatever class it names itself.
inline const QString FixedAnnuitiesClass = QStringLiteral("Fixed Annuities");

// The holdings of `persons` (one client and any of its dependents, or any one person), in the
// order the statement lists them within a class: fixed annuities, funds, variable annuity
// sub-accounts, variable life sub-accounts, other assets.
// - funds, fixed annuities and sub-accounts: a value that is there and above 0;
// - sub-accounts: those of the persons' variable annuity accounts and life policies, with their
//   account's person and company;
// - other assets: a value above what is owed on it, or above 0 when nothing owed is recorded.
std::vector<Holding> SelectHoldings(db::Database &clientData, const QList<PersonKey> &persons, const Include &include,
                                    Status status);

// The distinct classes, in print order: by name, the other-assets marker after every letter.
QStringList ClassOrder(const std::vector<Holding> &holdings);
// The heading of a class: "Unknown" for no class, "Other Assets" for the marker.
QString ClassTitle(const QString &className);

// Every holding's value, negative ones included.
db::Currency GrandTotal(const std::vector<Holding> &holdings);

// A holding's share of the grand total: only for a value above 0, and only while the grand total
// is above 0 (there is nothing to share otherwise).
std::optional<Percent> HoldingShare(db::Currency value, db::Currency grandTotal);

// A class's total (its holdings worth more than 0) and its share of the grand total.
struct ClassFigures
{
    db::Currency total;
    std::optional<Percent> share;   // empty when the grand total is not above 0
};
ClassFigures ClassTotals(const std::vector<Holding> &holdings, const QString &className, db::Currency grandTotal);

// "First M Last": each piece and a blank only when it is there (an owner with no Owner text).
QString OwnerName(const QString &firstName, const QString &mi, const QString &lastName);
// The printed owner of each person of `holdings` that has no Owner text, by personKey().
QHash<qint64, QString> ReadOwnerNames(db::Database &clientData, const std::vector<Holding> &holdings);
inline qint64 personKey(int clientId, int dependentId) { return (qint64(clientId) << 16) | (dependentId & 0xffff); }

// --- texts ------------------------------------------------------------------------------------

// A holding's value: "$1,234.50", "($12.00)".
QString ValueText(db::Currency value);
// A class or grand total: "$1,234.50", "-$12.00".
QString TotalText(db::Currency value);
// "m/dd/yyyy", or "N/A" without a date.
QString AsOfText(const QDate &asOf);
// A holding's allocation column: its share as "12.50%", "0%" for a value not above 0, "N/A" when
// the grand total leaves nothing to share.
QString HoldingShareText(db::Currency value, db::Currency grandTotal);
// A class's share: "12.50%", or "N/A".
QString ClassShareText(const std::optional<Percent> &share);
// A class's share as the graph reads it: "12.50" ("0.00" when there is none).
QString ClassShareNumber(const std::optional<Percent> &share);

} // namespace allocation
} // namespace reportcenter
