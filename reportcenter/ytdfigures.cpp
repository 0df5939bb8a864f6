/*
 * Turns database rows into the figures and texts of the year to date statement. ReadProducts
 * collects the chosen holdings in one query and then adds units, values and dates from detail
 * tables in a second pass. Balances answers the month-end and year-end questions: it fetches one
 * year of PRBALHST rows, and the plain functions MonthEndBalance and YearEndBalance pick the last
 * row of each sub-account and add them up. Balances keeps no rows between calls, so a repeated
 * question is read again. The remaining functions lay out the year-end table and format amounts,
 * units and dates.
 */
#include "reportcenter/ytdfigures.h"

#include <algorithm>
#include <map>

#include "fieldnames/clientdata.h"
#include "platform/db/query.h"
#include "platform/report/picture.h"
#include "platform/report/report.h"

namespace reportcenter::ytd {

namespace {

using db::Currency;

// The sum over the sub-accounts of each one's row that `later` ranks last.
template <typename Later>
Currency lastPerSubAccount(const std::vector<const HistoryRow *> &rows, Later later)
{
    // The map points into the caller's rows, so these must outlive the call. Rows of A on the 15th
    // with 100.00 and on the 31st with 120.00, and one of B on the 20th with 50.00, give 120.00 +
    // 50.00 = 170.00.
    std::map<QString, const HistoryRow *> last;
    for (const HistoryRow *r : rows) {
        auto it = last.find(r->CUSIP);
        // Of two rows on the same day the first read stands.
        if (it == last.end())
            last.emplace(r->CUSIP, r);
        else if (later(*r, *it->second))
            it->second = r;
    }
    Currency sum;
    for (const auto &[cusip, row] : last)
        sum += row->Balance;
    return sum;
}

// " IN (:K0, :K1, ...)" with one bound parameter per key.
QString keyList(db::Query &q, const QString &column, const QStringList &keys, bool numeric)
{
    // Text and parameters are made together so that their names agree: keys "4" and "9" on
    // SequenceNo give "SequenceNo IN (:K0, :K1)" with 4 and 9 bound. The caller must pass at least
    // one key, because an empty list would leave "IN ()". The column name goes into the text as it
    // is.
    QStringList names;
    for (int i = 0; i < keys.size(); ++i) {
        const QString name = QStringLiteral("K%1").arg(i);
        names << QLatin1Char(':') + name;
        // A numeric key that does not parse is bound as 0, since toInt returns 0 on failure.
        if (numeric)
            q.setParam(name, keys.at(i).trimmed().toInt());
        else
            q.setParam(name, keys.at(i));
    }
    return column + QStringLiteral(" IN (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Fields are fetched by name, so the query must select all five columns listed in kHistoryColumns.
std::vector<HistoryRow> readHistory(db::Query &q)
{
    std::vector<HistoryRow> rows;
    q.forEachRow([&] {
        rows.push_back(HistoryRow{q.field(PRBALHST::CUSIP).asString(), q.field(PRBALHST::YearNo).asInteger(),
                                  q.field(PRBALHST::MonthNo).asInteger(), q.field(PRBALHST::DayNo).asInteger(),
                                  q.field(PRBALHST::Balance).asCurrency()});
    });
    return rows;
}

// The blank at the end is needed: callers append their WHERE directly.
const QString kHistoryColumns = QStringLiteral("SELECT CUSIP, YearNo, MonthNo, DayNo, Balance FROM PRBALHST ");

// The sums of a variable contract's sub-accounts and the date of its last one.
void readSubAccounts(db::Database &clientData, const QString &table, ProductLine &line)
{
    // The table is one of two fixed names, never outside input.
    db::Query q(clientData, QStringLiteral("SELECT UnitBalance, CurrentValue, AsOf FROM ") + table
                                + QStringLiteral(" WHERE Number = :Number ORDER BY Number, CUSIP, FundCode"));
    q.setParam(QStringLiteral("Number"), line.Number);
    // Without sub-accounts the date stays invalid, which AsOfText prints as "N/A". Units and value
    // are added to what the line already holds, so the line must come in with both at 0.
    line.asOf = QDate();
    q.forEachRow([&] {
        // Units are read as floating point and converted row by row, so the adding itself is done
        // in Currency.
        line.units += Currency::fromDouble(q.field(QStringLiteral("UnitBalance")).asFloat());
        line.value += q.field(QStringLiteral("CurrentValue")).asCurrency();
        // Each row overwrites the date, so the one of the highest CUSIP and FundCode stays, which
        // need not be the latest date.
        line.asOf = q.field(QStringLiteral("AsOf")).asDate();
    });
}

} // namespace

// The switch has no default, so a compiler can warn when a kind is added without a caption; the
// return after it serves values outside the enum.
QString KindCaption(Kind kind)
{
    switch (kind) {
    case Kind::MutualFunds:
        return QStringLiteral("Mutual Funds");
    case Kind::VariableAnnuities:
        return QStringLiteral("Variable Annuities");
    case Kind::FixedAnnuities:
        return QStringLiteral("Fixed Annuities");
    case Kind::VariableLife:
        return QStringLiteral("Variable Life");
    }
    return {};
}

int HistoryFileType(Kind kind)
{
    switch (kind) {
    case Kind::MutualFunds:
        return 3;
    case Kind::VariableAnnuities:
        return 4;
    case Kind::VariableLife:
        return 5;
    // Falls through to the 0 below, which HasHistory reads as "no history"; 0 therefore cannot be
    // used as a real file type.
    case Kind::FixedAnnuities:
        break;
    }
    return 0;
}

bool HasHistory(Kind kind)
{
    return HistoryFileType(kind) != 0;
}

// Callers may pass the rows of a whole year, as the filter keeps just the month asked for. After
// it the day alone decides which row is later.
Currency MonthEndBalance(const std::vector<HistoryRow> &rows, int year, int month)
{
    std::vector<const HistoryRow *> inMonth;
    for (const HistoryRow &r : rows)
        if (r.YearNo == year && r.MonthNo == month)
            inMonth.push_back(&r);
    return lastPerSubAccount(inMonth, [](const HistoryRow &a, const HistoryRow &b) { return a.DayNo > b.DayNo; });
}

Currency YearEndBalance(const std::vector<HistoryRow> &rows, int year)
{
    std::vector<const HistoryRow *> inYear;
    for (const HistoryRow &r : rows)
        if (r.YearNo == year)
            inYear.push_back(&r);
    return lastPerSubAccount(inYear, [](const HistoryRow &a, const HistoryRow &b) {
        // Pairs compare the month first and then the day, so March 2 beats February 28. Comparing
        // days alone would pick the February row.
        return std::pair(a.MonthNo, a.DayNo) > std::pair(b.MonthNo, b.DayNo);
    });
}

YearMonth PreviousMonth(int year, int month)
{
    if (month <= 1)
        return {year - 1, 12};
    return {year, month - 1};
}

bool MonthHasEnded(int reportYear, int reportMonth, int month, const QDate &today)
{
    // With today in 2024 and report month 5, months 1 to 4 count and 5 to 12 do not; for report
    // year 2023 all twelve count. Only the year is taken from today, the limit within the year is
    // the report month.
    return reportYear != today.year() || month < reportMonth;
}

QList<QList<int>> YearRows(int from, int to)
{
    if (to < from)
        return {{from}};
    // The difference is one less than the number of years. 2000 to 2007 gives d = 7, c = 5 and one
    // full row, 2000 to 2004, then 2005 to 2007; 2000 to 2003 gives d = 3, c = 3, so 2000 to 2002
    // and then 2003 alone.
    const int d = to - from;
    const int c = std::min(d, 5);
    // A single year makes c 0, so the division has to be guarded.
    const int full = c == 0 ? 0 : d / c;
    QList<QList<int>> rows;
    int year = from;
    for (int r = 0; r < full; ++r) {
        QList<int> row;
        for (int i = 0; i < c; ++i)
            row << year++;
        rows << row;
    }
    // What is left is d mod c + 1 years, or one year when d is 0. The last row is thus never empty
    // and never longer than a full one.
    QList<int> last;
    while (year <= to)
        last << year++;
    rows << last;
    return rows;
}

QList<report::TabStop> YearHistoryTabs(int count)
{
    constexpr double centre = 4;
    auto stop = [](double pos, report::Align align, double width) {
        report::TabStop t;
        t.pos = pos;
        t.align = align;
        t.width = width;
        return t;
    };
    if (count <= 1)
        return {stop(centre, report::Align::Center, 0)};
    // Three columns get fixed places because the even step would be 8 / 3, putting them near 0.5,
    // 3.17 and 5.83 with none in the middle.
    if (count == 3)
        return {stop(0.5, report::Align::Left, 0), stop(centre, report::Align::Center, 0),
                stop(7.5, report::Align::Right, 0)};
    // Two years give a step of 4 and stops at 0.5 and 4.5; five give 1.6 and stops at 0.5, 2.1,
    // 3.7, 5.3 and 6.9.
    const double step = 8.0 / count;
    QList<report::TabStop> tabs;
    for (int i = 0; i < count; ++i) {
        const double pos = 0.5 + i * step;
        // The position is a computed double, so it is compared with a tolerance. None of the rows
        // of up to five years that YearRows makes reaches the centre here.
        if (qFuzzyCompare(pos, centre))
            tabs << stop(pos, report::Align::Center, 0);
        else if (pos < centre)
            tabs << stop(pos, report::Align::Left, step);
        else
            tabs << stop(pos, report::Align::Right, step - 1);
    }
    return tabs;
}

std::vector<ProductLine> ReadProducts(db::Database &clientData, Kind kind, const PersonRef &person,
                                      const QStringList &keys)
{
    std::vector<ProductLine> lines;
    // No chosen keys means no holdings, and keyList must not be called with an empty list.
    if (keys.isEmpty())
        return lines;
    // Funds and fixed annuities carry their value on their own row; the variable contracts are
    // worth what their sub-accounts are.
    QString table;
    bool ownValue = true;
    switch (kind) {
    case Kind::MutualFunds:
        table = QStringLiteral("STOCK");
        break;
    case Kind::VariableAnnuities:
        table = QStringLiteral("VANN");
        ownValue = false;
        break;
    case Kind::FixedAnnuities:
        table = QStringLiteral("ANNUITY");
        break;
    case Kind::VariableLife:
        table = QStringLiteral("VLIFE");
        ownValue = false;
        break;
    }
    db::Query q(clientData);
    q.setParam(QStringLiteral("C"), person.ClientID);
    q.setParam(QStringLiteral("D"), person.DependentID);
    const bool byNumber = kind == Kind::FixedAnnuities;
    // This call also binds the keys to q, beside C and D. Fixed annuities are matched by Number as
    // text, the other kinds by SequenceNo as a number.
    const QString chosen = keyList(q, byNumber ? QStringLiteral("Number") : QStringLiteral("SequenceNo"), keys, !byNumber);
    q.setSql(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ClientID = :C AND DependentID = :D AND ")
             + chosen + QStringLiteral(" ORDER BY ClientID, DependentID, SequenceNo"));
    q.forEachRow([&] {
        ProductLine line;
        line.SequenceNo = q.field(QStringLiteral("SequenceNo")).asInteger();
        line.Number = q.field(QStringLiteral("Number")).asString();
        line.Company = q.field(QStringLiteral("Company")).asString();
        line.ProductType = q.field(QStringLiteral("ProductType")).asString();
        if (ownValue) {
            line.value = q.field(QStringLiteral("CurrentValue")).asCurrency();
            line.asOf = q.field(QStringLiteral("AsOf")).asDate();
        }
        lines.push_back(line);
    });
    // The detail queries run after the product query has been read to its end, so they are not
    // nested in its row loop.
    for (ProductLine &line : lines) {
        switch (kind) {
        case Kind::MutualFunds: {
            db::Query shares(clientData, QStringLiteral("SELECT Shares FROM SDEPOSIT WHERE ClientID = :C AND "
                                                        "DependentID = :D AND SequenceNo = :S"));
            shares.setParam(QStringLiteral("C"), person.ClientID);
            shares.setParam(QStringLiteral("D"), person.DependentID);
            shares.setParam(QStringLiteral("S"), line.SequenceNo);
            // A fund can have several deposits; their shares add up to its units, and a fund
            // without deposits keeps 0.
            shares.forEachRow([&] { line.units += Currency::fromDouble(shares.field(SDEPOSIT::Shares).asFloat()); });
            break;
        }
        case Kind::VariableAnnuities:
            readSubAccounts(clientData, QStringLiteral("VANNSA"), line);
            break;
        case Kind::VariableLife:
            readSubAccounts(clientData, QStringLiteral("VLIFESA"), line);
            break;
        case Kind::FixedAnnuities:
            break;
        }
    }
    return lines;
}

Balances::Balances(db::Database &clientData, Kind kind, const PersonRef &person, int reportYear, int reportMonth,
                   const QDate &today)
    : m_db(clientData), m_kind(kind), m_person(person), m_year(reportYear), m_month(reportMonth), m_today(today)
{
}

// The Number condition and its parameter depend on the same test and must stay together. Without a
// Number the rows are chosen by file type, person, SequenceNo and year.
std::vector<HistoryRow> Balances::productRows(int sequenceNo, const std::optional<QString> &number, int year) const
{
    db::Query q(m_db, kHistoryColumns
                          + QStringLiteral("WHERE FileType = :F AND ClientID = :C AND DependentID = :D AND SequenceNo = :S "
                                           "AND YearNo = :Y")
                          + (number ? QStringLiteral(" AND Number = :N") : QString())
                          + QStringLiteral(" ORDER BY YearNo, MonthNo, DayNo"));
    q.setParam(QStringLiteral("F"), HistoryFileType(m_kind));
    q.setParam(QStringLiteral("C"), m_person.ClientID);
    q.setParam(QStringLiteral("D"), m_person.DependentID);
    q.setParam(QStringLiteral("S"), sequenceNo);
    q.setParam(QStringLiteral("Y"), year);
    if (number)
        q.setParam(QStringLiteral("N"), *number);
    return readHistory(q);
}

std::vector<HistoryRow> Balances::contractRows(const QString &number, int year) const
{
    db::Query q(m_db, kHistoryColumns + QStringLiteral("WHERE Number = :N AND YearNo = :Y ORDER BY YearNo, MonthNo, DayNo"));
    q.setParam(QStringLiteral("N"), number);
    q.setParam(QStringLiteral("Y"), year);
    return readHistory(q);
}

QString Balances::contractNumber(int sequenceNo) const
{
    db::Query q(m_db, QStringLiteral("SELECT Number FROM VANN WHERE ClientID = :C AND DependentID = :D AND SequenceNo = :S"));
    q.setParam(QStringLiteral("C"), m_person.ClientID);
    q.setParam(QStringLiteral("D"), m_person.DependentID);
    q.setParam(QStringLiteral("S"), sequenceNo);
    q.open();
    // An empty result stands for "no such contract", and GetMonthBalance relies on that.
    return q.isEmpty() ? QString() : q.field(VANN::Number).asString();
}

Currency Balances::GetMonthBalance(int month, const QString &key) const
{
    // Both tests come before any query, so months that have not ended cost no database access.
    if (!HasHistory(m_kind) || !MonthHasEnded(m_year, m_month, month, m_today))
        return {};
    const int sequenceNo = key.trimmed().toInt();
    // The history of a variable annuity is looked up by contract number, so the key, a SequenceNo,
    // is first translated through VANN.
    if (m_kind == Kind::VariableAnnuities) {
        const QString number = contractNumber(sequenceNo);
        if (number.isEmpty())
            return {};
        return MonthEndBalance(contractRows(number, m_year), m_year, month);
    }
    return MonthEndBalance(productRows(sequenceNo, std::nullopt, m_year), m_year, month);
}

QList<Currency> Balances::MonthTotals(const QStringList &keys) const
{
    QList<Currency> totals;
    // Each month and key reads its year of rows anew: three funds in a past year take 12 x 3 = 36
    // queries. All twelve entries are filled, so index 0 is January even when months count 0.
    for (int month = 1; month <= 12; ++month) {
        Currency sum;
        for (const QString &key : keys)
            sum += GetMonthBalance(month, key);
        totals << sum;
    }
    return totals;
}

// Rows are fetched for the year in `when`, not for m_year, because the month may lie in the year
// before. The ProductLine already has its Number, so no lookup in VANN is needed.
Currency Balances::endOfMonth(const ProductLine &product, const YearMonth &when) const
{
    if (!HasHistory(m_kind))
        return {};
    if (m_kind == Kind::VariableAnnuities)
        return MonthEndBalance(contractRows(product.Number, when.year), when.year, when.month);
    return MonthEndBalance(productRows(product.SequenceNo, product.Number, when.year), when.year, when.month);
}

Currency Balances::GetLastMonthBalance(const ProductLine &product) const
{
    // Report month 1 of 2024 asks for December 2023; report month 5 asks for April 2024.
    return endOfMonth(product, PreviousMonth(m_year, m_month));
}

Currency Balances::GetLastYearBalance(const ProductLine &product) const
{
    return endOfMonth(product, {m_year - 1, 12});
}

Currency Balances::GetYearBalance(int year, const QStringList &keys) const
{
    if (!HasHistory(m_kind))
        return {};
    Currency sum;
    // Each product is reduced to its own year-end balance before adding, so products that share a
    // CUSIP do not displace each other's rows.
    for (const QString &key : keys)
        sum += YearEndBalance(productRows(key.trimmed().toInt(), std::nullopt, year), year);
    return sum;
}

QString MoneyText(Currency value)
{
    return report::formatCurrency(QStringLiteral("\"$\"#,##0.00"), value);
}

QString ChangeText(Currency value)
{
    // The part after the semicolon formats negative amounts, so the parentheses replace the minus
    // sign.
    return report::formatCurrency(QStringLiteral("\"$\"#,##0.00;(\"$\"#,##0.00)"), value);
}

QString UnitsText(Currency units, int decimals)
{
    // Only 2 selects the short form; any other number of decimals prints four.
    return report::formatCurrency(decimals == 2 ? QStringLiteral("#,##0.00") : QStringLiteral("#,##0.0000"), units);
}

QString AsOfText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QStringLiteral("N/A");
}

QString YearTotalText(Currency total)
{
    // Zero and negative totals both print the words, so a year without history rows does not
    // appear as "$0.00".
    return total > Currency() ? MoneyText(total) : QStringLiteral("Not Available");
}

} // namespace reportcenter::ytd
