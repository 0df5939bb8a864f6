#pragma once

// The figures of the portfolio performance statement, as plain functions over the rows the window
// reads: a holding's balances at the two ends of the period, its contributions, withdrawals, cost
// basis and dividends, whether it is a money-market fund, its gain and its percent change, and the
// class and grand totals with the portfolio return.
//
// Money stays exact (db::Currency). A percent is kept as the exact ratio of two amounts and is
// rounded only when it is printed, so a change that happens to be -200 % is a real figure, and a
// figure that cannot be worked out (a missing balance or price, a zero divisor) is an empty
// optional that prints "N/A".

#include <optional>
#include <vector>

#include <QDate>
#include <QString>
#include <QStringList>

#include "platform/db/currency.h"

namespace db {
class Database;
}

namespace reportcenter::performance {

// The evaluation period, both days included.
struct Period
{
    QDate start;
    QDate end;
    bool contains(const QDate &d) const { return d.isValid() && d >= start && d <= end; }
    // Strictly inside: the first and the last day are left out.
    bool strictlyContains(const QDate &d) const { return d.isValid() && d > start && d < end; }
};

// Which way a holding's percent change is worked out (the window's "Percent Change" group).
enum class PercentMode { AutoSelect = 0, UseBalanceHistory = 1 };

// `part` / `whole` × 100, held exactly.
struct Percent
{
    db::Currency part;
    db::Currency whole; // never zero

    // The percent rounded half away from zero to `decimals` places, as a whole number of
    // 10^-decimals: 12.34567 % at 4 decimals is 123457.
    qint64 units(int decimals) const;
    bool isZero() const { return part.isZero(); }
};

// A stock row of the person (STOCK).
struct StockRow
{
    int ClientID = 0;
    int DependentID = 0;
    int SequenceNo = 0;
    QString ProductType;
    QDate TxDate;
    QString IClass;
    QString Number;
    QString CUSIP;
    QString FundCode;
    bool IsVyk = false;
    db::Currency CurrentValue;
};

// A row of the stock balance history (PRBALHST with its date put together); an invalid date
// marks a row whose year, month and day make no date, which no figure uses.
struct BalanceRow
{
    QString Number;
    QString CUSIP;
    QString FundCode;
    QDate balDate;
    std::optional<db::Currency> Balance;
};

// A deposit row of one holding (SDEPOSIT); an empty optional is a missing value.
struct DepositRow
{
    std::optional<QString> TxType;
    std::optional<QDate> DepositDate;
    std::optional<db::Currency> Shares;
    std::optional<db::Currency> InitialSharePrice;
    std::optional<db::Currency> DividendAmt;
    std::optional<db::Currency> DividendCGAmt;
    std::optional<db::Currency> CostBasis;
    std::optional<db::Currency> InitialContribution;
    std::optional<QString> DTypeCode;
};

// A price of a fund (VYKSPHST).
struct PriceRow
{
    QString CUSIP;
    QString FundCode;
    QDate PriceDate;
    std::optional<db::Currency> Nav;
};

// --- the person -----------------------------------------------------------------------------------

struct PersonFunds
{
    db::Currency TotalFunds;      // every holding, classed or not
    QStringList classes;          // distinct non-empty class names, ascending
    QStringList warnings;         // one line per holding without a class
};
PersonFunds CalcTotalFunds(const QString &searchName, const std::vector<StockRow> &stocks);

// The holding's share of the person's funds; empty when the funds are not above zero.
std::optional<Percent> Allocation(db::Currency currentValue, db::Currency totalFunds);

// --- one holding ----------------------------------------------------------------------------------

// The balance of the holding's earliest (latest) history row in the period. A missing or zero
// balance, or no row at all, is no value.
std::optional<db::Currency> GetStartBalance(const std::vector<BalanceRow> &history, const StockRow &holding, const Period &p);
std::optional<db::Currency> GetEndBalance(const std::vector<BalanceRow> &history, const StockRow &holding, const Period &p);

db::Currency GetTotalContributions(const std::vector<DepositRow> &deposits, const Period &p);
db::Currency GetTotalWithdrawls(const std::vector<DepositRow> &deposits, const Period &p);
db::Currency GetCostBasis(const std::vector<DepositRow> &deposits);
db::Currency GetDividends(const std::vector<DepositRow> &deposits, const Period &p);
bool IsMMarket(const std::vector<DepositRow> &deposits, const Period &p);

// The three ways of working out a percent change; each is empty when it cannot be worked out.
std::optional<Percent> GetROR(const std::vector<PriceRow> &prices, const StockRow &holding, const Period &p);
std::optional<Percent> GetRORNVYK(std::optional<db::Currency> start, std::optional<db::Currency> end,
                                  db::Currency contributions, db::Currency withdrawals);
std::optional<Percent> GetROR2(const std::vector<DepositRow> &deposits, std::optional<db::Currency> start, const Period &p);

struct HoldingFigures
{
    std::optional<Percent> allocation;
    db::Currency contributions;
    db::Currency withdrawals;
    db::Currency costBasis;
    std::optional<db::Currency> beginning;
    std::optional<db::Currency> ending;
    bool moneyMarket = false;
    db::Currency gain;
    std::optional<Percent> percentChange;
};

struct HoldingInput
{
    const StockRow &holding;
    const std::vector<DepositRow> &deposits;   // the holding's own deposit rows
    const std::vector<BalanceRow> &history;    // the balance history (any holding)
    const std::vector<PriceRow> &prices;       // the fund prices (any fund)
};
HoldingFigures HoldingLine(const HoldingInput &in, db::Currency totalFunds, const Period &p, PercentMode mode);

// --- totals ---------------------------------------------------------------------------------------

struct Totals
{
    db::Currency contributions;
    db::Currency withdrawals;
    db::Currency costBasis;
    db::Currency beginning; // a missing balance counts as 0
    db::Currency ending;
    db::Currency gain;      // the printed gains, money-market dividends included

    void add(const HoldingFigures &h);
    void add(const Totals &t);
};

// The portfolio gain worked out from the grand sums (ending - beginning - contributions +
// withdrawals; money-market dividends play no part) and its return on beginning + contributions.
db::Currency PortfolioGain(const Totals &grand);
// Empty when the beginning total is 0, when the return is exactly 0 or when its divisor is 0.
std::optional<Percent> PortfolioReturn(const Totals &grand);

// --- reading the rows -----------------------------------------------------------------------------

// The person's STOCK rows ordered by class, in stored order within a class.
std::vector<StockRow> ReadStocks(db::Database &clientData, int clientId, int dependentId);
// The stock balance history of every year the period touches, in ascending date order. It is read
// into memory rather than into a shared work table, so two agents printing at once never see each
// other's copy.
std::vector<BalanceRow> ReadBalanceHistory(db::Database &clientData, const Period &p);
// The deposit rows of one holding.
std::vector<DepositRow> ReadDeposits(db::Database &clientData, const StockRow &holding);
// The fund's prices on the first and the last day of the period (the only days the price method uses).
std::vector<PriceRow> ReadPrices(db::Database &clientData, const StockRow &holding, const Period &p);

// --- texts ----------------------------------------------------------------------------------------

inline constexpr const char *MoneyPattern = "\"$\"#,##0.00;(\"$\"#,##0.00)";
inline constexpr const char *AllocationPattern = "##\"%\"";
inline constexpr const char *PercentChangePattern = "##0.0000\"%\";(##0.0000\"%\")";

QString MoneyText(db::Currency value);
// "N/A" for no value.
QString BalanceText(const std::optional<db::Currency> &value);
// Empty when there is no allocation or it is exactly 0.
QString AllocationText(const std::optional<Percent> &allocation);
// "N/A" for no value.
QString PercentChangeText(const std::optional<Percent> &percent);
// "m/d/yyyy", or "none" without a date.
QString PurchaseDateText(const QDate &txDate);

} // namespace reportcenter::performance
