#pragma once

// The CUSIP list (the CUSIP table of the client-data database): the funds and securities the
// fund-data service knows, each by its CUSIP and fund code. Fund-data files write CUSIPs in
// either letter case, so every look-up here ignores it; the three orders the list is searched in
// ignore it too, so that a search lands where a reader expects.
//
//   if (const auto fund = products::FindCusip(dbPELK, holdingCusip, holdingFund))
//       company = fund->MgmtName;

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

namespace products {

// One row of the CUSIP table.
struct CusipEntry
{
    QString Cusip;
    QString FundCode;
    QString SysID;
    QString MgmtCode;
    QString MgmtName;
    QString Type;
    QString FundName;
    QString ProdCode;
};

// The row of (cusip, fundCode), letter case ignored in both; nullopt when there is none.
std::optional<CusipEntry> FindCusip(db::Database &dbPELK, const QString &cusip, const QString &fundCode);

// The orders the list is searched in, as the index names and their fields.
struct CusipOrder
{
    QString indexName;
    QStringList fields;
};
const QList<CusipOrder> &CusipOrders();

// Adds `name` to a pick list of names (COMPANY or PTYPE: one Name column, its key) unless the
// list has it already; an empty name adds nothing. True when a row was added. Database errors
// propagate.
bool AddListName(db::Database &dbPELK, const QString &table, const QString &name);

} // namespace products
