#pragma once

// Product tracking: the open steps of a product (underwriting requirements, paperwork, a
// follow-up due after so many days) kept as items of UNDERW, one per tracking type of UWTYPES,
// and the work list of those items across every client. Here is what the windows share without
// their widgets: the status date of a new item, adding, completing and deleting items by their
// key, the one door through which a tracking type is saved (a change of its code carries its
// items along), and the statements that list the items.
//
// Every value that comes from a person or a file goes into the statements as a bound parameter;
// the only names placed in SQL text are the product tables of the fixed category list and the
// columns of the fixed list of orders.

#include <array>
#include <optional>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace db {
class Database;
class Table;
} // namespace db

namespace products {

// The key of one tracking item: the product's key, its kind and the tracking type.
struct TrackingItemKey
{
    int clientId = 0;
    int dependentId = 0;
    int sequenceNo = 0;
    int fileType = 0; // the product's ProductKind
    QString uwType;   // UWTYPES.TypeID

    QVariantList values() const { return {clientId, dependentId, sequenceNo, fileType, uwType}; }
};

// The day to look at a new item again: `statusDays` calendar days after its start.
QDate TrackingStatusDate(const QDate &start, int statusDays);

// One type that could not be added to the product, with the database's own words.
struct TrackingAddFailure
{
    QString typeId;
    QString message;
};

// Adds one item per type in `typeIds` (in that order) to the product of `product` (its uwType is
// not used): the description and start date given, the status date from the type's StatusDays.
// Each item stands on its own: one that fails (the product has an item of that type already, the
// type is gone) is reported and the next is tried; the items added stay.
QList<TrackingAddFailure> AddTrackingItems(db::Database &db, const TrackingItemKey &product, const QStringList &typeIds,
                                           const QString &description, const QDate &start);

// Deletes the item; false when there was none.
bool DeleteTrackingItem(db::Database &db, const TrackingItemKey &key);
// Sets the item's completion date; false when there is no such item.
bool CompleteTrackingItem(db::Database &db, const TrackingItemKey &key, const QDate &date);
// Whether any item is of the type.
bool TrackingTypeInUse(db::Database &db, const QString &typeId);

// Posts the UWTYPES row in edit or insert on `types`, and when the row had the code `oldTypeId`
// before (an edit) and its code changed, gives every item of the old code the new one, all in one
// transaction: a refused code (one another type has) changes nothing, and no item is left behind
// with a code no type has. Throws db::Error; the row then stays in edit.
void SaveTrackingType(db::Table &types, const QString &oldTypeId);

// ---- the statements ----------------------------------------------------------------------------

struct SqlStatement
{
    QString sql;
    QVariantMap params;
};

// The items of one product with the person's name and the type's name, oldest start first;
// items whose person or type is missing are left out. Columns: the item's columns but its notes
// and letter, SearchName, TypeID, TypeName, and HasNotes (1 when the item has notes).
SqlStatement ProductTrackingQuery(const TrackingItemKey &product);

// The product categories of the work list are schema::TrackingProductKinds, by index: the
// entry's text, and its code, the kind the items must have (whose table is the product table).

// The entries of the work list's "&Order By", by index.
inline constexpr std::array<const char *, 13> TrackingOrders = {
    "ClientID;DependentID;SequenceNo", "Number", "ProductType", "FileType", "UWType", "Description", "StartDate",
    "StatusDate", "CompleteDate", "SearchName", "SSN", "PreferredPhone", "AgentName",
};

// The choices of the work list.
struct TrackingListChoice
{
    int category = 0;                 // index into TrackingProductKinds; out of range: no list
    std::optional<QString> typeId;    // none: "(No Filter)"
    std::optional<QString> agentName; // the product's agent; none: "(No Filter)"
    bool hideCompleted = true;
    int order = 0;                    // index into TrackingOrders; out of range: the first
};

// The work list's statement; nullopt without a valid category. Columns: the item's columns but
// its notes and letter; from LCLIENT ClientID, DependentID, SearchName, SSN, PreferredPhone,
// PreferredPhoneName, AgentNameClient (the person's agent), Home, Office, OfficeExt, Fax,
// Cellular, Pager, Extra1, Extra2, Email, StatusClient; TypeID, TypeName; from the product
// Number, ProductType, StatusProduct, AgentName (the product's agent, which the agent filter and
// the order "AgentName" use); UWTypeDesc ("UWType-TypeName") and HasNotes.
std::optional<SqlStatement> TrackingListQuery(const TrackingListChoice &choice);

} // namespace products
