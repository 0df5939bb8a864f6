#pragma once

// The changes the Control Center makes to a person's products, each through one door that runs in
// one write transaction: a failure leaves nothing half done.
//
//   const int seq = products::AddProductRow(dbPELK, ProductKind::Policy, clientId, dependentId);
//   products::DeleteProduct(dbPELK, key);
//   const int moved = products::MoveProduct(dbPELK, key, targetClient, targetDependent);
//
// What hangs on a product follows it: commission splits, deposits and allocations by the product
// key; balance history, receipts, tracking items and documents by the key and the kind (the
// document kind for CIMAGE), so that a policy and an annuity that share a SequenceNo never touch
// each other's rows. Variable sub-accounts and their transactions belong to the account number.

#include <functional>
#include <optional>

#include <QDate>
#include <QString>

#include "platform/db/currency.h"
#include "products/core/productrules.h"

namespace db {
class DataSet;
class Database;
}

namespace products {

// The highest SequenceNo of the person in the kind's table plus 1; 1 when the person has none.
int NextSequenceNo(db::Database &dbPELK, ProductKind kind, int clientId, int dependentId);

// The values a new product row of the kind starts with (besides its key): fills the fields of the
// row being inserted in `row`.
void SetNewProductDefaults(db::DataSet &row, ProductKind kind, const QDate &today);

// Inserts a row of the kind for the person with the next SequenceNo and the new-row defaults, in
// one write transaction so that two users adding at once never take the same number. Returns the
// SequenceNo. Database errors propagate; nothing is inserted then.
int AddProductRow(db::Database &dbPELK, ProductKind kind, int clientId, int dependentId, const QDate &today);

// Deletes the product and every row that hangs on it. The sub-accounts and transactions of a
// variable annuity or variable life policy go with it only when no other row of its table carries
// its account number (an empty number names no account and deletes none).
void DeleteProduct(db::Database &dbPELK, const ProductKey &key);

// Gives the product to another person under the target's next SequenceNo and re-keys what hangs on
// it. Returns the new SequenceNo; nullopt when the product is not there (nothing changes).
std::optional<int> MoveProduct(db::Database &dbPELK, const ProductKey &key, int targetClientId, int targetDependentId);

// Moves every transaction (SDEPOSIT) of one stock or fund holding to another, keeping dates,
// numbers and amounts. Returns the number of rows moved.
qint64 MoveDeposits(db::Database &dbPELK, const ProductKey &from, const ProductKey &to);

// Renumbers the policy `key` from `oldNumber` (its number as stored) to `newNumber`: its premium
// payments (PPAY) and its receipts (PCRD rows of kind 1) that carry the old number take the new
// one, and `saveRow` (which posts the policy row with the new number) runs in the same write
// transaction, so that the policy and its rows never part. Only this policy's rows change: another
// client's policy of the same number keeps its payments. An empty old number names no rows.
// Database errors (a key clash in PPAY, a row changed by another user) propagate; nothing is
// changed then.
void RenumberPolicy(db::Database &dbPELK, const ProductKey &key, const QString &oldNumber, const QString &newNumber,
                    const std::function<void()> &saveRow);

// How many payments a year a policy paid in `mode` makes: 12 for "Bank Draft", "Monthly" and
// "Payroll Deduct.", 52 "Weekly", 26 "Bi-Weekly", 6 "Bi-Monthly", 4 "Quarterly", 2 "Semi-Annual",
// 1 "Annual" and "Lump Sum"; nullopt for "Other" and any other text, which have no fixed count.
std::optional<int> PaymentsPerYear(const QString &mode);

// The annual amount of a modal amount paid in `mode` (with an additional sum paid as often):
// 12 times for "Bank Draft", "Monthly" and "Payroll Deduct.", 52 "Weekly", 26 "Bi-Weekly",
// 6 "Bi-Monthly", 4 "Quarterly", 2 "Semi-Annual", 1 "Annual"; "Lump Sum" is the modal amount alone.
// nullopt (the annual amount stays as it is) for "Other", any other text, and a modal amount that
// is not above 0.
std::optional<db::Currency> AnnualFromModal(const QString &mode, db::Currency modal, db::Currency additional = {});

} // namespace products
