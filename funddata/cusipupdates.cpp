/*
 * Repairs company, product type, CUSIP and fund code in holdings; the three functions that write
 * do so inside one outer transaction, committed as their last step. UpdateCompanyProductType walks
 * STOCK and then two pairs of sub-account and contract tables row by row, sharing one RunLookups
 * between the passes. A pass that is cancelled returns false, and its caller rolls the whole run
 * back. ReplaceCusipFund and AssignStockCusip use single UPDATE statements per table instead, and
 * TickerOfCusip only reads the list file.
 */
#include "funddata/cusipupdates.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include "fieldnames/clientdata.h"
#include "funddata/cusipfile.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/fieldtype.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "products/core/cusiplist.h"

namespace funddata {

namespace {

// The CUSIP rows and list names of one run: a fund is looked up once however many holdings it
// has, and a name goes to its list once.
class RunLookups
{
public:
    explicit RunLookups(db::Database &db) : m_db(db) {}

    // A pair that is not in the table is remembered too, as an empty optional, so it is not
    // searched for again. The result is a reference into m_funds, and a later call may insert and
    // move the entries: use it for the current row only.
    const std::optional<products::CusipEntry> &fund(const QString &cusip, const QString &fundCode)
    {
        // Upper case makes spellings that differ only in letter case share one entry, and the
        // separator keeps CUSIP and fund code from running together.
        const QString key = cusip.toUpper() + QLatin1Char('\x1f') + fundCode.toUpper();
        auto it = m_funds.find(key);
        if (it == m_funds.end())
            it = m_funds.insert(key, products::FindCusip(m_db, cusip, fundCode));
        return *it;
    }
    void addCompany(const QString &name) { add(QStringLiteral("COMPANY"), name); }
    void addProductType(const QString &name) { add(QStringLiteral("PTYPE"), name); }

private:
    // A fund row may have an empty name, and setText can still report a change when that name
    // replaces an older text; such a name is not sent to the list.
    void add(const QString &table, const QString &name)
    {
        if (name.isEmpty() || m_added.contains(table + QLatin1Char('\x1f') + name))
            return;
        products::AddListName(m_db, table, name);
        m_added.insert(table + QLatin1Char('\x1f') + name);
    }

    db::Database &m_db;
    QHash<QString, std::optional<products::CusipEntry>> m_funds;
    QSet<QString> m_added;
};

// A hook may be left unset, and calling an empty std::function would throw, hence the test before
// the call here and in show().
bool cancelledNow(const BulkRunHooks &hooks)
{
    return hooks.cancelled && hooks.cancelled();
}

void show(const BulkRunHooks &hooks, const QString &pass, qint64 row, qint64 rows, const QString &number)
{
    if (hooks.showRow)
        hooks.showRow(pass, row, rows, number);
}

// Sets a text field when its value changes; true when it did.
bool setText(db::Table &table, const QString &field, const QString &value)
{
    if (table.field(field).asString() == value)
        return false;
    // A second field changed in the same row joins the edit already open, so both go out with one
    // post.
    if (!table.isEditing())
        table.edit();
    table.field(field).setString(value);
    return true;
}

// Whether a field is to be filled: holding the placeholder in not-found mode; in all-rows mode
// always, or only while empty.
bool wanted(const QString &current, const CompanyProductTypeOptions &options)
{
    // This mode wins: unassignedOnly has no effect while notFoundOnly is set.
    if (options.notFoundOnly)
        return current == kCusipNotFound;
    // With unassignedOnly set, a field of blanks counts as empty and is filled, while "Acme" is
    // kept; with it off, both are replaced.
    return !options.unassignedOnly || current.trimmed().isEmpty();
}

// The stock pass: false when cancelled.
bool stockPass(db::Database &db, RunLookups &lookups, const CompanyProductTypeOptions &options,
               const BulkRunHooks &hooks, qint64 &changed)
{
    db::Table stock(db, QStringLiteral("STOCK"));
    stock.setIndexName(QStringLiteral("idxPrimaryKey"));
    stock.open();
    const qint64 rows = stock.recordCount();
    show(hooks, kStockPass, 0, rows, {});
    qint64 row = 0;
    for (stock.first(); !stock.eof(); stock.next()) {
        ++row;
        show(hooks, kStockPass, row, rows, stock.field(STOCK::Number).asString());
        const auto &fund = lookups.fund(stock.field(STOCK::CUSIP).asString(), stock.field(STOCK::FundCode).asString());
        if (fund) {
            // The name goes to the list only when the field was really changed, not when it
            // already held the same text.
            if (wanted(stock.field(STOCK::Company).asString(), options) && setText(stock, STOCK::Company, fund->MgmtName))
                lookups.addCompany(fund->MgmtName);
            if (wanted(stock.field(STOCK::ProductType).asString(), options)
                && setText(stock, STOCK::ProductType, fund->FundName))
                lookups.addProductType(fund->FundName);
            // Counts rows, not fields: a holding that gets both a company and a product type adds
            // one.
            if (stock.isEditing()) {
                stock.post();
                ++changed;
            }
        }
        // Polled after the row is finished, also for a row whose fund was not found, so long
        // stretches without a match can still be cancelled.
        if (cancelledNow(hooks))
            return false;
    }
    return true;
}

// A sub-account pass over `subTable`, with its contracts in `contractTable`: false when cancelled.
bool subAccountPass(db::Database &db, RunLookups &lookups, const CompanyProductTypeOptions &options,
                    const BulkRunHooks &hooks, const QString &pass, const QString &subTable,
                    const QString &contractTable, qint64 &changed)
{
    // Both sub-account tables are read through the VANNSA names and both contract tables through
    // the VANN names, so each pair of tables must keep these columns named alike.
    db::Table sub(db, subTable);
    sub.setIndexName(QStringLiteral("idxPrimaryKey"));
    sub.open();
    db::Table contract(db, contractTable);
    contract.setIndexName(QStringLiteral("ByNumber"));
    contract.open();
    const qint64 rows = sub.recordCount();
    show(hooks, pass, 0, rows, {});
    qint64 row = 0;
    for (sub.first(); !sub.eof(); sub.next()) {
        ++row;
        const QString number = sub.field(VANNSA::Number).asString();
        show(hooks, pass, row, rows, number);
        const auto &fund = lookups.fund(sub.field(VANNSA::CUSIP).asString(), sub.field(VANNSA::FundCode).asString());
        if (fund) {
            // One sub-account and its contract stand or fall together; a failure takes back only them.
            db::Transaction one(db);
            // Held apart from `changed` until the commit, so that a row taken back is not counted.
            // A sub-account and its contract, both changed, add two.
            qint64 written = 0;
            try {
                if (wanted(sub.field(VANNSA::ProductType).asString(), options)
                    && setText(sub, VANNSA::ProductType, fund->FundName))
                    lookups.addProductType(fund->FundName);
                if (sub.isEditing()) {
                    sub.post();
                    ++written;
                }
                // Several sub-accounts can belong to one contract. The first whose fund is found
                // replaces the placeholder; those after it no longer see the placeholder and leave
                // the contract alone.
                if (options.notFoundOnly && contract.findKey({number})) {
                    if (contract.field(VANN::Company).asString() == kCusipNotFound
                        && setText(contract, VANN::Company, fund->MgmtName))
                        lookups.addCompany(fund->MgmtName);
                    // The contract takes the fund row's ProdCode as its product type, whereas the
                    // sub-account above takes FundName.
                    if (contract.field(VANN::ProductType).asString() == kCusipNotFound
                        && setText(contract, VANN::ProductType, fund->ProdCode))
                        lookups.addProductType(fund->ProdCode);
                    if (contract.isEditing()) {
                        contract.post();
                        ++written;
                    }
                }
                one.commit();
                changed += written;
            } catch (const db::Error &e) {
                // The rollback undoes what was posted, while cancel() drops an edit not yet
                // posted. Without it the table would still be editing at the next row, and
                // isEditing() would no longer mean that this row had changed.
                one.rollback();
                if (sub.isEditing())
                    sub.cancel();
                if (contract.isEditing())
                    contract.cancel();
                if (hooks.rowFailed)
                    hooks.rowFailed(e.message());
            }
        }
        // Outside the transaction of the single row, so that one has already ended when the pass
        // gives up.
        if (cancelledNow(hooks))
            return false;
    }
    return true;
}

} // namespace

BulkRunResult UpdateCompanyProductType(db::Database &dbPELK, const CompanyProductTypeOptions &options,
                                       const BulkRunHooks &hooks, qint64 *changed)
{
    // The passes' smaller transactions lie inside this one, so rolling it back also takes back
    // sub-accounts they had already committed.
    db::Transaction run(dbPELK);
    RunLookups lookups(dbPELK);
    qint64 count = 0;
    // The || chain runs the passes in order and starts no further one after the first that returns
    // false.
    if (!stockPass(dbPELK, lookups, options, hooks, count)
        || !subAccountPass(dbPELK, lookups, options, hooks, kVariableAnnuityPass, QStringLiteral("VANNSA"),
                           QStringLiteral("VANN"), count)
        || !subAccountPass(dbPELK, lookups, options, hooks, kVariableLifePass, QStringLiteral("VLIFESA"),
                           QStringLiteral("VLIFE"), count)) {
        run.rollback();
        return BulkRunResult::Cancelled;
    }
    run.commit();
    // Written only after the commit; a cancelled run leaves the caller's variable as it was.
    if (changed)
        *changed = count;
    return BulkRunResult::Done;
}

QStringList CusipReplaceTables()
{
    return {QStringLiteral("STOCK"), QStringLiteral("VANNSA"), QStringLiteral("VANNTX"), QStringLiteral("VLIFESA"),
            QStringLiteral("VLIFETX")};
}

BulkRunResult ReplaceCusipFund(db::Database &dbPELK, const CusipFundPair &from, const CusipFundPair &to,
                               const BulkRunHooks &hooks, qint64 *changed)
{
    const QStringList tables = CusipReplaceTables();
    db::Transaction run(dbPELK);
    qint64 total = 0;
    for (int i = 0; i < tables.size(); ++i) {
        // Asked before each table, since a single UPDATE cannot be interrupted from here.
        if (cancelledNow(hooks)) {
            run.rollback();
            return BulkRunResult::Cancelled;
        }
        // Counts tables, not rows: STOCK is shown as 1 of 5.
        show(hooks, tables.at(i), i + 1, tables.size(), {});
        // The table names are this function's own; only the four values come from the user.
        total += dbPELK.execute(QStringLiteral("UPDATE %1 SET CUSIP = :NewCusip, FundCode = :NewFund "
                                               "WHERE COALESCE(CUSIP, '') = :OldCusip AND COALESCE(FundCode, '') = :OldFund")
                                    .arg(tables.at(i)),
                                {{QStringLiteral("NewCusip"), to.cusip},
                                 {QStringLiteral("NewFund"), to.fundCode},
                                 {QStringLiteral("OldCusip"), from.cusip},
                                 {QStringLiteral("OldFund"), from.fundCode}});
    }
    // Asked once more, so that a cancel made during the last table's update still takes everything
    // back.
    if (cancelledNow(hooks)) {
        run.rollback();
        return BulkRunResult::Cancelled;
    }
    run.commit();
    if (changed)
        *changed = total;
    return BulkRunResult::Done;
}

qint64 AssignStockCusip(db::Database &dbPELK, const StockCusipAssignment &a)
{
    db::Transaction run(dbPELK);
    // ProductType is the text to search for, and NewProductType, added below, the text to write.
    // They need separate names because both can stand in the same statement.
    QVariantMap params{{QStringLiteral("Cusip"), a.cusip},
                       {QStringLiteral("Fund"), a.fundCode},
                       {QStringLiteral("Symbol"), a.quoteSymbol},
                       {QStringLiteral("Company"), a.company},
                       {QStringLiteral("ProductType"), a.productType}};
    // Stays empty when no new product type is given, and the SET list then ends with QSymbol.
    QString setProductType;
    QString newProductType;
    if (a.newProductType) {
        // Cut as a holding's own field would cut it, so that the holdings and the list agree.
        newProductType = *a.newProductType;
        // The width comes from the column's declared type: with a width of 30, a text of 35
        // characters keeps its first 30. If no width is found, the text stays whole.
        for (const db::ColumnInfo &c : dbPELK.columns(QStringLiteral("STOCK"))) {
            int width = 0;
            if (c.name.compare(STOCK::ProductType, Qt::CaseInsensitive) == 0 && db::fieldTypeOf(c.declaredType, &width) != db::FieldType::Unknown
                && width > 0)
                newProductType.truncate(width);
        }
        setProductType = QStringLiteral(", ProductType = :NewProductType");
        params.insert(QStringLiteral("NewProductType"), newProductType);
    }
    const qint64 changed =
        dbPELK.execute(QStringLiteral("UPDATE STOCK SET CUSIP = :Cusip, FundCode = :Fund, QSymbol = :Symbol%1 "
                                      "WHERE Company = :Company AND ProductType = :ProductType")
                           .arg(setProductType),
                       params);
    // Inside the same transaction as the UPDATE, so the list entry and the holdings are kept or
    // lost together.
    if (a.newProductType)
        products::AddListName(dbPELK, QStringLiteral("PTYPE"), newProductType);
    run.commit();
    return changed;
}

// Reads the list from its start on each call and stops at the first match. The reader cuts CUSIPs
// to nine characters and fund codes to seven, so a longer argument finds nothing.
QString TickerOfCusip(const QString &cusipListPath, const QString &cusip, const QString &fundCode)
{
    QFile file(cusipListPath);
    if (cusip.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    CusipListReader reader(&file);
    CusipListLine line;
    while (reader.next(line))
        if (line.cusip.compare(cusip, Qt::CaseInsensitive) == 0 && line.fundCode.compare(fundCode, Qt::CaseInsensitive) == 0)
            return line.ticker.trimmed();
    return {};
}

} // namespace funddata
