/*
 * Works out due months, policy years, rate columns, printed names and percentages of money from
 * its arguments alone, with no database and no stored state. The due tests translate a payment
 * mode into a month count and step for MonthInCycle. An age in days leads through PolicyYear to a
 * rate column, and percents become scaled integers before PercentsOf multiplies them.
 */
#include "reports/commissionrules.h"

#include <limits>
#include <stdexcept>

#include "platform/report/picture.h"

namespace reports {

// `m` runs on past 12 and is wrapped only for the comparison. From month 10 with step 2 it passes
// 10, 12, 14, 16, 18, 20, which are read as 10, 12, 2, 4, 6, 8; the special case keeps December
// from becoming 0.
bool MonthInCycle(int m, int M, int count, int step)
{
    for (int i = 0; i < count; ++i) {
        const int wrapped = m % 12 == 0 ? 12 : m % 12;
        if (wrapped == M)
            return true;
        m += step;
    }
    return false;
}

bool IsPolicyDueInMonth(const QString &mode, int m, int M)
{
    for (const char *every : {"Weekly", "Bi-Weekly", "Monthly", "Bank Draft", "Other", "Payroll Deduct."})
        if (mode == QLatin1String(every))
            return true;
    // Count times step is 12 for the repeating modes, so one pass covers the whole year.
    if (mode == QLatin1String("Bi-Monthly"))
        return MonthInCycle(m, M, 6, 2);
    if (mode == QLatin1String("Quarterly"))
        return MonthInCycle(m, M, 4, 3);
    if (mode == QLatin1String("Semi-Annual"))
        return MonthInCycle(m, M, 2, 6);
    // With a count of 1 only `m` itself is tested, and the step has no effect.
    if (mode == QLatin1String("Annual") || mode == QLatin1String("Lump Sum"))
        return MonthInCycle(m, M, 1, 0);
    return false;
}

// Accepts other texts than IsPolicyDueInMonth: "Weekly" and "Bi-Monthly", for example, are never
// due here.
bool IsDepositDueInMonth(const QString &mode, int m, int M)
{
    if (mode == QLatin1String("Bank Draft") || mode == QLatin1String("Monthly"))
        return true;
    if (mode == QLatin1String("Quarterly"))
        return MonthInCycle(m, M, 4, 3);
    if (mode == QLatin1String("Semi-Annual"))
        return MonthInCycle(m, M, 2, 6);
    if (mode == QLatin1String("Annual") || mode == QLatin1String("Single Deposit"))
        return MonthInCycle(m, M, 1, 0);
    return false;
}

int WholeDaysBetween(const QDate &from, const QDate &to)
{
    // A missing date yields 0 days, which PolicyYear and InYearRange then treat as the first year.
    if (!from.isValid() || !to.isValid())
        return 0;
    return int(from.daysTo(to));
}

int PolicyYear(int days)
{
    // Also holds negative ages in year 1.
    if (days <= 365)
        return 1;
    // Years are a fixed 365 days: 366 gives 365 / 365 + 1 = 2, 730 still gives 2, and 731 gives 3.
    return (days - 1) / 365 + 1;
}

bool InYearRange(YearRange range, int days)
{
    switch (range) {
    case YearRange::FirstYear:
        return IsFirstYear(days);
    case YearRange::Renewal:
        return !IsFirstYear(days);
    case YearRange::All:
        break;
    }
    return true;
}

int RateIndex(int year)
{
    if (year < 1)
        return 0;
    // Year 10 maps to index 9; year 11 and later share index 10.
    return year > 10 ? 10 : year - 1;
}

QString RateColumn(const QString &prefix, int year)
{
    const int index = RateIndex(year);
    return index == 10 ? prefix + QStringLiteral("10plus") : prefix + QString::number(index + 1);
}

QString ReportPersonName(const ReportPerson &p, int width)
{
    // A group's company name is returned whole; `width` applies only to the assembled personal
    // name.
    if (p.EnableGroup)
        return p.Company;
    QString name = p.MI.isEmpty() ? p.FirstName + QLatin1Char(' ') + p.LastName
                                  : p.FirstName + QLatin1Char(' ') + p.MI + QLatin1Char(' ') + p.LastName;
    // Cutting comes before trimming, so "Ann B Clark" at width 6 becomes "Ann B" without a
    // trailing blank. Empty first and last names leave a single blank, which trims to nothing and
    // brings in the company.
    name = name.left(width).trimmed();
    return name.isEmpty() ? p.Company : name;
}

qint64 PercentUnits(double percent)
{
    return db::Currency::fromDouble(percent).units();
}

// Multiplies first and divides once, so no intermediate rounding occurs. 100.00 is 1000000 units;
// at 12.5% (125000) the product is 125000000000, and divided by 1000000 it gives 125000 units, or
// 12.50.
db::Currency PercentsOf(db::Currency amount, std::initializer_list<qint64> percentUnits, qint64 times)
{
    // Each percent carries four decimals and a division by 100: 10^6 per factor.
    __int128 value = amount.units();
    __int128 divisor = 1;
    for (const qint64 p : percentUnits) {
        if (__builtin_mul_overflow(value, __int128(p), &value))
            throw std::overflow_error("commission amount out of range");
        divisor *= 1000000;
    }
    if (__builtin_mul_overflow(value, __int128(times), &value))
        throw std::overflow_error("commission amount out of range");
    // Rounded half away from zero, the Currency rule.
    const bool negative = value < 0;
    __int128 magnitude = negative ? -value : value;
    // Integer division drops the fraction, so half the divisor is added first, on the magnitude,
    // to treat both signs alike: 1.5 units become 2 and -1.5 become -2.
    __int128 units = (magnitude + divisor / 2) / divisor;
    // The 128-bit result must fit the 64-bit units of Currency before it is narrowed.
    if (units > __int128(std::numeric_limits<qint64>::max()))
        throw std::overflow_error("commission amount out of range");
    return db::Currency::fromUnits(qint64(negative ? -units : units));
}

QString PercentText(const char *pattern, qint64 percentUnits)
{
    return report::formatDecimal(QString::fromLatin1(pattern), percentUnits, db::Currency::Decimals);
}

} // namespace reports
