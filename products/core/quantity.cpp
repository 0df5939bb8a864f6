/*
 * Rounds quantities in whole numbers rather than in doubles. QuantityUnits prints the value with
 * 15 significant digits, reads them back as an integer and scales that by a power of ten;
 * RoundQuantity divides the result back through QuantityOfUnits. Both clamp `decimals` to 0 to 9,
 * so they agree on the scale.
 */
#include "products/core/quantity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace products {

namespace {

qint64 pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

qint64 QuantityUnits(double value, int decimals)
{
    if (!std::isfinite(value))
        throw std::domain_error("Quantity is not a number");
    const int places = std::clamp(decimals, 0, 9);
    if (value == 0)
        return 0;
    // The 15 significant digits of the value: d.dddddddddddddde+xx.
    char text[40];
    // The sign is dropped here and put back at the end, which makes rounding symmetric.
    std::snprintf(text, sizeof text, "%.14e", std::fabs(value));
    qint64 digits = 0;
    const char *p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits = digits * 10 + (*p - '0');
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // value = digits * 10^(exponent - 14); in units of 10^-places: digits * 10^(exponent - 14 + places).
    const int shift = exponent - 14 + places;
    qint64 units = 0;
    if (shift >= 0) {
        // Fifteen digits times 10^3 stay below 10^18 and fit a qint64; a larger shift could
        // overflow.
        if (shift > 3)
            throw std::overflow_error("Quantity out of range");
        units = digits * pow10(shift);
    } else if (shift >= -15) {
        // For 1.005 at 2 places, digits is 100500000000000 and shift is -12: units is 100, the
        // remainder is exactly half, and the result is 101. Below a shift of -15 the value is
        // under half a unit and stays 0.
        const qint64 divisor = pow10(-shift);
        units = digits / divisor;
        if ((digits % divisor) * 2 >= divisor)
            ++units; // half-way and above: away from zero, whichever the sign
    }
    return value < 0 ? -units : units;
}

double RoundQuantity(double value, int decimals)
{
    return QuantityOfUnits(QuantityUnits(value, decimals), decimals);
}

double QuantityOfUnits(qint64 units, int decimals)
{
    return double(units) / double(pow10(std::clamp(decimals, 0, 9)));
}

} // namespace products
