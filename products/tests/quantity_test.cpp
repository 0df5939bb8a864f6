// Rounding of shares, units and unit values to their places: to the nearest, half-way away from
// zero, a negative quantity like the positive one, and doubles read as the decimals they print as.

#include <gtest/gtest.h>

#include "products/core/quantity.h"

TEST(Quantity, RoundsToTheNearestAndHalfWayAwayFromZeroWhateverTheSign)
{
    struct Row
    {
        const char *name;
        double value;
        int decimals;
        qint64 units;
    };
    const Row cases[] = {
        {"half a ten-thousandth rounds up", 1.00005, 4, 10001},
        {"and down for a negative", -1.00005, 4, -10001},
        {"below half", 1.000049, 4, 10000},
        {"a product printed as a half of the sixth place", 0.5 * 1.234567, 6, 617284},
        {"the same negative", -0.5 * 1.234567, 6, -617284},
        {"a sum that is a hair under its decimals", 33.3333 + 33.3333 + 33.3324, 4, 999990},
        {"whole numbers", 2.5, 0, 3},
        {"negative whole", -2.5, 0, -3},
        {"zero", 0.0, 6, 0},
        {"far below the places", 1e-20, 4, 0},
        {"large share counts", 123456789.123456, 6, 123456789123456},
    };
    for (const Row &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(products::QuantityUnits(c.value, c.decimals), c.units);
    }
    EXPECT_DOUBLE_EQ(products::RoundQuantity(-0.00015, 4), -0.0002);
    EXPECT_DOUBLE_EQ(products::QuantityOfUnits(-15, 4), -0.0015);
}
