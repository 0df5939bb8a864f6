/*
 * Books one downloaded financial directive: it parses the record's two lines, finds the holding,
 * adds a transaction row and then brings the holding's value up to date. ImportFinancialDirective
 * puts the record's identification into the engine and chooses the fund or the annuity path. Both
 * paths read and check their fields before writing them, so a field that cannot be read leads to a
 * log entry instead of a booking. The annuity path can also create a missing sub-account through
 * the RegistrationImporter.
 */
#include "funddata/directiveimport.h"

#include "fieldnames/clientdata.h"
#include "funddata/funddatafile.h"
#include "funddata/holdingwrites.h"
#include "funddata/registrationimport.h"
#include "platform/db/database.h"
#include "products/core/stockrules.h"
#include "products/core/variablerules.h"

namespace funddata {

namespace {

using products::DateIsLater;
using products::ProductKind;

const QString kDirective = QStringLiteral("Downloaded Financial Directive");

// An annuity price field of nothing but zeros is the file's way of saying one unit per dollar.
const QString kUnitPriceOfOne = QStringLiteral("000000000");

} // namespace

// The result multiplies amounts and shares: an 'S' of 100.00 and 5 shares is booked as -100.00 and
// -5. With 0 the shares are taken as none and the amount stays as written.
int DirectiveSign(QChar direction)
{
    if (direction == u'A')
        return 1;
    if (direction == u'S')
        return -1;
    return 0;
}

DirectiveImporter::DirectiveImporter(db::Database &dbPELK, std::shared_ptr<RegistrationImporter> subAccounts)
    : m_db(dbPELK), m_subAccounts(std::move(subAccounts))
{
}

RecordOutcome DirectiveImporter::ImportFinancialDirective(ImportEngine &engine)
{
    const FinancialDirectiveRecord rec = parseFinancialDirective(engine.Line1, engine.Line2, engine.Annuity);
    // Set before the first record can be logged, and used from here on by both import paths.
    engine.AccountNumber = accountNumberOf(rec.accountNo);
    engine.Cusip = rec.cusip;
    engine.FundCode = rec.fundCode;
    if (engine.AccountNumber.isEmpty())
        return logRecord(engine, kNoAccountNumberMessage);
    return engine.Annuity ? ImportAnnuityDirective(engine, rec) : ImportFundDirective(engine, rec);
}

RecordOutcome DirectiveImporter::ImportFundDirective(ImportEngine &engine, const FinancialDirectiveRecord &rec)
{
    const std::optional<QVariantMap> holding = engine.FindHolding(engine.AccountNumber, rec.cusip, rec.fundCode);
    if (!holding)
        return logRecord(engine, kProductNotFoundMessage);
    const int sign = DirectiveSign(rec.direction);
    FieldReader read;
    const db::Currency written = read.money(rec.amount, "Amount");
    const QDate tradeDate = read.date(rec.tradeDate, "Trade Date");
    // With a sign of 0 the text is not even read, so an unreadable share count does not reject
    // such a record.
    const double shares = sign == 0 ? 0 : read.quantity(rec.shares, "Shares") * sign;
    const double price = read.quantity(rec.sharePrice, "Share Price");
    if (!read.ok())
        return logRecord(engine, read.message());
    const db::Currency amount = sign == 0 ? written : written * qint64(sign);

    const products::ProductKey key = stockKeyOf(*holding);
    StockDepositRow row;
    row.holding = key;
    row.DepositDate = tradeDate;
    row.TxType = rec.transactionCode;
    row.InitialContribution = amount;
    row.InitialSharePrice = price;
    row.Shares = shares;
    row.RID = true;
    row.RICG = true;
    row.CostBasis = amount;
    row.Description = importDescription(engine, kDirective);
    addStockDeposit(m_db, row);

    // The date only moves forward: a trade older than the holding's date leaves the date alone,
    // yet its amount still goes into the value below.
    QDate asOf = holding->value(STOCK::AsOf).toDate();
    if (DateIsLater(tradeDate, asOf))
        asOf = tradeDate;
    const db::Currency value = holding->value(STOCK::CurrentValue).value<db::Currency>() + amount;
    writeStockValue(m_db, key, asOf, value);
    return RecordOutcome::Imported;
}

RecordOutcome DirectiveImporter::ImportAnnuityDirective(ImportEngine &engine, const FinancialDirectiveRecord &rec)
{
    const QString &account = engine.AccountNumber;
    if (!findContract(m_db, account))
        return logRecord(engine, kProductNotFoundMessage);
    std::optional<QVariantMap> sub = engine.FindHolding(account, rec.cusip, rec.fundCode);
    const bool added = !sub;
    if (added) {
        // Failing to create the sub-account stops the whole file, whereas the other failures here
        // end with the result of logRecord.
        if (!m_subAccounts->AddSubaccountFromCusip(account, rec.cusip, rec.fixedAnnuity, rec.fundCode)) {
            logRecord(engine, kErrorAddingSubaccountMessage + QStringLiteral(": ") + m_subAccounts->LastError);
            return RecordOutcome::StopFile;
        }
        // Read back because the key, the fixed flag and the starting values below come from the
        // stored row.
        sub = engine.FindHolding(account, rec.cusip, rec.fundCode);
        if (!sub)
            return logRecord(engine, kSubaccountNotFoundMessage);
    }
    // Taken from the stored sub-account, not from the record; the record's own flag only matters
    // when the sub-account is created.
    const bool fixed = sub->value(VANNSA::FixedAcct).toBool();
    const int sign = DirectiveSign(rec.direction);
    FieldReader read;
    const db::Currency written = read.money(rec.amount, "Amount");
    const QDate tradeDate = read.date(rec.tradeDate, "Trade Date");
    const double shares = sign == 0 || fixed ? 0 : read.quantity(rec.shares, "Shares") * sign;
    // Remains 1 for a fixed account and for an annuity price field of all zeros.
    double price = 1;
    if (!fixed && rec.sharePriceText != kUnitPriceOfOne)
        price = read.quantity(rec.priceOrUnitPrice(), "Unit Price");
    const double fixedRate = fixed ? read.quantity(rec.fixedRate, "Fixed Rate") : 0;
    if (!read.ok())
        return logRecord(engine, read.message());
    const db::Currency amount = sign == 0 ? written : written * qint64(sign);
    // Read outside the FieldReader, so a maturity date that cannot be read does not reject the
    // record.
    const QDate maturityDate = dateOfText(rec.maturityDate);

    const products::SubAccountKey key = subAccountKeyOf(*sub);
    SubAccountTxRow tx;
    tx.Number = key.Number;
    tx.Cusip = key.Cusip;
    tx.FundCode = key.FundCode;
    tx.TxDate = tradeDate;
    tx.TxType = rec.transactionCode;
    // A fixed account is kept in units of one dollar: a redemption of 250.00 becomes -250 units at
    // a price of 1.
    if (fixed) {
        tx.MaturityDate = maturityDate;
        tx.Units = amount.toDouble();
        tx.UnitPrice = 1;
    } else {
        tx.Units = shares;
        tx.UnitPrice = price;
    }
    tx.Amount = amount;
    tx.CostBasis = amount;
    tx.Description = importDescription(engine, kDirective);
    addSubAccountTx(m_db, tx);

    products::SubAccountValues sa = subAccountValuesOf(*sub);
    sa.FixedAcct = fixed;
    QDate maturity = sub->value(VANNSA::MaturityDate).toDate();
    QVariant rate = sub->value(VANNSA::FixedRate);
    if (added) {
        sa.UnitBalance = fixed ? amount.toDouble() : shares;
        sa.UnitValue = price;
        sa.UVAsOf = tradeDate;
        sa.CurrentValue = sign == 0 ? db::Currency() : amount;
        sa.AsOf = tradeDate;
        if (fixed) {
            maturity = maturityDate;
            rate = fixedRate;
        }
    } else {
        // An older trade adds its units but leaves the dates, the unit value and a fixed
        // account's terms as a newer one set them.
        if (fixed && !DateIsLater(sa.UVAsOf, tradeDate)) {
            maturity = maturityDate;
            rate = fixedRate;
        }
        sa.UnitBalance += fixed ? amount.toDouble() : shares;
        if (DateIsLater(tradeDate, sa.UVAsOf)) {
            sa.UVAsOf = tradeDate;
            sa.UnitValue = price;
        }
        // Must follow the two updates above: with 100 units, a sale of 10 and a newer price of
        // 12.50, the value is worked out from 90 and 12.50. A fixed account just adds the signed
        // amount.
        if (sign != 0)
            sa.CurrentValue = fixed ? sa.CurrentValue + amount : products::UnitsValue(sa.UnitBalance, sa.UnitValue);
        if (DateIsLater(tradeDate, sa.AsOf))
            sa.AsOf = tradeDate;
    }
    // A sub-account is never worth less than nothing, whatever a redemption says.
    if (sa.UnitBalance <= 0) {
        sa.UnitBalance = 0;
        sa.CurrentValue = db::Currency();
    }
    writeSubAccount(m_db, key, sa, maturity, rate);
    return RecordOutcome::Imported;
}

} // namespace funddata
