#pragma once

// Quantities that are no money (shares, units, unit values) are kept as doubles with a fixed
// number of decimals: four for fund shares and prices, six for annuity units and unit values.
// Whenever such a quantity is rounded to its places, it is rounded by the program's one rule:
// to the nearest, a value exactly half-way away from zero, so that a negative difference rounds
// like the positive one. The double is first taken as the decimal number it prints as with 15
// significant digits (a sum of 33.3333 three times is 99.9999, not 99.99989999...).
//
//   const qint64 difference = QuantityUnits(shares, 4) - QuantityUnits(sum, 4);   // exact
//   const double units = RoundQuantity(value, 6);

#include <QtGlobal>

namespace products {

// `value` as a whole number of 10^-decimals (decimals 0 to 9), rounded by the rule.
qint64 QuantityUnits(double value, int decimals);

// `value` rounded to `decimals` places by the rule.
double RoundQuantity(double value, int decimals);

// A whole number of 10^-decimals as the quantity it counts.
double QuantityOfUnits(qint64 units, int decimals);

} // namespace products
