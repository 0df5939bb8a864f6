/*
 * Reads single funds from the CUSIP table, names the index orders that table is searched in, and
 * adds names to one-column pick lists. The functions do not call each other and keep no state in
 * the database handle between calls; a database error goes through to the caller.
 */
#include "products/core/cusiplist.h"

#include "fieldnames/clientdata.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/table.h"

namespace products {

std::optional<CusipEntry> FindCusip(db::Database &db, const QString &cusip, const QString &fundCode)
{
    db::Query q(db);
    q.setSql(QStringLiteral("SELECT CUSIP, FundCode, SysID, MgmtCode, MgmtName, Type, FundName, ProdCode FROM CUSIP "
                            "WHERE CUSIP = :Cusip COLLATE NOCASE AND FundCode = :FundCode COLLATE NOCASE "
                            "ORDER BY CUSIP, FundCode"));
    q.setParam(QStringLiteral("Cusip"), cusip);
    q.setParam(QStringLiteral("FundCode"), fundCode);
    q.open();
    // Should several rows match, only the first in the query's order is read.
    if (q.isEmpty())
        return std::nullopt;
    CusipEntry e;
    e.Cusip = q.field(CUSIP::CUSIP).asString();
    e.FundCode = q.field(CUSIP::FundCode).asString();
    e.SysID = q.field(CUSIP::SysID).asString();
    e.MgmtCode = q.field(CUSIP::MgmtCode).asString();
    e.MgmtName = q.field(CUSIP::MgmtName).asString();
    e.Type = q.field(CUSIP::Type).asString();
    e.FundName = q.field(CUSIP::FundName).asString();
    e.ProdCode = q.field(CUSIP::ProdCode).asString();
    return e;
}

const QList<CusipOrder> &CusipOrders()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<CusipOrder> orders = {
        {QStringLiteral("idxPrimaryKey"), {CUSIP::CUSIP, CUSIP::FundCode}},
        {QStringLiteral("ByMgmtName"), {CUSIP::MgmtName, CUSIP::FundName}},
        {QStringLiteral("ByFundName"), {CUSIP::FundName, CUSIP::MgmtName}},
    };
    return orders;
}

bool AddListName(db::Database &db, const QString &table, const QString &name)
{
    if (name.isEmpty())
        return false;
    // Through the table, so that a name longer than the list's column is cut as every other
    // write cuts it, and the presence test sees the name as it would be stored.
    db::Table list(db, table);
    list.setIndexName(QStringLiteral("idxPrimaryKey"));
    list.open();
    list.insert();
    list.field(COMPANY::Name).setString(name);
    const QString stored = list.field(COMPANY::Name).asString();
    // The first insert is only a trial to read the name back. It has to be cancelled before the
    // search, and a name already listed then leaves the table as it was.
    list.cancel();
    if (list.findKey({stored}))
        return false;
    list.insert();
    list.field(COMPANY::Name).setString(stored);
    list.post();
    return true;
}

} // namespace products
