#pragma once

// The rules the commission reports and the commission audit share, as plain functions over plain
// values: in which months a payment mode falls due, how old a policy or deposit is in policy
// years, how a person's name reads on the reports, and the exact arithmetic of percentages of
// money.
//
// Money stays exact: an amount is a db::Currency, a rate or a split is a percent with up to four
// decimals (the places the reports print), and a product of an amount with several percents is
// computed whole and rounded once, by the Currency rounding rule, to the ten-thousandth. Only the
// printed text rounds further, to the cent.

#include <array>
#include <initializer_list>
#include <optional>

#include <QDate>
#include <QString>

#include "platform/db/currency.h"
#include "reports/reportconventions.h"

namespace reports {

// --- payment months -----------------------------------------------------------------------------

// Whether month `M` is one of the `count` months m, m + step, m + 2 step, ... (months wrap into
// 1..12). MonthInCycle(11, 2, 4, 3): a quarterly payment begun in November falls due in November,
// February, May and August.
bool MonthInCycle(int m, int M, int count, int step);

// Whether a policy paid in `mode`, dated in month `m`, has a payment due in month `M`. "Weekly",
// "Bi-Weekly", "Monthly", "Bank Draft", "Other" and "Payroll Deduct." fall due every month;
// "Bi-Monthly" every second month, "Quarterly" every third, "Semi-Annual" every sixth, "Annual"
// and "Lump Sum" once a year, counted from `m`; any other text (an empty one too) never. The texts
// are compared exactly, letter case included.
bool IsPolicyDueInMonth(const QString &mode, int m, int M);

// The same for a fixed annuity deposit (ADEPOSIT.Mode): "Bank Draft" and "Monthly" every month,
// "Quarterly", "Semi-Annual", "Annual" and "Single Deposit" from `m`; a "Withdrawal" or any other
// text never.
bool IsDepositDueInMonth(const QString &mode, int m, int M);

// --- age in policy years ------------------------------------------------------------------------

// Whole days from `from` to `to` (negative when `from` is later).
int WholeDaysBetween(const QDate &from, const QDate &to);

// The policy year that `days` (days since the policy or deposit date) fall in: days 0 to 365 are
// year 1, 366 to 730 year 2, and so on. The first year takes in its own anniversary, so that a
// line counted in the first year by the report's age test also takes the first year's rate.
int PolicyYear(int days);
// Whether `days` old is still the first year: 365 days or less.
inline bool IsFirstYear(int days) { return days <= 365; }

enum class YearRange { FirstYear = 0, Renewal = 1, All = 2 };
// Whether a line `days` old belongs to a report of first-year, renewal or all lines.
bool InYearRange(YearRange range, int days);

// The rate column of a family ("C_y", "Ls_y", "Or_y", "OrLs_y") for a policy year: "C_y1" ..
// "C_y10", and "C_y10plus" for any year above 10.
QString RateColumn(const QString &prefix, int year);
// The index of that column in a family's eleven rates: 0 .. 9 for years 1 .. 10, 10 after.
int RateIndex(int year);

// Eleven rates of one family by policy year: years 1 to 10, then "10plus".
using YearRates = std::array<double, 11>;

// --- names --------------------------------------------------------------------------------------

struct ReportPerson
{
    bool EnableGroup = false;
    QString FirstName;
    QString MI;
    QString LastName;
    QString Company;
};

// How the reports name a person: a group client by its company; anyone else as first name, middle
// initial (when there is one) and last name separated by blanks, cut to `width` characters and
// trimmed, or by the company when that leaves nothing.
QString ReportPersonName(const ReportPerson &p, int width);

// --- exact money --------------------------------------------------------------------------------

// A percent (a rate or a split) held exactly to four decimals, as the reports print it: 12.5 is
// 125000. A stored floating-point percent is first read as the decimal it prints as.
qint64 PercentUnits(double percent);

// amount × p1 / 100 × p2 / 100 × ... × `times`, computed whole and rounded once to the
// ten-thousandth. Throws std::overflow_error when the amount is beyond any real premium.
db::Currency PercentsOf(db::Currency amount, std::initializer_list<qint64> percentUnits, qint64 times = 1);

// --- texts --------------------------------------------------------------------------------------

// The picture patterns of the reports (platform/report/picture.h).
inline constexpr const char *PolicyMoneyPattern = "\"$\"###,###.00";
inline constexpr const char *AnnuityMoneyPattern = "\"$\"##,###,###,###.00";
inline constexpr const char *AuditMoneyPattern = "$###,##0.00";
// RatePattern is the reports' own (reportconventions.h).
inline constexpr const char *RenewalRatePattern = "###.####\"%\" R";
inline constexpr const char *AdvanceRatePattern = "###.####%";

// A percent held in PercentUnits in one of the patterns above.
QString PercentText(const char *pattern, qint64 percentUnits);

} // namespace reports
