#pragma once

// The value rules of variable annuities and variable life policies, written once for the two
// editors and for the fund-data imports. A contract holds sub-accounts (one per fund, keyed by the
// contract's account number, the CUSIP and the fund code), and each sub-account its transactions.
// A variable sub-account holds units worth its unit value each; a fixed one holds money, the sum
// of what went in and out.
//
// A transaction changes its sub-account only when the user asks for it, and then only by itself:
// adding moves the value by the new balance at the (possibly new) unit value, deleting takes off
// the units at the transaction's own price. So after a later-dated buy is deleted the value need
// not be the units times the unit value; "Refresh" is what recomputes every sub-account from the
// sums of its transactions.
//
//   const products::VariableTables &t = products::VariableTablesOf(ProductKind::VariableAnnuity);
//   products::ApplyTransactionToSubAccount(dbPELK, t, tx, products::TxChange::Added);
//   products::RefreshSubAccounts(dbPELK, t, number, [](const auto &key, const db::Error &e) { ... });

#include <functional>
#include <optional>

#include <QDate>
#include <QString>

#include "platform/db/currency.h"
#include "products/core/productrules.h"

namespace db {
class Database;
class Error;
}

namespace products {

// The tables of one variable kind and what the kinds' tables do not share.
struct VariableTables
{
    ProductKind kind;        // also the FileType of its balance history rows
    QString contracts;       // VANN, VLIFE
    QString subAccounts;     // VANNSA, VLIFESA
    QString transactions;    // VANNTX, VLIFETX
    bool hasCostBasis;       // the transactions have CostBasis
    bool hasSymbol;          // the sub-accounts have QSymbol
};
// The tables of ProductKind::VariableAnnuity or ProductKind::VariableLife (any other kind: the
// annuity's).
const VariableTables &VariableTablesOf(ProductKind kind);

// A sub-account: the contract's number with the fund's CUSIP and fund code.
struct SubAccountKey
{
    QString Number;
    QString Cusip;
    QString FundCode;

    friend bool operator==(const SubAccountKey &, const SubAccountKey &) = default;
};

// What a transaction may change in its sub-account.
struct SubAccountValues
{
    bool FixedAcct = false;
    double UnitBalance = 0;
    double UnitValue = 0;
    QDate UVAsOf;
    db::Currency CurrentValue;
    QDate AsOf;

    friend bool operator==(const SubAccountValues &, const SubAccountValues &) = default;
};

struct SubAccountTx
{
    QDate TxDate;
    db::Currency Amount;
    double UnitPrice = 0;
    double Units = 0;
};

// ---- the arithmetic ---------------------------------------------------------------------------

// The units an amount buys at a unit price; 0 when the price is 0.
double UnitsFromAmount(db::Currency amount, double unitPrice);

// Units at a unit value, as money.
db::Currency UnitsValue(double units, double unitValue);

// A new transaction with "Update subaccount value?" answered Yes: a transaction later than the
// sub-account's "as of" (an empty one is the earliest) brings its date and its price as the unit
// value; the units are added; a fixed account adds the amount, a variable one is worth its new
// balance at its unit value.
void ApplyTransactionAdded(SubAccountValues &sa, const SubAccountTx &tx);

// A deleted transaction with the update: the units are taken off; a fixed account takes off the
// amount, a variable one the units at the transaction's own price. Dates and unit value stay.
void ApplyTransactionDeleted(SubAccountValues &sa, const SubAccountTx &tx);

// "Refresh": a fixed account is worth the sum of its amounts; a variable one holds the sum of its
// units at its unit value. Dates and unit value stay.
void ApplyRefresh(SubAccountValues &sa, const TxTotals &sums);

// A new unit value for the sub-account on `asOf` (a global update): the unit value and its date
// are set; a variable sub-account that holds units is worth them at the new value, and its "as of"
// moves to `asOf` when that is later. A fixed account is worth its money, not units: its value
// stays.
void ApplyUnitValue(SubAccountValues &sa, double unitValue, const QDate &asOf);

// ---- the same on the tables -------------------------------------------------------------------

// The sums of units and of amounts of a sub-account's transactions (0 without any); with a valid
// `through`, only of those dated on or before it (what the sub-account held on that day).
TxTotals SumSubAccountTransactions(db::Database &dbPELK, const VariableTables &t, const SubAccountKey &key,
                                   const QDate &through = {});

// The transactions a sub-account has.
qint64 CountSubAccountTransactions(db::Database &dbPELK, const VariableTables &t, const SubAccountKey &key);

// The stored values of a sub-account; nullopt when there is no such sub-account.
std::optional<SubAccountValues> ReadSubAccount(db::Database &dbPELK, const VariableTables &t, const SubAccountKey &key);
// Writes the values (not the fixed flag) into the sub-account.
void WriteSubAccount(db::Database &dbPELK, const VariableTables &t, const SubAccountKey &key, const SubAccountValues &sa);

enum class TxChange { Added, Deleted };

// Applies a transaction of `key` that was added or is being deleted to its sub-account, in one
// write transaction. False (and nothing changed) when the sub-account is not there.
bool ApplyTransactionToSubAccount(db::Database &dbPELK, const VariableTables &t, const SubAccountKey &key,
                                  const SubAccountTx &tx, TxChange change);

// Recomputes every sub-account of the contract `number` from its transactions, in key order, each
// in a write transaction of its own: a sub-account that cannot be written is reported to
// `onError` and the others are still done. Returns the sub-accounts written.
int RefreshSubAccounts(db::Database &dbPELK, const VariableTables &t, const QString &number,
                       const std::function<void(const SubAccountKey &, const db::Error &)> &onError = {});

// The contract's value: the sum of its sub-accounts' current values.
db::Currency SubAccountBalance(db::Database &dbPELK, const VariableTables &t, const QString &number);
qint64 CountSubAccounts(db::Database &dbPELK, const VariableTables &t, const QString &number);

// The contracts of the kind other than `self` that carry `number`: a number names one contract,
// since the sub-accounts belong to the number.
qint64 CountOtherContracts(db::Database &dbPELK, const VariableTables &t, const QString &number, const ProductKey &self);

// Moves a contract's sub-accounts, their transactions and its own balance history (its kind, its
// key) from `oldNumber` to `newNumber`, in one write transaction. Nothing moves when the numbers
// are equal or the old one is empty (an empty number names no contract of its own).
void RenumberVariableContract(db::Database &dbPELK, const VariableTables &t, const ProductKey &contract,
                              const QString &oldNumber, const QString &newNumber);

// A sub-account changed its fund from `from` to `to` (same number): its transactions and the
// balance history of the pair (the kind's rows of that number) follow, in one write transaction.
void CarrySubAccountFund(db::Database &dbPELK, const VariableTables &t, const SubAccountKey &from,
                         const SubAccountKey &to);

} // namespace products
