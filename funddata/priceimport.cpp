/*
 * Writes the prices and names of the import into the fund holdings (STOCK) and annuity
 * sub-accounts (VANNSA). The two price paths run alike: collect the rows the line concerns, pass
 * the line by when there are none, read date and price, add the history row, then move the rows
 * one at a time. Each row has its own savepoint, so a database error is logged for that row while
 * the rest go on. The security path needs no such loop and updates the matching rows in one
 * statement.
 */
#include "funddata/priceimport.h"

#include "fieldnames/clientdata.h"
#include "funddata/funddatafile.h"
#include "funddata/holdingwrites.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/fieldtype.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "products/core/cusiplist.h"
#include "products/core/stockrules.h"
#include "products/core/variablerules.h"
#include "shell/core/utils.h"
#include "shell/schema/catalogue.h"

namespace funddata {

namespace {

using products::DateIsLater;

// The declared width of a text column of the client data.
int columnWidth(const QString &table, const QString &column)
{
    const db::TableDef *def = schema::findTable(schema::DatabaseId::ClientData, table);
    const db::ColumnDef *col = def ? def->column(column) : nullptr;
    // Stays 0 when the catalogue lacks the table or column; left(0) is empty, so a name cut to
    // that width would count as blank and not be written.
    int width = 0;
    if (col)
        db::fieldTypeOf(col->type, &width);
    return width;
}

// Keeps an unreadable offer price or dividend rate apart from a real zero: it is stored as NULL,
// and unlike the date and the price it does not stop the line.
QVariant numberOrNull(const ImpliedNumber &n)
{
    return n.valid ? QVariant(n.toDouble()) : QVariant();
}

// The holdings of a fund, by its CUSIP and fund code (letter case ignored, as the files write
// either); `fundCode` null: every holding of the CUSIP.
const QString kFundHoldings = QStringLiteral("CUSIP = :Cusip COLLATE NOCASE AND FundCode = :FundCode COLLATE NOCASE");
// Has no :FundCode placeholder, so the caller binds that parameter only with the condition above.
const QString kCusipHoldings = QStringLiteral("CUSIP = :Cusip COLLATE NOCASE");

} // namespace

bool IsAnyFundCode(const QString &fundCode)
{
    // Trimmed first, so a field of seven spaces counts as blank. The zeros must number exactly
    // seven: "0000" is taken as a fund code of its own.
    const QString code = TrimStr(fundCode);
    return code.isEmpty() || code == QLatin1String("0000000");
}

// Looks the two widths up once, since each security line cuts its ticker or name to one of them.
PriceImporter::PriceImporter(db::Database &dbPELK)
    : m_db(dbPELK), m_symbolWidth(columnWidth(QStringLiteral("STOCK"), STOCK::QSymbol)),
      m_productTypeWidth(columnWidth(QStringLiteral("VANNSA"), VANNSA::ProductType))
{
}

RecordOutcome PriceImporter::ImportPriceRecord(ImportEngine &engine)
{
    return engine.Annuity ? ImportAnnuityPrice(engine) : ImportFundPrice(engine);
}

// Called once the date and price are known to be readable and before any holding moves, so the
// day's price is kept even if each holding turns out to be priced later. A database error here is
// not caught and ends the whole line.
void PriceImporter::addPriceHistory(const QString &cusip, const QString &fundCode, const QDate &date, const QVariant &nav,
                                    const QVariant &pop, const QVariant &ddr)
{
    // Every day a fund's price arrives is kept once: the same day again leaves the first row.
    const QVariantMap key{{VYKSPHST::CUSIP, cusip}, {VYKSPHST::FundCode, fundCode}, {VYKSPHST::PriceDate, date}};
    if (!m_db.scalar(QStringLiteral("SELECT 1 FROM VYKSPHST WHERE CUSIP = :CUSIP AND FundCode = :FundCode "
                                    "AND PriceDate = :PriceDate"),
                     key)
             .isNull())
        return;
    // Extends the map used for the search, so the row inserted has exactly the key that was found
    // to be absent.
    QVariantMap values = key;
    values.insert(VYKSPHST::Nav, nav);
    values.insert(VYKSPHST::POP, pop);
    values.insert(VYKSPHST::DDR, ddr);
    m_db.execute(QStringLiteral("INSERT INTO VYKSPHST (CUSIP, FundCode, PriceDate, Nav, POP, DDR) "
                                "VALUES (:CUSIP, :FundCode, :PriceDate, :Nav, :POP, :DDR)"),
                 values);
}

// Collects the holdings before reading the date and price, so a line for a fund without holdings
// is passed by and not logged even when its figures are unreadable.
RecordOutcome PriceImporter::ImportFundPrice(ImportEngine &engine)
{
    const PriceRecord rec = parsePrice(engine.Line1, false);
    engine.Cusip = rec.cusip;
    engine.FundCode = rec.fundCode;

    struct Holding
    {
        products::ProductKey key;
        QString number;
        products::StockValues values;
        double initialPrice = 0;
    };
    // The block ends the query before the loop below updates the same table; the loop works from
    // these copies.
    QList<Holding> holdings;
    {
        db::Query q(m_db, QStringLiteral("SELECT ClientID, DependentID, SequenceNo, Number, CurrentPrice, CPAsOf, AsOf, "
                                         "CurrentValue, InitialPrice FROM STOCK WHERE ")
                              + kFundHoldings);
        q.setParams({{QStringLiteral("Cusip"), rec.cusip}, {QStringLiteral("FundCode"), rec.fundCode}});
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            Holding h;
            h.key = {q.field(STOCK::ClientID).asInteger(), q.field(STOCK::DependentID).asInteger(),
                     products::ProductKind::Stock, q.field(STOCK::SequenceNo).asInteger()};
            h.number = q.field(STOCK::Number).asString();
            h.values.CurrentPrice = q.field(STOCK::CurrentPrice).asFloat();
            h.values.CPAsOf = q.field(STOCK::CPAsOf).asDate();
            h.values.AsOf = q.field(STOCK::AsOf).asDate();
            h.values.CurrentValue = q.field(STOCK::CurrentValue).asCurrency();
            h.initialPrice = q.field(STOCK::InitialPrice).asFloat();
            holdings << h;
        }
    }
    if (holdings.isEmpty())
        return RecordOutcome::PassedBy; // a fund nobody holds
    FieldReader read;
    const QDate date = read.date(rec.priceDate, "Price Date");
    const double nav = read.quantity(rec.nav, "Net Asset Value");
    if (!read.ok())
        return logRecord(engine, read.message());
    addPriceHistory(rec.cusip, rec.fundCode, date, nav, numberOrNull(rec.offerPrice), numberOrNull(rec.dailyDividendRate));

    for (Holding &h : holdings) {
        // Prices only move forward: a holding priced later keeps its price and value.
        if (DateIsLater(h.values.CPAsOf, date))
            continue;
        products::StockValues &v = h.values;
        v.CurrentPrice = nav;
        // An initial price of 0 means none was recorded: the first price to arrive fills it and
        // later ones leave it alone.
        if (h.initialPrice == 0)
            h.initialPrice = nav;
        v.CPAsOf = date;
        // Each holding on its own: one that cannot be written is logged, the others still move.
        db::Transaction savepoint(m_db);
        try {
            // CPAsOf dates the price and AsOf the value, and they move separately. With CPAsOf 1
            // March, AsOf 15 March and a line of 10 March, the price moves to 10 March while the
            // value and its date stay. When the value does move, 100 shares at 12.50 give
            // 1,250.00. A holding without deposits keeps its value and AsOf too.
            if (!DateIsLater(v.AsOf, date) && hasStockDeposits(m_db, h.key)) {
                v.AsOf = date;
                v.CurrentValue = products::StockBalance(nav, products::StockShareTotal(m_db, h.key));
            }
            // Writes all five columns, so one that the tests above left alone gets back the value
            // read at the start.
            m_db.execute(QStringLiteral("UPDATE STOCK SET CurrentPrice = :CurrentPrice, InitialPrice = :InitialPrice, "
                                        "CPAsOf = :CPAsOf, AsOf = :AsOf, CurrentValue = :CurrentValue "
                                        "WHERE ClientID = :ClientID AND DependentID = :DependentID AND SequenceNo = :SequenceNo"),
                         {{STOCK::CurrentPrice, v.CurrentPrice},
                          {STOCK::InitialPrice, h.initialPrice},
                          {STOCK::CPAsOf, dateValue(v.CPAsOf)},
                          {STOCK::AsOf, dateValue(v.AsOf)},
                          {STOCK::CurrentValue, QVariant::fromValue(v.CurrentValue)},
                          {STOCK::ClientID, h.key.ClientID},
                          {STOCK::DependentID, h.key.DependentID},
                          {STOCK::SequenceNo, h.key.Seq}});
            savepoint.commit();
        } catch (const db::Error &e) {
            engine.LogImportError(h.number, rec.cusip, e.message(), h.key.Seq, h.key.DependentID, h.key.ClientID, {}, {},
                                  rec.fundCode);
        }
    }
    return RecordOutcome::Imported;
}

// Finds sub-accounts by number, CUSIP and fund code. They carry no client key, which is why errors
// are logged with zeros for sequence, dependent and client.
RecordOutcome PriceImporter::ImportAnnuityPrice(ImportEngine &engine)
{
    const PriceRecord rec = parsePrice(engine.Line1, true);
    engine.Cusip = rec.cusip;
    engine.FundCode = rec.fundCode;
    // A line without a fund code of its own prices every sub-account of the CUSIP.
    const bool anyFund = IsAnyFundCode(rec.fundCode);
    QList<products::SubAccountKey> keys;
    {
        db::Query q(m_db, QStringLiteral("SELECT Number, CUSIP, FundCode FROM VANNSA WHERE ")
                              + (anyFund ? kCusipHoldings : kFundHoldings));
        q.setParam(QStringLiteral("Cusip"), rec.cusip);
        if (!anyFund)
            q.setParam(QStringLiteral("FundCode"), rec.fundCode);
        q.open();
        for (q.first(); !q.eof(); q.next())
            keys.append({q.field(VANNSA::Number).asString(), q.field(VANNSA::CUSIP).asString(),
                         q.field(VANNSA::FundCode).asString()});
    }
    if (keys.isEmpty())
        return RecordOutcome::PassedBy;
    FieldReader read;
    const QDate date = read.date(rec.priceDate, "Price Date");
    const double unitValue = read.quantity(rec.navOrUnitValue(), "Unit Value");
    if (!read.ok())
        return logRecord(engine, read.message());
    // Adds one row under the line's own fund code, also when that code is blank or zeros and the
    // price goes to several sub-accounts.
    addPriceHistory(rec.cusip, rec.fundCode, date, unitValue, numberOrNull(rec.offerPrice),
                    numberOrNull(rec.dailyDividendRate));

    const products::VariableTables &tables = products::VariableTablesOf(products::ProductKind::VariableAnnuity);
    for (const products::SubAccountKey &key : keys) {
        db::Transaction savepoint(m_db);
        try {
            // Only the keys were collected above; the values are read here, just before they are
            // changed, and a key that yields none is skipped. Nothing has been written at that
            // point, so leaving without a commit loses nothing.
            std::optional<products::SubAccountValues> sa = products::ReadSubAccount(m_db, tables, key);
            if (!sa || DateIsLater(sa->UVAsOf, date))
                continue;
            sa->UnitValue = unitValue;
            sa->UVAsOf = date;
            // Price and value share the one date test here, unlike in a fund holding: 200 units at
            // 15.25 become 3,050.00, and both dates are set to the line's.
            sa->CurrentValue = products::UnitsValue(sa->UnitBalance, unitValue);
            sa->AsOf = date;
            products::WriteSubAccount(m_db, tables, key, *sa);
            savepoint.commit();
        } catch (const db::Error &e) {
            engine.LogImportError(key.Number, key.Cusip, e.message(), 0, 0, 0, {}, {}, key.FundCode);
        }
    }
    return RecordOutcome::Imported;
}

// Reports Imported whether or not a row matched: unlike a price line, a security line is not
// passed by when nobody holds the fund.
RecordOutcome PriceImporter::ImportSecurityRecord(ImportEngine &engine)
{
    const SecurityRecord rec = parseSecurity(engine.Line1);
    engine.Cusip = rec.cusip;
    engine.FundCode = rec.fundCode;
    const QVariantMap fund{{QStringLiteral("Cusip"), rec.cusip}, {QStringLiteral("FundCode"), rec.fundCode}};
    if (engine.Annuity) {
        // A blank name never erases the product type a user gave the sub-account.
        const QString name = TrimStr(rec.name).left(m_productTypeWidth);
        if (name.isEmpty())
            return RecordOutcome::Imported;
        QVariantMap params = fund;
        params.insert(VANNSA::ProductType, name);
        m_db.execute(QStringLiteral("UPDATE VANNSA SET ProductType = :ProductType WHERE ") + kFundHoldings, params);
        // Opened after the update, so a failure in the pick list cannot take the new product type
        // with it.
        db::Transaction savepoint(m_db);
        try {
            products::AddListName(m_db, QStringLiteral("PTYPE"), name);
            savepoint.commit();
        } catch (const db::Error &) {
            // The sub-accounts have their name; the pick list can be completed by hand.
        }
        return RecordOutcome::Imported;
    }
    const QString ticker = TrimStr(rec.ticker).left(m_symbolWidth);
    // A blank ticker leaves the symbol already on the holdings.
    if (ticker.isEmpty())
        return RecordOutcome::Imported;
    QVariantMap params = fund;
    params.insert(STOCK::QSymbol, ticker);
    m_db.execute(QStringLiteral("UPDATE STOCK SET QSymbol = :QSymbol WHERE ") + kFundHoldings, params);
    return RecordOutcome::Imported;
}

} // namespace funddata
