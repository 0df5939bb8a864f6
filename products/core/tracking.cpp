/*
 * Keeps the tracking items of products in UNDERW and their types in UWTYPES. An item is identified
 * by its person, SequenceNo, FileType and UWType, which the functions that add, delete or complete
 * one all bind through keyParams. The two query functions run nothing: they return an SQL text
 * with matching parameters for the caller to open. Because each item stores the id of its type,
 * SaveTrackingType has to rewrite the items when an id changes.
 */
#include "products/core/tracking.h"

#include "fieldnames/clientdata.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "shell/schema/codedvalues.h"

namespace products {

namespace {

// Dates go into statements as they are stored.
QVariant storedDate(const QDate &date)
{
    // An empty date becomes a null value and is stored as NULL. The ISO form, such as 2024-03-05,
    // also sorts as text in date order.
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant();
}

// The whole key of one item. The placeholder names must match those in keyParams, which supplies
// the values wherever this condition is used.
const QString KeyCondition = QStringLiteral(
    "ClientID = :cid AND DependentID = :did AND SequenceNo = :seq AND FileType = :ft AND UWType = :uwt");

QVariantMap keyParams(const TrackingItemKey &key)
{
    return {{QStringLiteral("cid"), key.clientId},
            {QStringLiteral("did"), key.dependentId},
            {QStringLiteral("seq"), key.sequenceNo},
            {QStringLiteral("ft"), key.fileType},
            {QStringLiteral("uwt"), key.uwType}};
}

// The item's own columns that the lists show (its notes and letter stay in the table: the lists
// only need to know whether there are notes).
const QString ItemColumns = QStringLiteral(
    "A.ClientID, A.DependentID, A.SequenceNo, A.FileType, A.UWType, A.Description, A.StartDate, A.StatusDate, "
    "A.CompleteDate, A.MergeClientID, A.MergeDependentID, A.UserName, A.LastChanged, "
    "CASE WHEN A.Notes IS NULL OR A.Notes = '' THEN 0 ELSE 1 END AS HasNotes");

// The work list's orders by index: the columns each one sorts by, named by their tables so that
// no name is ambiguous (both the person and the product have an AgentName; the order sorts by the
// product's, which is the one the agent filter looks at).
const std::array<const char *, TrackingOrders.size()> OrderColumns = {
    "A.ClientID, A.DependentID, A.SequenceNo", "D.Number", "D.ProductType", "A.FileType", "A.UWType",
    "A.Description", "A.StartDate", "A.StatusDate", "A.CompleteDate", "B.SearchName", "B.SSN", "B.PreferredPhone",
    "D.AgentName",
};

} // namespace

QDate TrackingStatusDate(const QDate &start, int statusDays)
{
    // A start of 2024-01-30 with 5 status days gives 2024-02-04. Without a start date there is no
    // status date, and the item is stored with both empty.
    return start.isValid() ? start.addDays(statusDays) : QDate();
}

QList<TrackingAddFailure> AddTrackingItems(db::Database &db, const TrackingItemKey &product, const QStringList &typeIds,
                                           const QString &description, const QDate &start)
{
    QList<TrackingAddFailure> failures;
    // Each type is looked up and inserted on its own, so one that fails is reported while the
    // others are still added. No transaction is opened here; an empty result means that every type
    // was stored.
    for (const QString &typeId : typeIds) {
        try {
            const QVariant days = db.scalar(QStringLiteral("SELECT StatusDays FROM UWTYPES WHERE TypeID = :t"),
                                            {{QStringLiteral("t"), typeId}});
            // Thrown to the handler just below, so a type deleted in the meantime is reported like
            // a failed insert.
            if (!days.isValid())
                throw db::Error(QStringLiteral("The tracking type %1 does not exist any more").arg(typeId));
            // The person, number and kind come from `product`; its own uwType is replaced for each
            // type.
            TrackingItemKey key = product;
            key.uwType = typeId;
            QVariantMap params = keyParams(key);
            params.insert(QStringLiteral("descr"), description);
            params.insert(QStringLiteral("start"), storedDate(start));
            params.insert(QStringLiteral("status"), storedDate(TrackingStatusDate(start, days.toInt())));
            db.execute(QStringLiteral("INSERT INTO UNDERW (ClientID, DependentID, SequenceNo, FileType, UWType, "
                                      "Description, StartDate, StatusDate) "
                                      "VALUES (:cid, :did, :seq, :ft, :uwt, :descr, :start, :status)"),
                       params);
        } catch (const db::Error &e) {
            failures.append({typeId, e.message()});
        }
    }
    return failures;
}

bool DeleteTrackingItem(db::Database &db, const TrackingItemKey &key)
{
    // False means that no row had this key, for example because the item was already deleted.
    return db.execute(QStringLiteral("DELETE FROM UNDERW WHERE ") + KeyCondition, keyParams(key)) > 0;
}

bool CompleteTrackingItem(db::Database &db, const TrackingItemKey &key, const QDate &date)
{
    QVariantMap params = keyParams(key);
    params.insert(QStringLiteral("done"), storedDate(date));
    // An empty `date` writes NULL, which TrackingListQuery treats as not completed, so the same
    // call can reopen an item.
    return db.execute(QStringLiteral("UPDATE UNDERW SET CompleteDate = :done WHERE ") + KeyCondition, params) > 0;
}

bool TrackingTypeInUse(db::Database &db, const QString &typeId)
{
    // Counts the items of every person and product, completed ones included.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM UNDERW WHERE UWType = :t"), {{QStringLiteral("t"), typeId}})
               .toLongLong() > 0;
}

void SaveTrackingType(db::Table &types, const QString &oldTypeId)
{
    db::Database &db = types.database();
    // The state and the new id are read before post(), while the record is still being edited;
    // afterwards the state could no longer tell an edit from an insert.
    const bool editing = types.state() == db::DataSet::State::Edit;
    // Opened before post() so that the changed type and its renamed items are committed together.
    // With only one of them stored, items would carry an id that UWTYPES lacks, and the joins of
    // both lists would drop them.
    db::Transaction tx(db);
    const QString newTypeId = types.field(UWTYPES::TypeID).asString();
    types.post();
    // Only an edit that really changed the id touches the items: going from "X1" to "X2" moves
    // each UNDERW row with "X1", whatever person or product it belongs to.
    if (editing && !oldTypeId.isEmpty() && newTypeId != oldTypeId)
        db.execute(QStringLiteral("UPDATE UNDERW SET UWType = :new WHERE UWType = :old"),
                   {{QStringLiteral("new"), newTypeId}, {QStringLiteral("old"), oldTypeId}});
    tx.commit();
}

SqlStatement ProductTrackingQuery(const TrackingItemKey &product)
{
    SqlStatement s;
    // These are inner joins: an item appears only if its person is in LCLIENT and its type in
    // UWTYPES.
    s.sql = QStringLiteral("SELECT ") + ItemColumns +
            QStringLiteral(", B.SearchName, C.TypeID, C.TypeName "
                           "FROM UNDERW A "
                           "JOIN LCLIENT B ON B.ClientID = A.ClientID AND B.DependentID = A.DependentID "
                           "JOIN UWTYPES C ON C.TypeID = A.UWType "
                           "WHERE A.ClientID = :cid AND A.DependentID = :did AND A.SequenceNo = :seq "
                           "AND A.FileType = :ft "
                           "ORDER BY A.StartDate");
    s.params = keyParams(product);
    // The statement lists all types of the product and has no :uwt, so the value that keyParams
    // adds is taken out to keep parameters and placeholders in step.
    s.params.remove(QStringLiteral("uwt"));
    return s;
}

std::optional<SqlStatement> TrackingListQuery(const TrackingListChoice &choice)
{
    // Must precede the array access below; an unknown category yields no statement at all.
    if (choice.category < 0 || choice.category >= int(schema::TrackingProductKinds.size()))
        return std::nullopt;
    const schema::CodeText &category = schema::TrackingProductKinds[std::size_t(choice.category)];
    // The list keeps the kind as a text code; its number serves both as the FileType to filter on
    // and as the choice of the product table.
    const int fileType = QString::fromLatin1(category.code.data(), qsizetype(category.code.size())).toInt();
    // The table comes from the fixed list of kinds, never from outside.
    const QString productTable = schema::productTableName(schema::ProductKind(fileType));

    SqlStatement s;
    // Person and product both have a Status and an AgentName, so aliases keep the result columns
    // apart. UWTypeDesc joins id and name, as in "X1-Exam", and COALESCE keeps the id when the
    // name is NULL.
    s.sql = QStringLiteral("SELECT ") + ItemColumns +
            QStringLiteral(", B.SearchName, B.SSN, B.PreferredPhone, B.PreferredPhoneName, "
                           "B.AgentName AS AgentNameClient, B.Home, B.Office, B.OfficeExt, B.Fax, B.Cellular, "
                           "B.Pager, B.Extra1, B.Extra2, B.Email, B.Status AS StatusClient, "
                           "C.TypeID, C.TypeName, "
                           "D.Number, D.ProductType, D.Status AS StatusProduct, D.AgentName, "
                           "A.UWType || '-' || COALESCE(C.TypeName, '') AS UWTypeDesc "
                           "FROM UNDERW A "
                           "JOIN LCLIENT B ON B.ClientID = A.ClientID AND B.DependentID = A.DependentID "
                           "JOIN UWTYPES C ON C.TypeID = A.UWType "
                           "JOIN ") +
            productTable +
            QStringLiteral(" D ON D.ClientID = A.ClientID AND D.DependentID = A.DependentID "
                           "AND D.SequenceNo = A.SequenceNo "
                           "WHERE A.FileType = :ft");
    // This filter belongs with the joined table: products in different tables may share a
    // SequenceNo, and without it an item of another kind could be matched to the wrong product.
    s.params.insert(QStringLiteral("ft"), fileType);
    // An unset choice means every type, while a set one is matched exactly, even if it is empty.
    // The agent choice below works the same way.
    if (choice.typeId) {
        s.sql += QStringLiteral(" AND A.UWType = :uwt");
        s.params.insert(QStringLiteral("uwt"), *choice.typeId);
    }
    // Both NULL and an empty text count as not completed.
    if (choice.hideCompleted)
        s.sql += QStringLiteral(" AND (A.CompleteDate IS NULL OR A.CompleteDate = '')");
    if (choice.agentName) {
        s.sql += QStringLiteral(" AND D.AgentName = :agent");
        s.params.insert(QStringLiteral("agent"), *choice.agentName);
    }
    // An index outside the list falls back to order 0. That order already sorts by person and
    // number, so it needs only UWType to separate equal rows; the others need the whole key.
    const int order = choice.order >= 0 && choice.order < int(OrderColumns.size()) ? choice.order : 0;
    s.sql += QStringLiteral(" ORDER BY ") + QString::fromLatin1(OrderColumns[std::size_t(order)]);
    // Rows equal in the chosen order keep one order from one refresh to the next.
    s.sql += order == 0 ? QStringLiteral(", A.UWType") : QStringLiteral(", A.ClientID, A.DependentID, A.SequenceNo, A.UWType");
    return s;
}

} // namespace products
