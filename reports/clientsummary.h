#pragma once

// The client summary's rows: the active products of a household's chosen members, one list per
// kind, each product with the transactions and sub-accounts printed under it and the sums printed
// beside it. Every sum is the product core's (share total, cost basis, deposit and transaction
// sums, sub-account balance), kept as exact money.
//
//   reports::SummaryQuery q;
//   q.ClientID = 12; q.Selected = {{12, 0}, {12, 1}};
//   const QList<reports::StockLine> stocks = reports::ReadStocks(ctx.dbPELK, q, ctx);
//   reports::StockSectionTotals totals;
//   for (const auto &s : stocks) totals.add(s);

#include <functional>
#include <optional>

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include "correspondence/memberlist.h"
#include "platform/db/currency.h"
#include "products/core/productrules.h"

namespace db {
class Database;
}

namespace reports {

enum class ProductSort { Default = 0, LastFirstName = 1, CompanyDate = 2 };

// Which products a summary reads and which of their transactions count.
struct SummaryQuery
{
    int ClientID = 0;
    QList<MemberKey> Selected;          // whose products print
    ProductSort Sort = ProductSort::Default;
    bool DateRange = false;             // From and Thru bound the transactions (an invalid one: no bound)
    QDate From;
    QDate Thru;
    // The IRA or plan type's name of a code.
    std::function<QString(const QString &)> IraTypeText;

    bool isSelected(int clientId, int dependentId) const;
};

// What every product line starts with: its person.
struct ProductPerson
{
    int ClientID = 0;
    int DependentID = 0;
    QString OwnerName;   // the person's name as the statement prints it
};

// "Q-" before a qualified plan's type name.
QString QualifiedIraText(const QString &typeName, bool qualified);

// ---- Policies ------------------------------------------------------------------------------------

struct PolicyLine : ProductPerson
{
    QString Number, Company, ProductType, Mode, Owner, Beneficiary;
    QDate IssueDate, AsOf;
    db::Currency ModalPremium, AddlSum, CurrentValue, SurrenderValue, ProjectedValue65;
    qint64 FaceAmount = 0, MonthlyBenefit = 0, Deductible = 0;

    // The premium column: the additional sum is shown in it only when there is one.
    db::Currency PremiumShown() const;
};

struct PolicySectionTotals
{
    db::Currency Premium, Value, Age65;
    qint64 Face = 0;
    void add(const PolicyLine &p);
};

QList<PolicyLine> ReadPolicies(db::Database &clientData, const SummaryQuery &q);

// ---- Stocks and mutual funds -----------------------------------------------------------------

struct StockTx
{
    QDate DepositDate;
    QString TxType;
    double Shares = 0;
    bool Declared = false, RID = false, RICG = false;
    double DividendAmt = 0, DividendCGAmt = 0;
    double InitialSharePrice = 0;
    db::Currency InitialContribution, CostBasis;

    products::StockDeposit asDeposit() const;
};

// The type text of a stock transaction: the transaction code and its description when the code is
// one of `codes`; otherwise "Div.Distr.", "CG Distr." or "Purchase" for a row that adds shares (or
// none) and "Sale" for one that takes them away.
QString StockTxTypeText(const StockTx &tx, const QHash<QString, QString> &codes);
// The dividend column: a declared row's dividend, or its capital gain when it has no dividend.
std::optional<double> StockTxDividend(const StockTx &tx);
// The trade amount: a declared row that bought shares is worth them at the price it paid; any
// other row its contribution.
db::Currency StockTxAmount(const StockTx &tx);

struct StockLine : ProductPerson
{
    QString Number, FundCode, Company, ProductType, IraText, QSymbol, Owner, Bene;
    QDate TxDate, AsOf;
    double CurrentPrice = 0, InitialPrice = 0;
    db::Currency CurrentValue;
    QList<StockTx> Transactions;   // within the date range, by date
    products::StockTotals Totals;  // over Transactions: the share total and the cost basis
};

struct StockSectionTotals
{
    db::Currency Value;
    void add(const StockLine &s) { Value += s.CurrentValue; }
};

QList<StockLine> ReadStocks(db::Database &clientData, const SummaryQuery &q);
// The transaction types (RECCODE): code to description.
QHash<QString, QString> ReadTransactionCodes(db::Database &clientData);

// ---- Fixed annuities -----------------------------------------------------------------------------

struct AnnuityDepositLine
{
    QString Mode;
    QDate DepositDate;
    db::Currency Amount;
};

struct AnnuityLine : ProductPerson
{
    QString Number, Company, ProductType, IraText, Owner, Bene;
    QDate TxDate, MaturityDate, AsOf;
    double CurrentRate = 0, InitialRate = 0;
    db::Currency CurrentValue;
    QList<AnnuityDepositLine> Deposits;   // within the date range, by date
    products::AnnuityTotals Totals;       // their sum
};

struct AnnuitySectionTotals
{
    db::Currency Value, Deposits;
    void add(const AnnuityLine &a);
};

QList<AnnuityLine> ReadAnnuities(db::Database &clientData, const SummaryQuery &q);

// ---- Variable annuities and variable life ----------------------------------------------------------

struct VariableTx
{
    QDate TxDate;
    QString TxType, Description;
    double UnitPrice = 0, Units = 0;
    db::Currency Amount;
};

struct SubAccountLine
{
    QString Cusip, FundCode, ProductType;
    double Allocation = 0;
    bool FixedAcct = false;
    double FixedRate = 0, UnitValue = 0, UnitBalance = 0;
    QDate MaturityDate, AsOf;
    db::Currency CurrentValue;
    QList<VariableTx> Transactions;   // within the date range, by date
};

struct VariableLine : ProductPerson
{
    QString Number, Company, ProductType, Mode, Owner, Bene;
    QString IraText;                  // variable annuities
    bool Qualified = false;           // variable annuities
    QDate OpenDate;                   // AcctOpen of an annuity, IssueDate of a life policy
    int IssueAge = 0;                 // variable life
    db::Currency ModalAmount, CurrentSV, CurrentDB;
    QList<SubAccountLine> SubAccounts;  // by fund code
    products::TxTotals Transactions;    // the account's transactions within the date range
    products::SubAccountTotals Balance; // its sub-accounts' values
};

struct VariableSectionTotals
{
    db::Currency Value;
    void add(const VariableLine &v) { Value += v.Balance.CurrentValue; }
};

// `kind`: ProductKind::VariableAnnuity or ProductKind::VariableLife.
QList<VariableLine> ReadVariableProducts(db::Database &clientData, const SummaryQuery &q, products::ProductKind kind);

// ---- Other assets and liabilities ------------------------------------------------------------------

struct OtherAssetLine : ProductPerson
{
    QString AssetType, Number, Bene1, BankName, Mode;
    QDate DateAcquired, MaturityDate, AsOf;
    db::Currency AmountOwed, ModalAmount, AnnualAmount, CurrentValue;
    double InterestRate = 0;
    int TermLength = 0;
};

struct OtherAssetSectionTotals
{
    db::Currency Loans, Value;
    void add(const OtherAssetLine &a);
};

QList<OtherAssetLine> ReadOtherAssets(db::Database &clientData, const SummaryQuery &q);

} // namespace reports
