#pragma once

// The "Balance History Report": a holding's (or a sub-account's) balance history rows on portrait
// pages, each page headed by the date, the title, the page number and a boxed pair of lines with
// the account number and the CUSIP and fund code, then the rows' table with its heading row.

#include <vector>

#include <QDate>
#include <QString>

#include "platform/db/currency.h"
#include "platform/report/printjob.h"

namespace report {
class Report;
}

namespace products {

struct BalanceHistoryHeading
{
    QString number;
    QString cusip;
    QString fundCode;
    QDate date; // today
};

struct BalanceHistoryLine
{
    QDate date;
    double unitValue = 0;
    double units = 0;
    db::Currency balance;
};

// Portrait, with the setup dialog and a maximised preview.
report::PrintOptions BalanceHistoryPrintOptions();

void PrintBalanceHistory(report::Report &r, const BalanceHistoryHeading &heading,
                         const std::vector<BalanceHistoryLine> &lines);

} // namespace products
