/*
 * Keeps the stored balances of variable annuity and variable life sub-accounts in step with their
 * transactions. The arithmetic works on values in memory alone; the functions that update a
 * balance read the row into SubAccountValues, let an Apply function change it and write it back
 * inside one db::Transaction. VariableTables supplies the table names, so the same SQL serves both
 * kinds; those names pass through checkedTableName, while keys, dates and amounts are bound as
 * parameters. Renumbering a contract or changing a fund moves the dependent rows to the new key,
 * again all or nothing.
 */
#include "products/core/variablerules.h"

#include <QVariantMap>

#include "fieldnames/clientdata.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace products {

namespace {

// Both sub-account tables and both transaction tables name their columns alike; the constants of
// the annuity's tables serve both.
const QString OfSubAccount = QStringLiteral("IFNULL(Number, '') = :Number AND IFNULL(CUSIP, '') = :Cusip "
                                            "AND IFNULL(FundCode, '') = :FundCode");

// The rows OfSubAccount names, in a form the key's index serves: a given part is compared as it
// stands, an empty one matches NULL and '' alike. Sums run for every imported record.
QString whereSubAccount(const SubAccountKey &key)
{
    // Both forms name the same parameter, so keyParams can bind the same three values whichever
    // parts are empty. With only the CUSIP missing the text is Number = :Number AND IFNULL(CUSIP,
    // '') = :Cusip AND FundCode = :FundCode.
    const auto part = [](const char *column, const char *param, const QString &value) {
        return QString::fromLatin1(value.isEmpty() ? "IFNULL(%1, '') = :%2" : "%1 = :%2")
            .arg(QLatin1String(column), QLatin1String(param));
    };
    return part("Number", "Number", key.Number) + QStringLiteral(" AND ") + part("CUSIP", "Cusip", key.Cusip)
           + QStringLiteral(" AND ") + part("FundCode", "FundCode", key.FundCode);
}

// The names must match the placeholders of OfSubAccount and whereSubAccount. Callers insert
// further parameters into the returned map, so a new name must not clash with these three.
QVariantMap keyParams(const SubAccountKey &key)
{
    return {{QStringLiteral("Number"), key.Number},
            {QStringLiteral("Cusip"), key.Cusip},
            {QStringLiteral("FundCode"), key.FundCode}};
}

// An invalid QDate becomes a null QVariant, so an unset date is stored as NULL.
QVariant dateParam(const QDate &date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

} // namespace

// The two sets are built on the first call and live until the program ends, so callers may keep
// the reference.
const VariableTables &VariableTablesOf(ProductKind kind)
{
    static const VariableTables annuity{ProductKind::VariableAnnuity, QStringLiteral("VANN"), QStringLiteral("VANNSA"),
                                        QStringLiteral("VANNTX"), true, true};
    static const VariableTables life{ProductKind::VariableLife, QStringLiteral("VLIFE"), QStringLiteral("VLIFESA"),
                                     QStringLiteral("VLIFETX"), false, false};
    return kind == ProductKind::VariableLife ? life : annuity;
}

// ---- the arithmetic -------------------------------------------------------------------------------

double UnitsFromAmount(db::Currency amount, double unitPrice)
{
    // Without this, a zero price would give an infinite or NaN unit count that spreads into the
    // balance. Otherwise 500.00 at 12.50 gives 40 units.
    if (unitPrice == 0)
        return 0;
    return amount.toDouble() / unitPrice;
}

db::Currency UnitsValue(double units, double unitValue)
{
    return db::Currency::fromDouble(units * unitValue);
}

// The date step comes first because the variable branch multiplies by UnitValue, which that step
// may replace. With 100 units at 10, a later-dated buy of 50 units at 12 gives 150 units at 12,
// worth 1,800; dated earlier, it leaves the unit value at 10 and the value becomes 1,500. The
// whole variable balance is valued afresh, not just the new units.
void ApplyTransactionAdded(SubAccountValues &sa, const SubAccountTx &tx)
{
    if (DateIsLater(tx.TxDate, sa.AsOf)) {
        sa.AsOf = tx.TxDate;
        sa.UVAsOf = tx.TxDate;
        sa.UnitValue = tx.UnitPrice;
    }
    sa.UnitBalance += tx.Units;
    if (sa.FixedAcct)
        sa.CurrentValue += tx.Amount;
    else
        sa.CurrentValue = UnitsValue(sa.UnitBalance, sa.UnitValue);
}

// Subtracts from the stored value instead of valuing the remaining balance. Deleting 50 units
// priced at 12 from 150 units worth 1,800 leaves 100 units worth 1,200, whatever UnitValue says by
// then.
void ApplyTransactionDeleted(SubAccountValues &sa, const SubAccountTx &tx)
{
    sa.UnitBalance -= tx.Units;
    if (sa.FixedAcct)
        sa.CurrentValue -= tx.Amount;
    else
        sa.CurrentValue -= UnitsValue(tx.Units, tx.UnitPrice);
}

void ApplyUnitValue(SubAccountValues &sa, double unitValue, const QDate &asOf)
{
    sa.UnitValue = unitValue;
    sa.UVAsOf = asOf;
    // The unit value and its date are already set here, even for a fixed or empty sub-account and
    // even when asOf is older than the previous UVAsOf. Only the value and AsOf are left alone.
    if (sa.FixedAcct || sa.UnitBalance <= 0)
        return;
    sa.CurrentValue = UnitsValue(sa.UnitBalance, unitValue);
    if (DateIsLater(asOf, sa.AsOf))
        sa.AsOf = asOf;
}

// A fixed account returns before its unit balance is touched, so sums.Units is ignored for it. For
// a variable one, 150 units at 12 give 1,800 regardless of the value stored before.
void ApplyRefresh(SubAccountValues &sa, const TxTotals &sums)
{
    if (sa.FixedAcct) {
        sa.CurrentValue = sums.Amount;
        return;
    }
    sa.UnitBalance = sums.Units;
    sa.CurrentValue = UnitsValue(sa.UnitBalance, sa.UnitValue);
}

// ---- on the tables --------------------------------------------------------------------------------

TxTotals SumSubAccountTransactions(db::Database &db, const VariableTables &t, const SubAccountKey &key,
                                   const QDate &through)
{
    // The two sums as two queries, each giving tot1: a sum over no rows is null, which is 0 here.
    const QString table = db.checkedTableName(t.transactions);
    QString where = whereSubAccount(key);
    QVariantMap params = keyParams(key);
    // In SQL a row without a TxDate fails this comparison, so it counts only when no date limit is
    // given.
    if (through.isValid()) {
        where += QStringLiteral(" AND TxDate <= :Through");
        params.insert(QStringLiteral("Through"), through);
    }
    TxTotals sums;
    sums.Units = db.scalar(QStringLiteral("SELECT SUM(Units) AS tot1 FROM %1 WHERE %2").arg(table, where), params)
                     .toDouble();
    const QVariant amount =
        db.scalar(QStringLiteral("SELECT SUM(Amount) AS tot1 FROM %1 WHERE %2").arg(table, where), params);
    sums.Amount = db::Currency::fromDouble(amount.toDouble());
    return sums;
}

// Uses the same row filter as the sums, so 0 here means that a refresh would find nothing to add
// up.
qint64 CountSubAccountTransactions(db::Database &db, const VariableTables &t, const SubAccountKey &key)
{
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(db.checkedTableName(t.transactions), whereSubAccount(key)),
                keyParams(key))
        .toLongLong();
}

// FixedAcct is read along with the values because the Apply functions branch on it, although
// WriteSubAccount never stores it back.
std::optional<SubAccountValues> ReadSubAccount(db::Database &db, const VariableTables &t, const SubAccountKey &key)
{
    db::Query q(db, QStringLiteral("SELECT FixedAcct, UnitBalance, UnitValue, UVAsOf, CurrentValue, AsOf FROM %1 WHERE %2")
                        .arg(db.checkedTableName(t.subAccounts), whereSubAccount(key)));
    q.setParams(keyParams(key));
    q.open();
    if (q.eof())
        return std::nullopt;
    SubAccountValues sa;
    sa.FixedAcct = q.field(VANNSA::FixedAcct).asBoolean();
    sa.UnitBalance = q.field(VANNSA::UnitBalance).asFloat();
    sa.UnitValue = q.field(VANNSA::UnitValue).asFloat();
    sa.UVAsOf = q.field(VANNSA::UVAsOf).asDate();
    sa.CurrentValue = q.field(VANNSA::CurrentValue).asCurrency();
    sa.AsOf = q.field(VANNSA::AsOf).asDate();
    return sa;
}

// A plain UPDATE: when no row has the key, nothing is written and the caller is not told. The
// callers here therefore read the row first, in the same transaction.
void WriteSubAccount(db::Database &db, const VariableTables &t, const SubAccountKey &key, const SubAccountValues &sa)
{
    QVariantMap params = keyParams(key);
    params.insert(QStringLiteral("UnitBalance"), sa.UnitBalance);
    params.insert(QStringLiteral("UnitValue"), sa.UnitValue);
    params.insert(QStringLiteral("UVAsOf"), dateParam(sa.UVAsOf));
    params.insert(QStringLiteral("CurrentValue"), QVariant::fromValue(sa.CurrentValue));
    params.insert(QStringLiteral("AsOf"), dateParam(sa.AsOf));
    db.execute(QStringLiteral("UPDATE %1 SET UnitBalance = :UnitBalance, UnitValue = :UnitValue, UVAsOf = :UVAsOf, "
                              "CurrentValue = :CurrentValue, AsOf = :AsOf WHERE %2")
                   .arg(db.checkedTableName(t.subAccounts), whereSubAccount(key)),
               params);
}

bool ApplyTransactionToSubAccount(db::Database &db, const VariableTables &t, const SubAccountKey &key,
                                  const SubAccountTx &tx, TxChange change)
{
    // Opened before the read, so that reading, computing and writing form one unit; a change saved
    // by someone else between the read and the write could otherwise be overwritten.
    db::Transaction guard(db);
    std::optional<SubAccountValues> sa = ReadSubAccount(db, t, key);
    if (!sa)
        return false;
    if (change == TxChange::Added)
        ApplyTransactionAdded(*sa, tx);
    else
        ApplyTransactionDeleted(*sa, tx);
    WriteSubAccount(db, t, key, *sa);
    guard.commit();
    return true;
}

int RefreshSubAccounts(db::Database &db, const VariableTables &t, const QString &number,
                       const std::function<void(const SubAccountKey &, const db::Error &)> &onError)
{
    // The keys are collected first and the query ends with its block, so the loop below does not
    // update a table that an open query is still walking.
    QList<SubAccountKey> keys;
    {
        db::Query q(db, QStringLiteral("SELECT CUSIP, FundCode FROM %1 WHERE IFNULL(Number, '') = :Number "
                                       "ORDER BY CUSIP, FundCode")
                            .arg(db.checkedTableName(t.subAccounts)));
        q.setParam(QStringLiteral("Number"), number);
        q.open();
        for (; !q.eof(); q.next())
            keys.append({number, q.field(VANNSA::CUSIP).asString(), q.field(VANNSA::FundCode).asString()});
    }
    int written = 0;
    for (const SubAccountKey &key : keys) {
        // The try stands inside the loop so that one failure does not stop the rest. Unwinding
        // destroys guard before the handler runs, so onError is called after this sub-account's
        // transaction has ended. Without onError the error leaves the function, and sub-accounts
        // committed earlier keep their new values.
        try {
            db::Transaction guard(db);
            std::optional<SubAccountValues> sa = ReadSubAccount(db, t, key);
            if (!sa)
                continue; // deleted by another user meanwhile
            ApplyRefresh(*sa, SumSubAccountTransactions(db, t, key));
            WriteSubAccount(db, t, key, *sa);
            guard.commit();
            ++written;
        } catch (const db::Error &e) {
            if (!onError)
                throw;
            onError(key, e);
        }
    }
    return written;
}

db::Currency SubAccountBalance(db::Database &db, const VariableTables &t, const QString &number)
{
    // Summed as money, never as binary fractions.
    db::Query q(db, QStringLiteral("SELECT CurrentValue FROM %1 WHERE IFNULL(Number, '') = :Number")
                        .arg(db.checkedTableName(t.subAccounts)));
    q.setParam(QStringLiteral("Number"), number);
    q.open();
    db::Currency total;
    for (; !q.eof(); q.next())
        total += q.field(0).asCurrency();
    return total;
}

qint64 CountSubAccounts(db::Database &db, const VariableTables &t, const QString &number)
{
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IFNULL(Number, '') = :Number").arg(db.checkedTableName(t.subAccounts)),
                {{QStringLiteral("Number"), number}})
        .toLongLong();
}

// Only a row matching all three key parts counts as self: for self 7/0/1, a contract 7/0/2 of the
// same client with this number is counted.
qint64 CountOtherContracts(db::Database &db, const VariableTables &t, const QString &number, const ProductKey &self)
{
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IFNULL(Number, '') = :Number AND NOT (ClientID = :ClientID "
                               "AND DependentID = :DependentID AND SequenceNo = :SequenceNo)")
                    .arg(db.checkedTableName(t.contracts)),
                {{QStringLiteral("Number"), number},
                 {QStringLiteral("ClientID"), self.ClientID},
                 {QStringLiteral("DependentID"), self.DependentID},
                 {QStringLiteral("SequenceNo"), self.Seq}})
        .toLongLong();
}

void RenumberVariableContract(db::Database &db, const VariableTables &t, const ProductKey &contract,
                              const QString &oldNumber, const QString &newNumber)
{
    if (oldNumber.isEmpty() || oldNumber == newNumber)
        return;
    const QVariantMap numbers = {{QStringLiteral("Old"), oldNumber}, {QStringLiteral("New"), newNumber}};
    db::Transaction guard(db);
    // These two updates go by number alone and take every row under the old number, whichever
    // contract carries it; CountOtherContracts tells whether another one does.
    for (const QString &table : {t.subAccounts, t.transactions})
        db.execute(QStringLiteral("UPDATE %1 SET Number = :New WHERE Number = :Old").arg(db.checkedTableName(table)),
                   numbers);
    // The history rows are also tied to the product's kind and key, so rows of another product
    // with the same number stay. A separate map keeps the extra parameters away from the
    // statements above, which do not name them.
    QVariantMap history = numbers;
    history.insert(QStringLiteral("FileType"), int(t.kind));
    history.insert(QStringLiteral("ClientID"), contract.ClientID);
    history.insert(QStringLiteral("DependentID"), contract.DependentID);
    history.insert(QStringLiteral("SequenceNo"), contract.Seq);
    db.execute(QStringLiteral("UPDATE PRBALHST SET Number = :New WHERE Number = :Old AND FileType = :FileType AND "
                              "ClientID = :ClientID AND DependentID = :DependentID AND SequenceNo = :SequenceNo"),
               history);
    guard.commit();
}

// The sub-account row itself is not updated here, only the rows that refer to it. to.Number is not
// used in the updates, so the rows stay under from.Number.
void CarrySubAccountFund(db::Database &db, const VariableTables &t, const SubAccountKey &from, const SubAccountKey &to)
{
    if (from == to)
        return;
    // The old fund is bound under the usual key names for the WHERE clause, so the new one needs
    // names of its own for the SET clause.
    QVariantMap params = keyParams(from);
    params.insert(QStringLiteral("NewCusip"), to.Cusip);
    params.insert(QStringLiteral("NewFundCode"), to.FundCode);
    db::Transaction guard(db);
    QVariantMap history = params;
    history.insert(QStringLiteral("FileType"), int(t.kind));
    db.execute(QStringLiteral("UPDATE PRBALHST SET CUSIP = :NewCusip, FundCode = :NewFundCode WHERE FileType = :FileType "
                              "AND %1")
                   .arg(OfSubAccount),
               history);
    db.execute(QStringLiteral("UPDATE %1 SET CUSIP = :NewCusip, FundCode = :NewFundCode WHERE %2")
                   .arg(db.checkedTableName(t.transactions), OfSubAccount),
               params);
    guard.commit();
}

} // namespace products
