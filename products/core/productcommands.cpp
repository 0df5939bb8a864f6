/*
 * Adds, deletes, moves and renumbers the product rows of a person, and works out yearly amounts
 * from a payment mode. The SQL is put together from a table name chosen by the product kind and
 * one shared key condition, whose values come from a matching parameter map. Each writing function
 * opens a transaction first and commits last, so an early return or an exception in between leaves
 * the commit undone. Rows in detail tables are found in three ways: by key alone, by key and
 * FileType, or by account number; deleting and moving must cover the same key-based lists.
 */
#include "products/core/productcommands.h"

#include <QStringList>
#include <QVariantMap>

#include "fieldnames/clientdata.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"

namespace products {

namespace {

QString tableOf(ProductKind kind)
{
    return schema::productTableName(kind);
}

// The names here must match the placeholders in OfKey. The kind is not among them: callers choose
// the table by it, or add it as FileType.
QVariantMap keyParams(const ProductKey &key)
{
    return {{QStringLiteral("ClientID"), key.ClientID},
            {QStringLiteral("DependentID"), key.DependentID},
            {QStringLiteral("SequenceNo"), key.Seq}};
}

// A plain chain of ANDs, so further conditions can be joined in front of it, but it needs brackets
// when it is negated, as in DeleteProduct.
const QString OfKey =
    QStringLiteral("ClientID = :ClientID AND DependentID = :DependentID AND SequenceNo = :SequenceNo");

// The tables whose rows carry the product key alone, per kind.
QStringList keyedDetailTables(ProductKind kind)
{
    // A table added here is covered by both DeleteProduct and MoveProduct. Kinds without such
    // tables give an empty list, and the loops over it do nothing.
    switch (kind) {
    case ProductKind::Policy:
        return {QStringLiteral("PCOMM")};
    case ProductKind::Annuity:
        return {QStringLiteral("ACOMM"), QStringLiteral("AIXALLOC"), QStringLiteral("ADEPOSIT")};
    case ProductKind::Stock:
        return {QStringLiteral("SCOMM"), QStringLiteral("SDEPOSIT")};
    default:
        return {};
    }
}

// The tables whose rows carry the product key and the kind (as FileType): balance history,
// receipts and tracking items. CIMAGE carries the document kind instead.
const QStringList KindKeyedTables = {QStringLiteral("PRBALHST"), QStringLiteral("PCRD"), QStringLiteral("UNDERW")};

// The sub-account and transaction tables of a variable kind; empty for the others.
QStringList numberKeyedTables(ProductKind kind)
{
    // Rows here are matched by Number and not by product key, so MoveProduct need not touch them:
    // a move leaves the number as it is.
    if (kind == ProductKind::VariableAnnuity)
        return {QStringLiteral("VANNSA"), QStringLiteral("VANNTX")};
    if (kind == ProductKind::VariableLife)
        return {QStringLiteral("VLIFESA"), QStringLiteral("VLIFETX")};
    return {};
}

} // namespace

// Gaps are not filled: after 1, 2 and 5 comes 6. The result holds only while no one else can
// insert, so AddProductRow and MoveProduct call this inside their transaction.
int NextSequenceNo(db::Database &db, ProductKind kind, int clientId, int dependentId)
{
    const QVariant highest = db.scalar(
        QStringLiteral("SELECT MAX(SequenceNo) FROM %1 WHERE ClientID = :ClientID AND DependentID = :DependentID")
            .arg(tableOf(kind)),
        {{QStringLiteral("ClientID"), clientId}, {QStringLiteral("DependentID"), dependentId}});
    // MAX over no rows yields NULL, not 0, which is how a person's first product is recognised.
    return highest.isNull() ? 1 : highest.toInt() + 1;
}

// Only sets fields; the caller must have begun the insert and must post the row afterwards.
// `today` matters only to the kinds that start with a date.
void SetNewProductDefaults(db::DataSet &row, ProductKind kind, const QDate &today)
{
    auto text = [&row](const QString &field, const char *value) { row.field(field).setString(QString::fromLatin1(value)); };
    auto flag = [&row](const QString &field, bool value) { row.field(field).setBoolean(value); };
    switch (kind) {
    case ProductKind::Policy:
        text(POLICY::Status, "A");
        text(POLICY::Mode, "Monthly");
        text(POLICY::Smoker, "N");
        text(POLICY::Rating, "N");
        flag(POLICY::Commission, true);
        flag(POLICY::Cancelled, false);
        break;
    case ProductKind::Annuity:
        text(ANNUITY::Status, "A");
        text(ANNUITY::IRAType, "0");
        flag(ANNUITY::IRAQStatus, false);
        text(ANNUITY::SubType, "0");
        break;
    case ProductKind::Stock:
        text(STOCK::Status, "A");
        text(STOCK::IRAType, "0");
        flag(STOCK::IRAQStatus, false);
        text(STOCK::Mode, "Monthly");
        flag(STOCK::IsVyk, false);
        // Only "1" means paid out, so a new holding starts with its dividends and capital gains
        // reinvested.
        text(STOCK::DDO, "0");
        text(STOCK::CGDO, "0");
        flag(STOCK::IRA, true); // the "Mutual Fund" box
        break;
    case ProductKind::VariableAnnuity:
        text(VANN::Status, "A");
        text(VANN::IRAType, "0");
        flag(VANN::IRAQStatus, false);
        text(VANN::Mode, "Monthly");
        flag(VANN::IsVyk, false);
        break;
    case ProductKind::VariableLife:
        text(VLIFE::Status, "A");
        text(VLIFE::Rating, "N");
        text(VLIFE::Mode, "Monthly");
        break;
    case ProductKind::OtherAssets:
        text(OASSETS::Status, "A");
        text(OASSETS::Mode, "Monthly");
        row.field(OASSETS::DateAcquired).setDate(today);
        break;
    case ProductKind::AgentAppointment:
        text(AGENTAPP::Status, "A");
        row.field(AGENTAPP::ContactDate).setDate(today);
        break;
    }
}

int AddProductRow(db::Database &db, ProductKind kind, int clientId, int dependentId, const QDate &today)
{
    // The number is taken and used under one write lock: a second user waits, then sees this row.
    db::Transaction tx(db);
    const int seq = NextSequenceNo(db, kind, clientId, dependentId);
    db::Table table(db, tableOf(kind));
    table.setIndexName(QStringLiteral("idxPrimaryKey"));
    table.open();
    table.insert();
    // The key columns have the same names in every product table, so the POLICY names serve for
    // all kinds.
    table.field(POLICY::ClientID).setInteger(clientId);
    table.field(POLICY::DependentID).setInteger(dependentId);
    table.field(POLICY::SequenceNo).setInteger(seq);
    SetNewProductDefaults(table, kind, today);
    table.post();
    table.close();
    tx.commit();
    return seq;
}

// The account number must be read before the product row is deleted, since it is stored only there
// for this function; the product row therefore goes last.
void DeleteProduct(db::Database &db, const ProductKey &key)
{
    const QVariantMap params = keyParams(key);
    db::Transaction tx(db);
    const QString table = tableOf(key.kind);
    const QStringList variable = numberKeyedTables(key.kind);
    if (!variable.isEmpty()) {
        const QString number = db.scalar(QStringLiteral("SELECT Number FROM %1 WHERE %2").arg(table, OfKey), params).toString();
        // Sub-accounts belong to the account number: they go only with the last product that
        // carries it, and an empty number names no account at all.
        QVariantMap withNumber = params;
        withNumber.insert(QStringLiteral("Number"), number);
        // Counts the other products with this number. If two contracts carry "A1", deleting the
        // first counts 1 and keeps the sub-accounts; deleting the second counts 0 and removes
        // them.
        const qint64 sharing = number.isEmpty()
            ? 0
            : db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Number = :Number AND NOT (%2)").arg(table, OfKey),
                        withNumber)
                  .toLongLong();
        if (!number.isEmpty() && sharing == 0)
            for (const QString &detail : variable)
                db.execute(QStringLiteral("DELETE FROM %1 WHERE Number = :Number").arg(detail),
                           {{QStringLiteral("Number"), number}});
    }
    for (const QString &detail : keyedDetailTables(key.kind))
        db.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(detail, OfKey), params);
    QVariantMap withKind = params;
    withKind.insert(QStringLiteral("FileType"), int(key.kind));
    for (const QString &detail : KindKeyedTables)
        db.execute(QStringLiteral("DELETE FROM %1 WHERE FileType = :FileType AND %2").arg(detail, OfKey), withKind);
    // Inserting under the same name replaces the product kind with the document kind, which CIMAGE
    // stores in FileType.
    withKind.insert(QStringLiteral("FileType"), int(schema::imageKindOf(key.kind)));
    db.execute(QStringLiteral("DELETE FROM CIMAGE WHERE FileType = :FileType AND %1").arg(OfKey), withKind);
    db.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, OfKey), params);
    tx.commit();
}

std::optional<int> MoveProduct(db::Database &db, const ProductKey &key, int targetClientId, int targetDependentId)
{
    db::Transaction tx(db);
    const QString table = tableOf(key.kind);
    const QVariantMap old = keyParams(key);
    // Without this check, a missing product would still yield a new number, and leftover detail
    // rows would be re-keyed to it.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, OfKey), old).toLongLong() == 0)
        return std::nullopt;
    // The product itself still counts here. Moving number 1 of a person who has 1, 2 and 3 to that
    // same person gives it 4.
    const int seq = NextSequenceNo(db, key.kind, targetClientId, targetDependentId);
    // Holds the old key for the WHERE part and the new key, under the New names, for the SET part.
    QVariantMap moved = old;
    moved.insert(QStringLiteral("NewClientID"), targetClientId);
    moved.insert(QStringLiteral("NewDependentID"), targetDependentId);
    moved.insert(QStringLiteral("NewSequenceNo"), seq);
    const QString set = QStringLiteral(
        "UPDATE %1 SET ClientID = :NewClientID, DependentID = :NewDependentID, SequenceNo = :NewSequenceNo WHERE ");
    db.execute(set.arg(table) + OfKey, moved);
    QStringList keyed = keyedDetailTables(key.kind);
    // Premium payments are kept by policy number but carry the policy's key too.
    if (key.kind == ProductKind::Policy)
        keyed << QStringLiteral("PPAY");
    for (const QString &detail : keyed)
        db.execute(set.arg(detail) + OfKey, moved);
    moved.insert(QStringLiteral("FileType"), int(key.kind));
    for (const QString &detail : KindKeyedTables)
        db.execute(set.arg(detail) + QStringLiteral("FileType = :FileType AND ") + OfKey, moved);
    moved.insert(QStringLiteral("FileType"), int(schema::imageKindOf(key.kind)));
    db.execute(set.arg(QStringLiteral("CIMAGE")) + QStringLiteral("FileType = :FileType AND ") + OfKey, moved);
    tx.commit();
    return seq;
}

// Changes only the key columns of the transactions; the price and value stored with the two
// holdings are not recalculated here.
qint64 MoveDeposits(db::Database &db, const ProductKey &from, const ProductKey &to)
{
    QVariantMap params = keyParams(from);
    params.insert(QStringLiteral("NewClientID"), to.ClientID);
    params.insert(QStringLiteral("NewDependentID"), to.DependentID);
    params.insert(QStringLiteral("NewSequenceNo"), to.Seq);
    db::Transaction tx(db);
    const qint64 moved = db.execute(QStringLiteral("UPDATE SDEPOSIT SET ClientID = :NewClientID, DependentID = "
                                                   ":NewDependentID, SequenceNo = :NewSequenceNo WHERE ")
                                        + OfKey,
                                    params);
    tx.commit();
    return moved;
}

// Rows must match both the policy's key and the old number, so a payment of this policy under some
// other number stays as it is.
void RenumberPolicy(db::Database &db, const ProductKey &key, const QString &oldNumber, const QString &newNumber,
                    const std::function<void()> &saveRow)
{
    db::Transaction tx(db);
    if (!oldNumber.isEmpty()) {
        QVariantMap params = keyParams(key);
        params.insert(QStringLiteral("Old"), oldNumber);
        params.insert(QStringLiteral("New"), newNumber);
        db.execute(QStringLiteral("UPDATE PPAY SET Number = :New WHERE Number = :Old AND %1").arg(OfKey), params);
        params.insert(QStringLiteral("FileType"), int(ProductKind::Policy));
        db.execute(
            QStringLiteral("UPDATE PCRD SET Number = :New WHERE FileType = :FileType AND Number = :Old AND %1").arg(OfKey),
            params);
    }
    // Runs before the commit, so an exception from it also keeps the new numbers in PPAY and PCRD
    // from being committed.
    if (saveRow)
        saveRow();
    tx.commit();
}

std::optional<int> PaymentsPerYear(const QString &mode)
{
    struct Factor
    {
        const char *mode;
        int times;
    };
    // The text must match exactly, letter case included: "monthly" finds no entry.
    static const Factor factors[] = {{"Bank Draft", 12}, {"Monthly", 12}, {"Payroll Deduct.", 12}, {"Weekly", 52},
                                     {"Bi-Weekly", 26},  {"Bi-Monthly", 6}, {"Quarterly", 4},      {"Semi-Annual", 2},
                                     {"Annual", 1},      {"Lump Sum", 1}};
    for (const Factor &f : factors)
        if (mode == QLatin1String(f.mode))
            return f.times;
    return std::nullopt;
}

std::optional<db::Currency> AnnualFromModal(const QString &mode, db::Currency modal, db::Currency additional)
{
    // An additional sum does not help here: a modal amount of 0 with 25 additional still gives
    // nullopt.
    if (modal <= db::Currency())
        return std::nullopt;
    // A lump sum is paid once: the additional sum is not paid beside it.
    if (mode == QLatin1String("Lump Sum"))
        return modal;
    const std::optional<int> times = PaymentsPerYear(mode);
    if (!times)
        return std::nullopt;
    // "Quarterly" with 100 and 25 additional gives 100 * 4 + 25 * 4 = 500. "Lump Sum" must be
    // handled earlier, because its factor of 1 would give 125 here instead of 100.
    return modal * qint64(*times) + additional * qint64(*times);
}

} // namespace products
