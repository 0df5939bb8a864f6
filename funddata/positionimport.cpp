/*
 * Turns one account position record into a balance history row, an updated holding and, where
 * needed, a transaction that brings the recorded quantity up to the reported one. The engine's
 * Annuity flag selects the path: fund positions update STOCK, annuity positions a sub-account that
 * may first have to be created. Both paths read and check their figures before writing the
 * position, and both compare dates so that an older file does not overwrite newer values. Writes
 * rely on the savepoint the engine opens around each record.
 */
#include "funddata/positionimport.h"

#include <cstdlib>

#include "fieldnames/clientdata.h"
#include "funddata/funddatafile.h"
#include "funddata/holdingwrites.h"
#include "funddata/registrationimport.h"
#include "platform/db/database.h"
#include "products/core/quantity.h"
#include "products/core/stockrules.h"
#include "products/core/variablerules.h"

namespace funddata {

namespace {

using products::DateIsLater;
using products::ProductKind;

// Quantities are compared as whole numbers of their last decimal place, not as doubles. With 4
// decimals one unit is 0.0001 of a share, with 6 decimals 0.000001 of an annuity unit.
constexpr int kFundDecimals = 4;
constexpr int kAnnuityDecimals = 6;

const QString kInitialBalance = QStringLiteral("Account Position Initial Balance");
// The annuity's initial transaction has always been described so; reports look for the text.
const QString kAnnuityInitialBalance = QStringLiteral("Account Position Inital Balance");
const QString kAdjustment = QStringLiteral("Automatic Shares Adjustment");

} // namespace

PositionImporter::PositionImporter(db::Database &dbPELK, std::shared_ptr<RegistrationImporter> subAccounts)
    : m_db(dbPELK), m_subAccounts(std::move(subAccounts))
{
}

RecordOutcome PositionImporter::ImportAccountPosition(ImportEngine &engine)
{
    const AccountPositionRecord rec = parseAccountPosition(engine.Line1, engine.Line2, engine.Annuity);
    // These engine fields are filled before the first check, so that a record rejected below can
    // still be logged under its own account, CUSIP and fund code.
    engine.AccountNumber = accountNumberOf(rec.accountNo);
    engine.Cusip = rec.cusip;
    engine.FundCode = rec.fundCode;
    // An account without a number would match every holding typed without one.
    if (engine.AccountNumber.isEmpty())
        return logRecord(engine, kNoAccountNumberMessage);
    // The as-of date of every position is the file's: without it no position can be dated.
    if (!engine.FileDate.isValid())
        return logRecord(engine, kNoFileDateMessage);
    return engine.Annuity ? ImportAnnuityPosition(engine, rec) : ImportFundPosition(engine, rec);
}

RecordOutcome PositionImporter::ImportFundPosition(ImportEngine &engine, const AccountPositionRecord &rec)
{
    const std::optional<QVariantMap> holding = engine.FindHolding(engine.AccountNumber, rec.cusip, rec.fundCode);
    if (!holding) {
        // A balance that cannot be read counts as zero here. It only picks the message: either way
        // the record is logged and stays pending.
        const bool zero = !rec.balance.valid || rec.balance.digits == 0;
        return logRecord(engine, zero ? kProductNotFoundZeroMessage : kProductNotFoundMessage);
    }
    // The reader gathers failures across the three fields and is asked once, before anything is
    // written.
    FieldReader read;
    const double shares = read.quantity(rec.totalShares, "Shares");
    const double price = read.quantity(rec.price, "Price");
    const db::Currency balance = read.money(rec.balance, "Balance");
    if (!read.ok())
        return logRecord(engine, read.message());

    const QDate asOf = engine.FileDate;
    // A fund priced at exactly 1 (a money-market fund) is worth its shares, whatever the balance says.
    const db::Currency value = price == 1.0 ? products::StockBalance(price, shares) : balance;
    const products::ProductKey key = stockKeyOf(*holding);
    // Written before the date checks, so a position older than the holding still enters the
    // history. Account, CUSIP and fund code come from the holding and not from the record, because
    // the look-up ignores letter case and the two spellings may differ.
    addBalanceHistory(m_db, {ProductKind::Stock, holding->value(STOCK::Number).toString(),
                             holding->value(STOCK::CUSIP).toString(), holding->value(STOCK::FundCode).toString(), asOf,
                             key, value, price, shares});

    products::StockValues v = stockValuesOf(*holding);
    double initialPrice = holding->value(STOCK::InitialPrice).toDouble();
    // An older position never takes the value or the price back to its date.
    if (!DateIsLater(v.AsOf, asOf)) {
        v.AsOf = asOf;
        v.CurrentValue = value;
    }
    // Unlike the value above, the price needs a strictly later date. Importing a second file for
    // the same day replaces the value but keeps the price and the initial price.
    if (DateIsLater(asOf, v.CPAsOf)) {
        v.CurrentPrice = price;
        // Only a holding without an initial price gets one; a price already there is kept.
        if (initialPrice == 0)
            initialPrice = price;
        v.CPAsOf = asOf;
    }
    m_db.execute(QStringLiteral("UPDATE STOCK SET AsOf = :AsOf, CurrentValue = :CurrentValue, CPAsOf = :CPAsOf, "
                                "CurrentPrice = :CurrentPrice, InitialPrice = :InitialPrice WHERE ClientID = :ClientID "
                                "AND DependentID = :DependentID AND SequenceNo = :SequenceNo"),
                 {{STOCK::AsOf, dateValue(v.AsOf)},
                  {STOCK::CurrentValue, QVariant::fromValue(v.CurrentValue)},
                  {STOCK::CPAsOf, dateValue(v.CPAsOf)},
                  {STOCK::CurrentPrice, v.CurrentPrice},
                  {STOCK::InitialPrice, initialPrice},
                  {STOCK::ClientID, key.ClientID},
                  {STOCK::DependentID, key.DependentID},
                  {STOCK::SequenceNo, key.Seq}});

    // A holding with no deposits gets one opening deposit for the full reported shares, whether or
    // not automatic adjustments are on. The adjustment branch therefore always has earlier
    // deposits to compare with.
    if (!hasStockDeposits(m_db, key)) {
        StockDepositRow first;
        first.holding = key;
        first.DepositDate = asOf;
        first.TxType = QStringLiteral("900");
        first.InitialContribution = value;
        first.InitialSharePrice = price;
        first.Shares = shares;
        first.RID = holding->value(STOCK::DDO).toString() == QLatin1String("0");
        first.RICG = holding->value(STOCK::CGDO).toString() == QLatin1String("0");
        first.DividendAmt = 0;
        first.DividendCGAmt = 0;
        first.Description = importDescription(engine, kInitialBalance);
        addStockDeposit(m_db, first);
    } else if (engine.EnableAutomaticAdjustments) {
        // The shares recorded up to the as-of date, counted as the holding counts them.
        const double held = products::StockShareTotal(m_db, key, asOf.addDays(1));
        // For example, 100.5 reported against 100.25 held gives 1005000 - 1002500 = 2500 units,
        // booked as 0.25 shares. If the file reports fewer shares than are held, the adjustment is
        // negative.
        const qint64 difference =
            products::QuantityUnits(shares, kFundDecimals) - products::QuantityUnits(held, kFundDecimals);
        if (std::llabs(difference) > 1) { // more than 0.0001 of a share
            const double adjust = products::QuantityOfUnits(difference, kFundDecimals);
            StockDepositRow row;
            row.holding = key;
            row.DepositDate = asOf;
            row.TxType = QStringLiteral("907");
            row.Shares = adjust;
            row.InitialSharePrice = price;
            row.InitialContribution = products::StockBalance(price, adjust);
            row.CostBasis = row.InitialContribution;
            row.DividendAmt = 0;
            row.DividendCGAmt = 0;
            row.Fees = db::Currency();
            row.Description = importDescription(engine, kAdjustment);
            addStockDeposit(m_db, row);
        }
    }
    return RecordOutcome::Imported;
}

RecordOutcome PositionImporter::ImportAnnuityPosition(ImportEngine &engine, const AccountPositionRecord &rec)
{
    const QString &account = engine.AccountNumber;
    // A missing sub-account can be added below, but a missing contract cannot: the record is
    // logged and the file goes on.
    const std::optional<products::ProductKey> contract = findContract(m_db, account);
    if (!contract)
        return logRecord(engine, kProductNotFoundMessage);
    const bool fixed = rec.fixedInterest;
    std::optional<QVariantMap> sub = engine.FindHolding(account, rec.cusip, rec.fundCode);
    if (!sub) {
        // Failing to create the sub-account ends the whole file, not just this record. The reason
        // is logged first, since StopFile itself carries no message.
        if (!m_subAccounts->AddSubaccountFromCusip(account, rec.cusip, fixed, rec.fundCode)) {
            logRecord(engine, kErrorCreatingSubaccountMessage.arg(account, rec.cusip, rec.fundCode) + QStringLiteral(": ")
                                  + m_subAccounts->LastError);
            return RecordOutcome::StopFile;
        }
        // The new row is read back because its key and stored values are needed below.
        sub = engine.FindHolding(account, rec.cusip, rec.fundCode);
        if (!sub)
            return logRecord(engine, kSubaccountNotFoundMessage);
    }
    FieldReader read;
    const db::Currency balance = read.money(rec.balance, "Balance");
    // A fixed account is carried as one unit per currency unit, so a balance of 1500.00 becomes
    // 1500 units at 1. Its share and price fields are not read, and bad text in them cannot fail
    // the record.
    double units = balance.toDouble();
    double unitValue = 1;
    if (!fixed) {
        units = read.quantity(rec.totalShares, "Units");
        unitValue = read.quantity(rec.priceOrUnitValue(), "Unit Value");
    }
    if (!read.ok())
        return logRecord(engine, read.message());

    const QDate asOf = engine.FileDate;
    const products::SubAccountKey key = subAccountKeyOf(*sub);
    addBalanceHistory(m_db, {ProductKind::VariableAnnuity, key.Number, key.Cusip, key.FundCode, asOf, *contract, balance,
                             unitValue, units});

    products::SubAccountValues sa = subAccountValuesOf(*sub);
    // Both terms start from the stored values, because writeSubAccount is given them even when the
    // position is too old to change them.
    QDate maturityDate = sub->value(VANNSA::MaturityDate).toDate();
    QVariant fixedRate = sub->value(VANNSA::FixedRate);

    // The value is guarded by AsOf and the units by UVAsOf. The two dates can differ, so one
    // position may update one part and leave the other.
    if (!DateIsLater(sa.AsOf, asOf)) {
        sa.CurrentValue = balance;
        sa.AsOf = asOf;
    }
    sa.FixedAcct = fixed;
    // An older position leaves the units, the unit value and (for a fixed account) its terms as
    // a newer one set them.
    if (!DateIsLater(sa.UVAsOf, asOf)) {
        sa.UVAsOf = asOf;
        if (fixed) {
            maturityDate = dateOfText(rec.maturityDate);
            // An unreadable rate is stored as 0 and does not fail the record, unlike the balance,
            // units and unit value.
            fixedRate = rec.fixedRate.valid ? rec.fixedRate.toDouble() : 0.0;
            sa.UnitBalance = balance.toDouble();
            sa.UnitValue = 1;
        } else {
            sa.UnitBalance = units;
            sa.UnitValue = unitValue;
        }
    }
    writeSubAccount(m_db, key, sa, maturityDate, fixedRate);

    const products::VariableTables &tables = products::VariableTablesOf(ProductKind::VariableAnnuity);
    SubAccountTxRow tx;
    tx.Number = key.Number;
    tx.Cusip = key.Cusip;
    tx.FundCode = key.FundCode;
    tx.TxDate = asOf;
    // The first transaction takes the whole reported position, even with automatic adjustments
    // off. Returning here keeps an adjustment from being added on top of it.
    if (products::CountSubAccountTransactions(m_db, tables, key) == 0) {
        tx.TxType = QStringLiteral("900");
        tx.Units = sa.FixedAcct ? balance.toDouble() : units;
        tx.UnitPrice = sa.FixedAcct ? 1 : unitValue;
        tx.Amount = balance;
        tx.Description = importDescription(engine, kAnnuityInitialBalance);
        addSubAccountTx(m_db, tx);
        return RecordOutcome::Imported;
    }
    if (!engine.EnableAutomaticAdjustments)
        return RecordOutcome::Imported;
    // What the sub-account's transactions hold up to the as-of date.
    const products::TxTotals held = products::SumSubAccountTransactions(m_db, tables, key, asOf);
    tx.TxType = QStringLiteral("907");
    tx.Description = importDescription(engine, kAdjustment);
    if (fixed) {
        // Fixed accounts are compared in money: 1000.00 reported against 990.50 held books 9.50
        // units at 1, while a difference of 0.01 is ignored.
        const db::Currency difference = balance - held.Amount.rounded(2);
        if (difference.abs() <= db::Currency::fromUnits(100)) // a cent or less
            return RecordOutcome::Imported;
        tx.Units = difference.toDouble();
        tx.UnitPrice = 1;
        tx.Amount = difference;
        tx.CostBasis = difference;
    } else {
        // Here there is no tolerance, so a single unit of 0.000001 is booked. With 12.5 reported
        // and 12 held, the difference of 500000 becomes 0.5 units, worth 10 at a unit value of 20.
        const qint64 difference =
            products::QuantityUnits(units, kAnnuityDecimals) - products::QuantityUnits(held.Units, kAnnuityDecimals);
        if (difference == 0)
            return RecordOutcome::Imported;
        tx.Units = products::QuantityOfUnits(difference, kAnnuityDecimals);
        tx.UnitPrice = unitValue;
        tx.Amount = products::UnitsValue(tx.Units, unitValue);
        tx.CostBasis = tx.Amount;
    }
    addSubAccountTx(m_db, tx);
    return RecordOutcome::Imported;
}

} // namespace funddata
