#pragma once

// Balance history: dated valuations of a holding (PRBALHST), kept by the product kind, account
// number, CUSIP and fund code, one row per date. The date is stored as three numbers; these are
// the rules that read them and the layouts the list shows for each kind.

#include <optional>

#include <QDate>
#include <QString>

#include "platform/db/currency.h"

namespace products {

// The date of a row's YearNo, MonthNo and DayNo; an invalid date when they form none (a reader
// sees an empty date, never a wrong one).
QDate BalanceDate(int year, int month, int day);

// How the list shows the rows of a product kind (FileType 3 stock, 4 variable annuity, 5 variable
// life).
struct BalanceHistoryLayout
{
    bool subAccounts = false;  // the holding's rows are those of the chosen sub-account
    QString unitValueFormat;   // pictures of productformat.h
    QString unitsFormat;
};
std::optional<BalanceHistoryLayout> BalanceHistoryLayoutOf(int fileType);

// "Balance History - " and the account number, with "/" CUSIP "/" fund code for a stock.
QString BalanceHistoryCaption(int fileType, const QString &number, const QString &cusip, const QString &fundCode);

// The calculate button: units times unit value; 0 when the product is no amount of money.
db::Currency BalanceFromUnits(double units, double unitValue);

} // namespace products
