#pragma once

// The figures of the year to date statement, as plain functions over the rows the window reads:
// the person's holdings of one kind with their units, values and dates, month-end and year-end
// balances out of the balance history, the month before a report month, the months that have
// not ended yet, and the rows and columns of the year-end table.
//
// A product's balance at the end of a month (or year) is the sum, over its sub-accounts (CUSIPs),
// of each sub-account's last balance in that month (or year). Money stays exact (db::Currency).

#include <optional>
#include <vector>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/db/currency.h"

namespace db {
class Database;
}
namespace report {
struct TabStop;
}

namespace reportcenter::ytd {

// The kinds of the window's "Report" group, by item index.
enum class Kind { MutualFunds = 0, VariableAnnuities = 1, FixedAnnuities = 2, VariableLife = 3 };

// "Mutual Funds", "Variable Annuities", "Fixed Annuities", "Variable Life".
QString KindCaption(Kind kind);
// The balance history's FileType of the kind (3, 4, 5); 0 for fixed annuities, which have none.
int HistoryFileType(Kind kind);
bool HasHistory(Kind kind);

// One row of the balance history (PRBALHST) of a product.
struct HistoryRow
{
    QString CUSIP;
    int YearNo = 0;
    int MonthNo = 0;
    int DayNo = 0;
    db::Currency Balance;
};

// The sum over the sub-accounts among `rows` of each one's last balance of that month (highest
// day); 0 when no row falls in the month.
db::Currency MonthEndBalance(const std::vector<HistoryRow> &rows, int year, int month);
// The same over the year: each sub-account's row of the highest month and, in it, the highest day.
db::Currency YearEndBalance(const std::vector<HistoryRow> &rows, int year);

struct YearMonth
{
    int year = 0;
    int month = 0;
    bool operator==(const YearMonth &) const = default;
};
// The month before: January's is December of the year before.
YearMonth PreviousMonth(int year, int month);

// Whether `month` of the report year counts in the month-end figures: in the current calendar
// year the report month and every later one have not ended and count 0.
bool MonthHasEnded(int reportYear, int reportMonth, int month, const QDate &today);

// The years From .. To in the rows of the year-end table: with d = to - from and c = min(d, 5),
// d div c full rows of c years (none when d is 0), then a last row of the remaining years. A
// range that ends before it starts is the From year alone.
QList<QList<int>> YearRows(int from, int to);
// The columns of a year-end row of `count` years.
QList<report::TabStop> YearHistoryTabs(int count);

// --- the statement's lines -----------------------------------------------------------------------

struct PersonRef
{
    int ClientID = 0;
    int DependentID = 0;
};

// One printed holding.
struct ProductLine
{
    int SequenceNo = 0;
    QString Number;
    QString Company;
    QString ProductType;
    db::Currency units;            // fixed annuities: none
    db::Currency value;
    QDate asOf;                    // invalid: "N/A"
};

// The person's holdings of the kind whose key (SequenceNo; fixed annuities: Number) is among
// `keys`, in the table's key order, with their units, values and dates: funds from STOCK and
// their SDEPOSIT shares, variable annuities and variable life from their sub-accounts, fixed
// annuities from ANNUITY.
std::vector<ProductLine> ReadProducts(db::Database &clientData, Kind kind, const PersonRef &person,
                                      const QStringList &keys);

// The balances the statement reads for one person and kind, for one report month.
class Balances
{
public:
    Balances(db::Database &clientData, Kind kind, const PersonRef &person, int reportYear, int reportMonth,
             const QDate &today);

    // The month-end balance in the report year of the product with `key`; 0 for a month that has
    // not ended.
    db::Currency GetMonthBalance(int month, const QString &key) const;
    // The twelve month totals of `keys`, January first.
    QList<db::Currency> MonthTotals(const QStringList &keys) const;
    // The product's balance at the end of the month before the report month, and at the end of
    // the year before the report year.
    db::Currency GetLastMonthBalance(const ProductLine &product) const;
    db::Currency GetLastYearBalance(const ProductLine &product) const;
    // The sum of the products' year-end balances of `year`.
    db::Currency GetYearBalance(int year, const QStringList &keys) const;

private:
    db::Database &m_db;
    Kind m_kind;
    PersonRef m_person;
    int m_year;
    int m_month;
    QDate m_today;

    // The product's rows of one year: by kind, person and SequenceNo (and Number when given).
    std::vector<HistoryRow> productRows(int sequenceNo, const std::optional<QString> &number, int year) const;
    // A variable annuity contract's rows of one year, by its Number alone.
    std::vector<HistoryRow> contractRows(const QString &number, int year) const;
    // The Number of the person's variable annuity `sequenceNo`.
    QString contractNumber(int sequenceNo) const;
    db::Currency endOfMonth(const ProductLine &product, const YearMonth &when) const;
};

// --- texts ----------------------------------------------------------------------------------------

// "$1,234.50"; negative amounts with a minus sign.
QString MoneyText(db::Currency value);
// "$1,234.50" or "($1,234.50)".
QString ChangeText(db::Currency value);
// "#,##0.0000" (variable life lines "#,##0.00").
QString UnitsText(db::Currency units, int decimals = 4);
// "mm/dd/yyyy", or "N/A".
QString AsOfText(const QDate &date);
// A year's total, or "Not Available" when it is not above 0.
QString YearTotalText(db::Currency total);

} // namespace reportcenter::ytd
