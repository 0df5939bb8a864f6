#pragma once

// Currency: an amount of money as a whole number of ten-thousandths in 64 bits, so that sums of
// many amounts never drift the way doubles do.
//
//   db::Currency price = *db::Currency::parse("12.3456");
//   db::Currency total = price * 3 + db::Currency::fromDouble(0.1);
//   QString text = total.format(2);          // "37.14"
//   DBstock.field("CurrentPrice").setCurrency(price);
//
// THE ROUNDING RULE (the one rule of the program, used by every operation below that has to
// drop digits): a value is rounded to the nearest ten-thousandth (or to the requested number of
// decimals), and a value exactly half-way is rounded away from zero: 0.00005 -> 0.0001,
// -0.00005 -> -0.0001, 2.5 (to 0 decimals) -> 3. A double is first taken as the decimal number it
// prints as with 15 significant digits (0.1 + 0.2 is 0.3), then rounded by that rule.
//
// Arithmetic that leaves the range (about +/-922 trillion) throws std::overflow_error; a NaN or
// infinite double throws std::domain_error.

#include <compare>
#include <optional>

#include <QMetaType>
#include <QString>
#include <QStringView>

namespace db {

class Currency
{
public:
    static constexpr qint64 Scale = 10000; // ten-thousandths per unit
    static constexpr int Decimals = 4;

    constexpr Currency() = default;

    static constexpr Currency fromUnits(qint64 tenThousandths) { return Currency(tenThousandths); }
    static Currency fromWhole(qint64 whole);
    static Currency fromDouble(double value);
    // Plain decimal text: optional sign, optional "$", digits with optional thousands commas,
    // optional decimal part of any length (rounded to 4 decimals), or a negative amount in
    // parentheses "(12.50)". Surrounding blanks are ignored. Empty or malformed text gives nullopt.
    static std::optional<Currency> parse(QStringView text);

    constexpr qint64 units() const { return m_units; }
    double toDouble() const;
    constexpr bool isZero() const { return m_units == 0; }

    // Shortest exact text: "12", "12.5", "-0.0001". Round-trips through parse().
    QString toString() const;
    // Rounded to `decimals` (0..4) by the rounding rule, always with that many decimals;
    // "1,234.50" with thousands separators.
    QString format(int decimals = 2, bool thousandsSeparators = true) const;

    // Rounded to `decimals` (0..4) by the rounding rule.
    Currency rounded(int decimals) const;
    Currency abs() const;

    constexpr auto operator<=>(const Currency &) const = default;

    Currency operator-() const;
    Currency &operator+=(Currency other);
    Currency &operator-=(Currency other);
    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }

    // Scaling by a count, a rate or a price (a quantity of shares times a unit price is a
    // Currency times a Currency); results are rounded by the rounding rule.
    friend Currency operator*(Currency a, qint64 factor);
    friend Currency operator*(qint64 factor, Currency a) { return a * factor; }
    friend Currency operator*(Currency a, double factor);
    friend Currency operator*(double factor, Currency a) { return a * factor; }
    friend Currency operator*(Currency a, Currency b);
    // Division by zero throws std::domain_error.
    friend Currency operator/(Currency a, qint64 divisor);
    friend Currency operator/(Currency a, double divisor);
    // The ratio of two amounts (a share of a total).
    friend double operator/(Currency a, Currency b);

private:
    constexpr explicit Currency(qint64 units) : m_units(units) {}
    qint64 m_units = 0;
};

} // namespace db

Q_DECLARE_METATYPE(db::Currency)
