#pragma once

// The number and date texts of the product list, the detail balloon and the product list report.
//
// Numbers are written with picture formats as the list's columns have always shown them:
//
//   FormatNumber(MoneyFormat, 1234.5)            -> "$1,234.50"
//   FormatNumber(UnitsFormat, 12.3456789)        -> "12.3457"
//   FormatNumber(RateFormat, 3.25)               -> "3.25%"
//
// The picture language: "0" a digit that is always written, "#" a digit written only when it is
// significant, "." the decimal point (the number of "0" and "#" after it are the least and most
// decimals written), "," anywhere before the point turns on thousands separators, text in double
// or single quotes is copied as it stands, any other character too. A value is rounded half away
// from zero to the most decimals, from its 15-significant-digit decimal form (so 0.125 to two
// decimals is 0.13, as a reader expects, not 0.12). A negative value gets "-" in front of the whole
// text; one that rounds to zero gets none. With only "#" before the point, a value below 1 has no
// digit there (".50") and zero with only "#" decimals writes no number at all: the pictures below
// are the ones users know, and these are the texts they have always seen.

#include <QDate>
#include <QString>

#include "platform/db/currency.h"

namespace products {

// The pictures of the list's columns.
inline constexpr const char *MoneyFormat = "\"$\"##,###,###,###.00";      // balances, values, totals
inline constexpr const char *ValueFormat = "\"$\"#,###,###,###.00";       // the grid's "Value" column
inline constexpr const char *PriceFormat = "\"$\"#,###,###.00##";         // share prices
inline constexpr const char *SharesFormat = "#,###,###,###.00##";         // shares of a stock or fund
inline constexpr const char *UnitsFormat = "#,###,###,###.00####";        // units of a variable contract
inline constexpr const char *RateFormat = "###.####\"%\"";                // interest and index rates
// The detail balloon's policy amounts.
inline constexpr const char *FaceAmountFormat = "\"$\"#,###,###,###";
inline constexpr const char *PremiumFormat = "\"$\"###,###.00";
inline constexpr const char *CashValueFormat = "\"$\"#,###,###.00";

QString FormatNumber(const QString &picture, double value);
// Money is written from its exact decimal value, never through a double.
QString FormatNumber(const QString &picture, db::Currency value);

// "mm/dd/yyyy"; empty when there is no date.
QString ListDateText(const QDate &date);
// The date in the system's short date form; empty when there is no date.
QString ShortDateText(const QDate &date);
// A money field as a data field shows it: "$1,234.50", "-$12.00".
QString MoneyFieldText(db::Currency value);

} // namespace products
