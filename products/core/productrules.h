#pragma once

// The value rules of a person's products, as plain functions over plain values: which rows a
// total counts, how a kind is labelled, which texts a status and an IRA code give. The list
// builders, the detail balloon, the editors and the reports all call these, so that a rule is
// written once.

#include <QDate>
#include <QString>
#include <QStringList>

#include "platform/db/currency.h"
#include "shell/schema/codedvalues.h"

namespace products {

using schema::ProductKind;

// One product: the person (ClientID, DependentID), the table it lives in (its kind) and its
// SequenceNo there. Two products of one person in different tables may share a Seq.
struct ProductKey
{
    int ClientID = 0;
    int DependentID = 0;
    ProductKind kind = ProductKind::Policy;
    int Seq = 0;

    friend bool operator==(const ProductKey &, const ProductKey &) = default;
};

// The kind of a number (FileType, Typ); false when it is none of the seven.
bool productKindOf(int value, ProductKind *kind);

// The list's short code of a kind: "PO", "SF", "VA", "VL", "AL", "AA"; an annuity is "FA" or "IA"
// by its SubType (AnnuityLabel).
QString KindLabel(ProductKind kind);

// An annuity whose SubType is "0" is a fixed annuity; every other SubType (an empty one too) is an
// indexed annuity.
bool IsFixedAnnuity(const QString &subType);
QString AnnuityLabel(const QString &subType);

// "A" is "Active"; every other status code is "Inactive".
QString StatusText(const QString &code);

// The Control Center's IRA and plan texts, each entry the code, a blank and the text. It has no
// entry for "L" (the 529 plan of the editors' list): such a product shows no IRA text here.
const QStringList &IRAStrings();
// The text of the entry whose first character is `code`; empty for an empty or unknown code.
QString ProductIraText(const QString &code);

// An agent appointment's number with its license state: "12345-TX", or "12345" without a state.
QString AgentAppNumber(const QString &number, const QString &licenseState);

// Dates as the products compare them: an empty date is the earliest date of all, so that a date
// not filled in is never later than one that is, and two empty dates are equal. Every comparison of
// product dates goes through this one rule.
int CompareDates(const QDate &a, const QDate &b);
inline bool DateIsLater(const QDate &a, const QDate &b) { return CompareDates(a, b) > 0; }

// ---- a deposit into a fixed or indexed annuity ------------------------------------------------

// The annuity's figures that a new deposit may change.
struct AnnuityValue
{
    QDate AsOf;
    double CurrentRate = 0;
    db::Currency CurrentValue;

    friend bool operator==(const AnnuityValue &, const AnnuityValue &) = default;
};

struct AnnuityDeposit
{
    QDate DepositDate;
    db::Currency Amount;
    QString Mode;
    double Rate = 0;
};

// The deposit mode that takes money out (ADEPOSIT.Mode).
inline constexpr const char *WithdrawalMode = "Withdrawal";

// The annuity after a new deposit, when the user lets it update the current value: a deposit
// later than the annuity's "as of" (or any deposit while the annuity has no current rate) brings
// its rate and its date; a withdrawal lowers the value by its amount, every other deposit raises
// it.
AnnuityValue ValueAfterDeposit(const AnnuityValue &annuity, const AnnuityDeposit &deposit);

// ---- totals over the detail rows of one product (all 0 without rows) ----------------------

// A stock transaction as the totals see it.
struct StockDeposit
{
    double Shares = 0;
    db::Currency InitialContribution;
    bool Declared = false; // a declared distribution
    bool RID = false;      // dividends reinvested
    bool RICG = false;     // capital gains reinvested
    db::Currency CostBasis; // what the row adds to the holding's cost for tax purposes
};

// A declared distribution adds to the holding only when it was reinvested; a distribution paid
// out in cash bought no shares and cost nothing. Every other transaction counts.
bool CountsInStockTotals(const StockDeposit &row);

// The total shares and total contributions of a stock or fund (SDEPOSIT rows), and its cost basis.
struct StockTotals
{
    double TotalShares = 0;
    db::Currency TotalContributions;
    // Over every row, whether it counts in the share total or not: the cost is what was
    // recorded for each transaction, not only for those that bought shares.
    db::Currency TotalCostBasis;
    int Rows = 0; // every row added, whether it counts or not: a holding without any has no value to recompute

    void add(const StockDeposit &row);
};

// The stock's value: its current price times its total shares (the list's SFBalanceFloat).
db::Currency StockBalance(double currentPrice, double totalShares);

// The balance of a fixed or indexed annuity: the sum of its ADEPOSIT amounts.
struct AnnuityTotals
{
    db::Currency Balance;

    void add(db::Currency amount) { Balance += amount; }
};

// Sums of a variable annuity's or variable life policy's transactions (VANNTX, VLIFETX).
struct TxTotals
{
    double Units = 0;
    db::Currency Amount;

    void add(double units, db::Currency amount);
};

// Sums of its sub-accounts (VANNSA, VLIFESA), with the date of the first one in key order: the
// contract's value and its "as of".
struct SubAccountTotals
{
    db::Currency CurrentValue;
    double UnitBalance = 0;
    bool any = false;
    QDate FirstAsOf;

    void add(db::Currency currentValue, double unitBalance, const QDate &asOf);
};

} // namespace products
