/*
 * Turns the text fields of a fund-data record into numbers, money, dates and account numbers, and
 * writes what an importer makes of them to the client database. An importer reads its fields
 * through one FieldReader, which keeps the first failure, and on a failure hands the message to
 * logRecord so that nothing of the record is kept. The row functions bind values by column name
 * and open no transaction of their own; they rely on the one the engine holds around each record.
 * The functions taking a QVariantMap unpack a row the engine has found, and the write functions
 * put changed values back under the same key.
 */
#include "funddata/holdingwrites.h"

#include "fieldnames/clientdata.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "products/core/quantity.h"
#include "shell/core/utils.h"

namespace funddata {

QString invalidFieldMessage(const QString &caption)
{
    return QStringLiteral("Invalid ") + caption;
}

// The 0 returned on failure looks like a genuine zero, so only ok() tells the two apart; reading
// can go on through the other fields and be checked once at the end.
double FieldReader::quantity(const ImpliedNumber &n, const char *caption)
{
    if (!n.valid) {
        fail(caption);
        return 0;
    }
    // Exactly the digits over their power of ten, as near as a double comes.
    return n.toDouble();
}

// Validity is tested here because currencyOf turns an invalid number into an empty amount without
// reporting it.
db::Currency FieldReader::money(const ImpliedNumber &n, const char *caption)
{
    if (!n.valid) {
        fail(caption);
        return {};
    }
    return currencyOf(n);
}

// A text that dateOfText cannot turn into a valid date is a failure here, so a date the record may
// lawfully omit has to be tested by the caller before it is read this way.
QDate FieldReader::date(const QString &ccyymmdd, const char *caption)
{
    const QDate d = dateOfText(ccyymmdd);
    if (!d.isValid())
        fail(caption);
    return d;
}

// Later failures are ignored, so the message names the first bad field in reading order. The
// caption must not be empty: ok() looks only at whether m_failed holds text.
void FieldReader::fail(const char *caption)
{
    if (m_failed.isEmpty())
        m_failed = QString::fromLatin1(caption);
}

db::Currency currencyOf(const ImpliedNumber &n)
{
    if (!n.valid)
        return {};
    // Up to four decimals the amount is scaled in whole numbers and never passes through a double.
    // Digits 12345 with two decimals are multiplied by 10 twice, giving 1234500 units, which is
    // 123.45. The scaled figure has to fit a qint64.
    if (n.decimals <= db::Currency::Decimals) {
        qint64 units = n.digits;
        for (int i = n.decimals; i < db::Currency::Decimals; ++i)
            units *= 10;
        return db::Currency::fromUnits(units);
    }
    // With more decimals than a Currency holds some digits must go, so the number is rounded to a
    // count of four-decimal units by the same rule the products use.
    return db::Currency::fromUnits(products::QuantityUnits(n.toDouble(), db::Currency::Decimals));
}

// Blanks go first, since a leading blank would otherwise shield the zeros behind it: "  00123 "
// becomes "123".
QString accountNumberOf(const QString &field)
{
    return StripLeadingZeros(TrimStr(field));
}

// The returned Logged is what the importer passes back to the engine, which then leaves the
// record's savepoints uncommitted: anything the record had already written is undone and its
// staged row stays pending. The engine's AccountNumber, Cusip and FundCode must be set before the
// call, as they are empty at the start of each record.
RecordOutcome logRecord(ImportEngine &engine, const QString &message)
{
    engine.LogImportError(engine.AccountNumber, engine.Cusip, message, 0, 0, 0, {}, {}, engine.FundCode);
    return RecordOutcome::Logged;
}

QVariant dateValue(const QDate &date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

// The date must be valid, because it is stored as three numbers and an invalid QDate gives 0 for
// each. 5 March 2024 is stored as YearNo 2024, MonthNo 3 and DayNo 5.
bool addBalanceHistory(db::Database &db, const BalanceHistoryRow &row)
{
    // FileType in this table holds the product kind, not the type of the file being imported.
    const QVariantMap key{{PRBALHST::FileType, int(row.kind)},
                          {PRBALHST::Number, row.Number},
                          {PRBALHST::CUSIP, row.Cusip},
                          {PRBALHST::FundCode, row.FundCode},
                          {PRBALHST::YearNo, row.date.year()},
                          {PRBALHST::MonthNo, row.date.month()},
                          {PRBALHST::DayNo, row.date.day()}};
    // SELECT 1 yields a null only when no row matches, so a non-null result means the day is
    // already recorded.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM PRBALHST WHERE FileType = :FileType AND Number = :Number AND CUSIP = :CUSIP "
                                  "AND FundCode = :FundCode AND YearNo = :YearNo AND MonthNo = :MonthNo AND DayNo = :DayNo"),
                   key)
             .isNull())
        return false;
    // Starting from the looked-up key makes sure the row is inserted under exactly the values just
    // tested. Owner and figures are no part of that test: a second valuation for the same day with
    // another balance is dropped and the first one stands.
    QVariantMap values = key;
    values.insert(PRBALHST::ClientID, row.owner.ClientID);
    values.insert(PRBALHST::DependentID, row.owner.DependentID);
    values.insert(PRBALHST::SequenceNo, row.owner.Seq);
    values.insert(PRBALHST::Balance, QVariant::fromValue(row.Balance));
    values.insert(PRBALHST::UnitValue, row.UnitValue);
    values.insert(PRBALHST::Units, row.Units);
    db.execute(QStringLiteral("INSERT INTO PRBALHST (FileType, Number, CUSIP, FundCode, YearNo, MonthNo, DayNo, ClientID, "
                              "DependentID, SequenceNo, Balance, UnitValue, Units) VALUES (:FileType, :Number, :CUSIP, "
                              ":FundCode, :YearNo, :MonthNo, :DayNo, :ClientID, :DependentID, :SequenceNo, :Balance, "
                              ":UnitValue, :Units)"),
               values);
    return true;
}

// Unlike addBalanceHistory this makes no test for an existing row, so a caller that could meet the
// same transaction twice must decide that beforehand.
void addStockDeposit(db::Database &db, const StockDepositRow &row)
{
    // Keeps "not given" apart from zero: unset Fees are bound as NULL, while Fees of 0 are written
    // as 0.
    auto optional = [](const auto &value) { return value ? QVariant::fromValue(*value) : QVariant(); };
    // An empty code is stored as NULL. Description does not go through this; it is only cut to 64
    // characters.
    auto text = [](const QString &value) { return value.isEmpty() ? QVariant() : QVariant(value); };
    db.execute(QStringLiteral("INSERT INTO SDEPOSIT (ClientID, DependentID, SequenceNo, DepositDate, TxType, "
                              "InitialContribution, InitialSharePrice, Shares, Declared, RID, RICG, DividendAmt, "
                              "DividendCGAmt, Fees, CostBasis, Description, DTypeCode, DCode, DRecDate, DPayDate, PenWHRate, "
                              "FundFromTo) VALUES (:ClientID, :DependentID, :SequenceNo, :DepositDate, :TxType, "
                              ":InitialContribution, :InitialSharePrice, :Shares, :Declared, :RID, :RICG, :DividendAmt, "
                              ":DividendCGAmt, :Fees, :CostBasis, :Description, :DTypeCode, :DCode, :DRecDate, :DPayDate, "
                              ":PenWHRate, :FundFromTo)"),
               {{SDEPOSIT::ClientID, row.holding.ClientID},
                {SDEPOSIT::DependentID, row.holding.DependentID},
                {SDEPOSIT::SequenceNo, row.holding.Seq},
                {SDEPOSIT::DepositDate, dateValue(row.DepositDate)},
                {SDEPOSIT::TxType, text(row.TxType)},
                {SDEPOSIT::InitialContribution, QVariant::fromValue(row.InitialContribution)},
                {SDEPOSIT::InitialSharePrice, row.InitialSharePrice},
                {SDEPOSIT::Shares, row.Shares},
                {SDEPOSIT::Declared, row.Declared},
                {SDEPOSIT::RID, row.RID},
                {SDEPOSIT::RICG, row.RICG},
                {SDEPOSIT::DividendAmt, optional(row.DividendAmt)},
                {SDEPOSIT::DividendCGAmt, optional(row.DividendCGAmt)},
                {SDEPOSIT::Fees, optional(row.Fees)},
                {SDEPOSIT::CostBasis, optional(row.CostBasis)},
                {SDEPOSIT::Description, row.Description.left(64)},
                {SDEPOSIT::DTypeCode, text(row.DTypeCode)},
                {SDEPOSIT::DCode, text(row.DCode)},
                {SDEPOSIT::DRecDate, dateValue(row.DRecDate)},
                {SDEPOSIT::DPayDate, dateValue(row.DPayDate)},
                {SDEPOSIT::PenWHRate, optional(row.PenWHRate)},
                {SDEPOSIT::FundFromTo, text(row.FundFromTo)}});
}

// The row hangs on the sub-account's own key of number, CUSIP and fund code, not on the client's
// product key. Units, UnitPrice and Amount are written as 0 when the caller leaves them at their
// defaults; only the dates, TxType and CostBasis can become NULL.
void addSubAccountTx(db::Database &db, const SubAccountTxRow &row)
{
    db.execute(QStringLiteral("INSERT INTO VANNTX (Number, CUSIP, FundCode, TxDate, TxType, MaturityDate, Units, UnitPrice, "
                              "Amount, CostBasis, Description) VALUES (:Number, :CUSIP, :FundCode, :TxDate, :TxType, "
                              ":MaturityDate, :Units, :UnitPrice, :Amount, :CostBasis, :Description)"),
               {{VANNTX::Number, row.Number},
                {VANNTX::CUSIP, row.Cusip},
                {VANNTX::FundCode, row.FundCode},
                {VANNTX::TxDate, dateValue(row.TxDate)},
                {VANNTX::TxType, row.TxType.isEmpty() ? QVariant() : QVariant(row.TxType)},
                {VANNTX::MaturityDate, dateValue(row.MaturityDate)},
                {VANNTX::Units, row.Units},
                {VANNTX::UnitPrice, row.UnitPrice},
                {VANNTX::Amount, QVariant::fromValue(row.Amount)},
                {VANNTX::CostBasis, row.CostBasis ? QVariant::fromValue(*row.CostBasis) : QVariant()},
                {VANNTX::Description, row.Description.left(64)}});
}

// The number is compared as given, so it has to be in the form VANN stores; blanks or leading
// zeros left on it would make the lookup miss.
std::optional<products::ProductKey> findContract(db::Database &db, const QString &number)
{
    db::Query q(db, QStringLiteral("SELECT ClientID, DependentID, SequenceNo FROM VANN WHERE Number = :Number "
                                   "ORDER BY Number LIMIT 1"));
    q.setParam(QStringLiteral("Number"), number);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return products::ProductKey{q.field(VANN::ClientID).asInteger(), q.field(VANN::DependentID).asInteger(),
                                products::ProductKind::VariableAnnuity, q.field(VANN::SequenceNo).asInteger()};
}

// Expects a map with one entry per column name, as FindHolding builds it. A missing or NULL column
// silently becomes 0.
products::ProductKey stockKeyOf(const QVariantMap &holding)
{
    return {holding.value(STOCK::ClientID).toInt(), holding.value(STOCK::DependentID).toInt(), products::ProductKind::Stock,
            holding.value(STOCK::SequenceNo).toInt()};
}

// NULL columns come back as 0 or as an invalid date, so the result cannot tell an empty price from
// a price of zero.
products::StockValues stockValuesOf(const QVariantMap &holding)
{
    products::StockValues v;
    v.CurrentPrice = holding.value(STOCK::CurrentPrice).toDouble();
    v.CPAsOf = holding.value(STOCK::CPAsOf).toDate();
    v.AsOf = holding.value(STOCK::AsOf).toDate();
    v.CurrentValue = holding.value(STOCK::CurrentValue).value<db::Currency>();
    return v;
}

products::SubAccountKey subAccountKeyOf(const QVariantMap &subAccount)
{
    return {subAccount.value(VANNSA::Number).toString(), subAccount.value(VANNSA::CUSIP).toString(),
            subAccount.value(VANNSA::FundCode).toString()};
}

// The maturity date and fixed rate are not part of these values. A caller that means to keep them
// must take them from the same row and pass them to writeSubAccount.
products::SubAccountValues subAccountValuesOf(const QVariantMap &subAccount)
{
    products::SubAccountValues sa;
    sa.FixedAcct = subAccount.value(VANNSA::FixedAcct).toBool();
    sa.UnitBalance = subAccount.value(VANNSA::UnitBalance).toDouble();
    sa.UnitValue = subAccount.value(VANNSA::UnitValue).toDouble();
    sa.UVAsOf = subAccount.value(VANNSA::UVAsOf).toDate();
    sa.CurrentValue = subAccount.value(VANNSA::CurrentValue).value<db::Currency>();
    sa.AsOf = subAccount.value(VANNSA::AsOf).toDate();
    return sa;
}

bool hasStockDeposits(db::Database &db, const products::ProductKey &holding)
{
    return !db.scalar(QStringLiteral("SELECT 1 FROM SDEPOSIT WHERE ClientID = :ClientID AND DependentID = :DependentID "
                                     "AND SequenceNo = :SequenceNo LIMIT 1"),
                      {{SDEPOSIT::ClientID, holding.ClientID},
                       {SDEPOSIT::DependentID, holding.DependentID},
                       {SDEPOSIT::SequenceNo, holding.Seq}})
                .isNull();
}

// The price and its date, CurrentPrice and CPAsOf, are left alone. An invalid asOf clears the
// stored date, and a key that matches no row changes nothing and is not reported.
void writeStockValue(db::Database &db, const products::ProductKey &holding, const QDate &asOf, db::Currency value)
{
    db.execute(QStringLiteral("UPDATE STOCK SET AsOf = :AsOf, CurrentValue = :CurrentValue WHERE ClientID = :ClientID "
                              "AND DependentID = :DependentID AND SequenceNo = :SequenceNo"),
               {{STOCK::AsOf, dateValue(asOf)},
                {STOCK::CurrentValue, QVariant::fromValue(value)},
                {STOCK::ClientID, holding.ClientID},
                {STOCK::DependentID, holding.DependentID},
                {STOCK::SequenceNo, holding.Seq}});
}

// All eight columns are overwritten, not just the changed ones, so start from subAccountValuesOf
// and alter that. An invalid maturityDate or an empty fixedRate wipes the stored term.
void writeSubAccount(db::Database &db, const products::SubAccountKey &key, const products::SubAccountValues &sa,
                     const QDate &maturityDate, const QVariant &fixedRate)
{
    db.execute(QStringLiteral("UPDATE VANNSA SET FixedAcct = :FixedAcct, MaturityDate = :MaturityDate, FixedRate = :FixedRate, "
                              "UnitBalance = :UnitBalance, UnitValue = :UnitValue, UVAsOf = :UVAsOf, "
                              "CurrentValue = :CurrentValue, AsOf = :AsOf WHERE Number = :Number AND CUSIP = :CUSIP "
                              "AND FundCode = :FundCode"),
               {{VANNSA::FixedAcct, sa.FixedAcct},
                {VANNSA::MaturityDate, dateValue(maturityDate)},
                {VANNSA::FixedRate, fixedRate},
                {VANNSA::UnitBalance, sa.UnitBalance},
                {VANNSA::UnitValue, sa.UnitValue},
                {VANNSA::UVAsOf, dateValue(sa.UVAsOf)},
                {VANNSA::CurrentValue, QVariant::fromValue(sa.CurrentValue)},
                {VANNSA::AsOf, dateValue(sa.AsOf)},
                {VANNSA::Number, key.Number},
                {VANNSA::CUSIP, key.Cusip},
                {VANNSA::FundCode, key.FundCode}});
}

// The file name comes first, so it is the end of the text that is lost when the row functions cut
// a description to 64 characters.
QString importDescription(const ImportEngine &engine, const QString &what)
{
    return engine.FileName + QStringLiteral(" - ") + what;
}

} // namespace funddata
