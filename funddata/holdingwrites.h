#pragma once

// What the importers of positions, directives, distributions and prices share: reading a
// record's numbers and dates (a field that cannot be read names itself, so that the record is
// logged and left pending instead of writing a made-up 0), the messages of their error rows,
// and the rows they add to a holding's history and transactions.
//
//   FieldReader read;
//   const double shares = read.quantity(rec.totalShares, "Shares");
//   const db::Currency balance = read.money(rec.balance, "Balance");
//   if (!read.ok())
//       return logRecord(engine, read.message());

#include <optional>

#include <QDate>
#include <QString>
#include <QVariant>

#include "funddata/funddatafile.h"
#include "funddata/importengine.h"
#include "platform/db/currency.h"
#include "products/core/productrules.h"
#include "products/core/stockrules.h"
#include "products/core/variablerules.h"

namespace db {
class Database;
}

namespace funddata {

inline const QString kProductNotFoundMessage = QStringLiteral("Product Not Found");
inline const QString kProductNotFoundZeroMessage = QStringLiteral("Product Not Found - $0 Position");
inline const QString kErrorCreatingSubaccountMessage = QStringLiteral("Error Creating New Subaccount: %1 - %2 - %3");
inline const QString kErrorAddingSubaccountMessage = QStringLiteral("Error Adding Subaccount");
inline const QString kSubaccountNotFoundMessage = QStringLiteral("Subaccount Not Found");
inline const QString kNoFileDateMessage = QStringLiteral("Invalid File Date");
// "Invalid " and the field's caption: a field of the record that is no number or no date.
QString invalidFieldMessage(const QString &caption);

// Reads the fields of one record; the first that cannot be read is remembered and ok() turns
// false. What a failed read returns is never to be written.
class FieldReader
{
public:
    // The number with its implied decimals (any number of them).
    double quantity(const ImpliedNumber &n, const char *caption);
    // An amount of money (at most four decimals are kept, by the rounding rule).
    db::Currency money(const ImpliedNumber &n, const char *caption);
    // A CCYYMMDD date.
    QDate date(const QString &ccyymmdd, const char *caption);
    // A failure found by the caller.
    void fail(const char *caption);

    bool ok() const { return m_failed.isEmpty(); }
    QString message() const { return invalidFieldMessage(m_failed); }

private:
    QString m_failed;
};

// An amount written with implied decimals, exactly (more than four decimals: rounded by the rule).
db::Currency currencyOf(const ImpliedNumber &n);

// An account number field: blanks and leading zeros dropped.
QString accountNumberOf(const QString &field);

// Logs an error row for the engine's current record (its account, CUSIP and fund code).
RecordOutcome logRecord(ImportEngine &engine, const QString &message);

// ---- rows written -------------------------------------------------------------------------------

// A dated valuation of a holding (PRBALHST), added unless one of its key and date is there.
struct BalanceHistoryRow
{
    products::ProductKind kind;
    QString Number, Cusip, FundCode;
    QDate date;
    products::ProductKey owner;
    db::Currency Balance;
    double UnitValue = 0;
    double Units = 0;
};
// True when the row was added; a row of that key and date already there is left as it is.
bool addBalanceHistory(db::Database &dbPELK, const BalanceHistoryRow &row);

// A transaction of a stock or fund holding (SDEPOSIT). Unset optional fields stay empty.
struct StockDepositRow
{
    products::ProductKey holding;
    QDate DepositDate;
    QString TxType;
    db::Currency InitialContribution;
    double InitialSharePrice = 0;
    double Shares = 0;
    bool Declared = false;
    bool RID = false;
    bool RICG = false;
    std::optional<double> DividendAmt, DividendCGAmt;
    std::optional<db::Currency> Fees, CostBasis;
    QString Description;
    QString DTypeCode, DCode;
    QDate DRecDate, DPayDate;
    std::optional<double> PenWHRate;
    QString FundFromTo;
};
void addStockDeposit(db::Database &dbPELK, const StockDepositRow &row);

// A transaction of a variable-annuity sub-account (VANNTX).
struct SubAccountTxRow
{
    QString Number, Cusip, FundCode;
    QDate TxDate;
    QString TxType;
    QDate MaturityDate;
    double Units = 0;
    double UnitPrice = 0;
    db::Currency Amount;
    std::optional<db::Currency> CostBasis;
    QString Description;
};
void addSubAccountTx(db::Database &dbPELK, const SubAccountTxRow &row);

// A holding found by the engine (its STOCK row): its key and its values.
products::ProductKey stockKeyOf(const QVariantMap &holding);
products::StockValues stockValuesOf(const QVariantMap &holding);
// A sub-account found by the engine (its VANNSA row): its key and its values.
products::SubAccountKey subAccountKeyOf(const QVariantMap &subAccount);
products::SubAccountValues subAccountValuesOf(const QVariantMap &subAccount);

// Whether the holding has any transaction (SDEPOSIT).
bool hasStockDeposits(db::Database &dbPELK, const products::ProductKey &holding);

// Writes a holding's value and its date (STOCK).
void writeStockValue(db::Database &dbPELK, const products::ProductKey &holding, const QDate &asOf, db::Currency value);

// Writes the sub-account's values, its fixed flag and a fixed account's terms.
void writeSubAccount(db::Database &dbPELK, const products::SubAccountKey &key, const products::SubAccountValues &sa,
                     const QDate &maturityDate, const QVariant &fixedRate);

// The variable-annuity contract of an account number (VANN); nullopt when there is none.
std::optional<products::ProductKey> findContract(db::Database &dbPELK, const QString &number);

// The file identifier, " - " and what the row is: the description of every row an import adds.
QString importDescription(const ImportEngine &engine, const QString &what);

// A date as a bound value: an invalid date is NULL.
QVariant dateValue(const QDate &date);

} // namespace funddata
