#pragma once

// The import of prices (the price file, read line by line from its archive) and of securities
// (the security file). A price line keeps the fund's price of the day in the price history
// (VYKSPHST; a day already there is kept as it is) and moves the price and value of every
// holding of the fund forward to it: a holding or sub-account priced at a later date keeps its
// price and value. A security line copies the fund's ticker symbol onto its fund holdings, or its
// name onto the product type of its annuity sub-accounts.
//
// A fund holding is worth its price times the shares its transactions hold (counted as the stock
// editor counts them); a sub-account its unit balance at its unit value. A price line whose price
// or date cannot be read is logged; prices of funds nobody holds are passed by.

#include <QString>

#include "funddata/importengine.h"

namespace db {
class Database;
}

namespace funddata {

class PriceImporter
{
public:
    explicit PriceImporter(db::Database &dbPELK);

    RecordOutcome ImportPriceRecord(ImportEngine &engine);
    RecordOutcome ImportSecurityRecord(ImportEngine &engine);

private:
    RecordOutcome ImportFundPrice(ImportEngine &engine);
    RecordOutcome ImportAnnuityPrice(ImportEngine &engine);
    void addPriceHistory(const QString &cusip, const QString &fundCode, const QDate &date, const QVariant &nav,
                         const QVariant &pop, const QVariant &ddr);

    db::Database &m_db;
    int m_symbolWidth = 0, m_productTypeWidth = 0;
};

// The fund code of an annuity price line that names every sub-account of the CUSIP: blank or
// "0000000".
bool IsAnyFundCode(const QString &fundCode);

} // namespace funddata
