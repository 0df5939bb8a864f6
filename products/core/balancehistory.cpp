#include "products/core/balancehistory.h"

#include <cmath>

namespace products {

QDate BalanceDate(int year, int month, int day)
{
    // QDate takes year 0 and negative years as no date too, which is what a reader expects.
    return QDate(year, month, day);
}

std::optional<BalanceHistoryLayout> BalanceHistoryLayoutOf(int fileType)
{
    switch (fileType) {
    case 3:
        return BalanceHistoryLayout{false, QStringLiteral("#,###,###.00##"), QStringLiteral("###,###,###.####")};
    case 4:
        return BalanceHistoryLayout{true, QStringLiteral("#,###,###.00####"), QStringLiteral("###,###,###.######")};
    case 5:
        return BalanceHistoryLayout{true, QStringLiteral("\"$\"#,###,###.00####"), QStringLiteral("#,###,###.######")};
    default:
        return std::nullopt;
    }
}

QString BalanceHistoryCaption(int fileType, const QString &number, const QString &cusip, const QString &fundCode)
{
    QString caption = QStringLiteral("Balance History - ") + number;
    if (fileType == 3)
        caption += QLatin1Char('/') + cusip + QLatin1Char('/') + fundCode;
    return caption;
}

db::Currency BalanceFromUnits(double units, double unitValue)
{
    // A product no money amount can hold (an overflow, a value that is no number) gives 0.
    const double v = units * unitValue;
    if (!std::isfinite(v) || std::abs(v) >= 9.0e14)
        return {};
    return db::Currency::fromDouble(v);
}

} // namespace products
