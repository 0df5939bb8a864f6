// Product tracking without windows: the status date of a new item, adding several types at once
// where one is there already, the rename of a type that carries its items (or changes nothing),
// and the work list's statement as a table of choices against a small book of items.

#include <optional>
#include <ostream>

#include <QDate>

#include <gtest/gtest.h>

#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "products/core/tracking.h"
#include "products/tests/productdata.h"

// GoogleTest finds a printer through the namespace of the type, so this one has to stand in the
// global namespace beside QString. The quotes make an empty string visible in a failure message.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace products;

namespace {

void addType(producttest::ProductData &data, const QString &id, const QString &name, int days)
{
    data.addRow("UWTYPES", {{"TypeID", id}, {"TypeName", name}, {"StatusDays", days}});
}

// The key values are inserted after the copy of more and replace equal names in it, so a caller
// can add columns but cannot change the key through more. A clashing type or client there would be
// lost silently.
void addItem(producttest::ProductData &data, int client, int seq, int kind, const QString &type, const QVariantMap &more = {})
{
    QVariantMap values = more;
    values.insert("ClientID", client);
    values.insert("DependentID", 0);
    values.insert("SequenceNo", seq);
    values.insert("FileType", kind);
    values.insert("UWType", type);
    data.addRow("UNDERW", values);
}

// Reads the first field of each row as text. Rows come in the statement's order, so a caller that
// expects several needs an ORDER BY. With no rows eof() holds at once and the list is empty.
QStringList column(db::Database &db, const QString &sql, const QVariantMap &params = {})
{
    db::Query q(db, sql);
    q.setParams(params);
    q.open();
    QStringList values;
    for (q.first(); !q.eof(); q.next())
        values << q.field(0).asString();
    return values;
}

} // namespace

TEST(TrackingStatusDate, CountsCalendarDaysFromTheStart)
{
    struct Case
    {
        const char *name;
        QDate start;
        int days;
        QDate expected;
    };
    // In the first case 11 of the 14 days reach 31 December and the other 3 end on 3 January. An
    // empty start gives an empty date, and two null QDates compare equal.
    const Case cases[] = {
        {"over the year end", QDate(2024, 12, 20), 14, QDate(2025, 1, 3)},
        {"the same day", QDate(2024, 5, 1), 0, QDate(2024, 5, 1)},
        {"into a leap day", QDate(2024, 2, 28), 1, QDate(2024, 2, 29)},
        {"no start, no status", QDate(), 14, QDate()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TrackingStatusDate(c.start, c.days), c.expected);
    }
}

TEST(TrackingItems, AddingAAndBWhereAExistsAddsBAndReportsA)
{
    producttest::ProductData data;
    addType(data, "A", "Attending physician", 14);
    addType(data, "B", "Blood profile", 30);
    // Stored without a status date, so a call that touched this item would show up as a date in
    // the comparison below.
    addItem(data, 7, 1, 1, "A", {{"Description", "first"}, {"StartDate", QDate(2024, 1, 2)}});

    // The key's type is left empty because the list of types supplies it, one item for each. The
    // type that fails does not stop the one after it.
    const QList<TrackingAddFailure> failures =
        AddTrackingItems(data.db(), {7, 0, 1, 1, {}}, {"A", "B"}, "Ordered", QDate(2024, 12, 20));

    // An assertion that ends the test, since the next lines index into the list.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].typeId, "A");
    EXPECT_FALSE(failures[0].message.isEmpty());
    // A stays as it was; B is new, its status date from its own days.
    EXPECT_EQ(column(data.db(), "SELECT UWType || ' ' || Description || ' ' || StartDate || ' ' || "
                                "COALESCE(StatusDate, '-') FROM UNDERW ORDER BY UWType"),
              (QStringList{"A first 2024-01-02 -", "B Ordered 2024-12-20 2025-01-19"}));
}

TEST(TrackingItems, CompleteAndDeleteActOnTheOneItemOfTheirKey)
{
    producttest::ProductData data;
    addType(data, "A", "Attending physician", 14);
    // The three items share client and type. The second differs from the first only in file type
    // and the third only in sequence number, so a statement that left out either part of the key
    // would change two rows.
    addItem(data, 7, 1, 1, "A");
    addItem(data, 7, 1, 2, "A"); // the annuity of the same number
    addItem(data, 7, 2, 1, "A");

    EXPECT_TRUE(CompleteTrackingItem(data.db(), {7, 0, 1, 1, "A"}, QDate(2025, 3, 4)));
    EXPECT_EQ(column(data.db(), "SELECT SequenceNo || '/' || FileType || ':' || COALESCE(CompleteDate, '') FROM UNDERW "
                                "ORDER BY SequenceNo, FileType"),
              (QStringList{"1/1:2025-03-04", "1/2:", "2/1:"}));
    EXPECT_TRUE(DeleteTrackingItem(data.db(), {7, 0, 1, 2, "A"}));
    // The second call finds no row, and false reports that.
    EXPECT_FALSE(DeleteTrackingItem(data.db(), {7, 0, 1, 2, "A"}));
    EXPECT_EQ(column(data.db(), "SELECT SequenceNo || '/' || FileType FROM UNDERW ORDER BY SequenceNo, FileType"),
              (QStringList{"1/1", "2/1"}));
    // Items 1/1 and 2/1 still use A. A completed item counts as use too, though here the open one
    // alone would be enough.
    EXPECT_TRUE(TrackingTypeInUse(data.db(), "A"));
    EXPECT_FALSE(TrackingTypeInUse(data.db(), "B"));
}

TEST(TrackingTypes, RenamingATypeCarriesEveryItemOfItAlong)
{
    producttest::ProductData data;
    addType(data, "APS", "Attending physician", 14);
    addType(data, "BLD", "Blood profile", 30);
    // The renamed type is used by two clients and two file types, so the update must not be
    // limited to one product. The BLD item beside them has to stay as it is.
    addItem(data, 7, 1, 1, "APS");
    addItem(data, 8, 1, 3, "APS");
    addItem(data, 8, 1, 3, "BLD");

    db::Table types(data.db(), "UWTYPES");
    // findKey searches by the chosen index, here the one on the type's code, so it is set before
    // the search.
    types.setIndexName("idxPrimaryKey");
    types.open();
    ASSERT_TRUE(types.findKey({"APS"}));
    types.edit();
    types.field("TypeID").setString("PHYS");
    // The field already holds the new code, so the old one is passed separately: it is what the
    // items are still stored under.
    SaveTrackingType(types, "APS");

    // Saving also posts the row, so the caller does not post again.
    EXPECT_EQ(types.state(), db::DataSet::State::Browse);
    EXPECT_EQ(column(data.db(), "SELECT TypeID FROM UWTYPES ORDER BY TypeID"), (QStringList{"BLD", "PHYS"}));
    EXPECT_EQ(column(data.db(), "SELECT UWType FROM UNDERW ORDER BY ClientID, UWType"),
              (QStringList{"PHYS", "BLD", "PHYS"}));
}

TEST(TrackingTypes, ARenameToACodeInUseChangesNeitherTheTypeNorItsItems)
{
    producttest::ProductData data;
    addType(data, "APS", "Attending physician", 14);
    addType(data, "BLD", "Blood profile", 30);
    addItem(data, 7, 1, 1, "APS");

    db::Table types(data.db(), "UWTYPES");
    types.setIndexName("idxPrimaryKey");
    types.open();
    ASSERT_TRUE(types.findKey({"APS"}));
    types.edit();
    types.field("TypeID").setString("BLD");
    // BLD has a row of its own in UWTYPES, so the renamed row cannot be stored.
    EXPECT_THROW(SaveTrackingType(types, "APS"), db::Error);

    // The row stays in edit for the person to put right; nothing was written.
    EXPECT_TRUE(types.isEditing());
    // Drops the typed code from the edit buffer. The checks after it read the stored rows through
    // queries of their own.
    types.cancel();
    EXPECT_EQ(column(data.db(), "SELECT TypeID FROM UWTYPES ORDER BY TypeID"), (QStringList{"APS", "BLD"}));
    EXPECT_EQ(column(data.db(), "SELECT UWType FROM UNDERW"), (QStringList{"APS"}));
}

TEST(TrackingTypes, ARenameWhoseItemsCannotFollowIsUndoneWhole)
{
    producttest::ProductData data;
    addType(data, "APS", "Attending physician", 14);
    addItem(data, 7, 1, 1, "APS");
    // An item left over from a type deleted long ago holds the new code on the same product.
    addItem(data, 7, 1, 1, "OLD");

    db::Table types(data.db(), "UWTYPES");
    types.setIndexName("idxPrimaryKey");
    types.open();
    ASSERT_TRUE(types.findKey({"APS"}));
    types.edit();
    // No type called OLD exists, so the type's own row could be renamed without a clash. The
    // failure comes only from the item, whose new key 7/0/1/1/OLD is already taken.
    types.field("TypeID").setString("OLD");
    EXPECT_THROW(SaveTrackingType(types, "APS"), db::Error);

    // The type's row is back under its old code as well: both changes stand or fall together, or
    // the items would be left with a type that no longer exists.
    EXPECT_EQ(column(data.db(), "SELECT TypeID FROM UWTYPES"), (QStringList{"APS"}));
    EXPECT_EQ(column(data.db(), "SELECT UWType FROM UNDERW ORDER BY UWType"), (QStringList{"APS", "OLD"}));
}

// ---- the work list's statement ---------------------------------------------------------------

namespace {

// Key order, number order and agent order all differ in this book, so a wrong sort shows. Name
// order equals key order, and start date order equals number order, so those pairs cannot be told
// apart by the result.
class TrackingListQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data.addPerson(1, 0, "Adams Al");
        data.addPerson(2, 0, "Baker Bo", {{"SSN", "222-22-2222"}});
        // The person's agent differs from the agent of the person's policy, Amy, which shows which
        // of the two columns a filter reads.
        data.addPerson(3, 0, "Cole Cy", {{"AgentName", "Person Agent"}});
        addType(data, "APS", "Attending physician", 14);
        addType(data, "X-1", "Exam-Blood", 7); // both the code and the name hold "-"
        data.addProduct("POLICY", 1, 0, 1, {{"Number", "P-300"}, {"AgentName", "Zed"}});
        data.addProduct("POLICY", 2, 0, 1, {{"Number", "P-100"}, {"AgentName", "O\"Brien"}});
        data.addProduct("POLICY", 3, 0, 1, {{"Number", "P-200"}, {"AgentName", "Amy"}});
        data.addProduct("ANNUITY", 1, 0, 1, {{"Number", "A-1"}});
        addItem(data, 1, 1, 1, "APS", {{"StartDate", QDate(2024, 3, 1)}});
        addItem(data, 2, 1, 1, "X-1", {{"StartDate", QDate(2024, 1, 1)}});
        addItem(data, 3, 1, 1, "APS", {{"StartDate", QDate(2024, 2, 1)}, {"CompleteDate", QDate(2024, 2, 9)}});
        addItem(data, 1, 1, 2, "APS"); // the annuity's item
        addItem(data, 9, 1, 1, "APS"); // a person missing from LCLIENT
        // If items without a type row were listed, P-100 would appear twice in the unfiltered
        // lists.
        addItem(data, 2, 1, 1, "GONE"); // a type missing from UWTYPES
    }

    // The account numbers the list shows, in its order.
    QStringList numbers(const TrackingListChoice &choice)
    {
        // A choice may give no statement at all. "(none)" keeps that apart from a statement that
        // runs and finds no rows.
        const std::optional<SqlStatement> s = TrackingListQuery(choice);
        if (!s)
            return {"(none)"};
        db::Query q(data.db(), s->sql);
        q.setParams(s->params);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.field("Number").asString();
        return out;
    }

    // GoogleTest builds a new fixture object for each test, so each starts with its own database
    // and the rows of SetUp.
    producttest::ProductData data;
};

} // namespace

TEST_F(TrackingListQueryTest, ChoicesGiveTheirRowsInTheirOrder)
{
    struct Case
    {
        const char *name;
        TrackingListChoice choice;
        QStringList expected;
    };
    // An empty optional means no filter. The braces in the table turn into that here, which keeps
    // the rows short.
    auto choice = [](int category, std::optional<QString> type, std::optional<QString> agent, bool hide, int order) {
        return TrackingListChoice{category, std::move(type), std::move(agent), hide, order};
    };
    // The category is one less than the file type: 0 lists items of file type 1, and 1 those of 2.
    // Category 4 still has a statement and returns no rows, while -1 and 5 have none. With
    // completed items hidden P-200 drops out, because its item was completed on 9 February.
    const Case cases[] = {
        {"open policies by key", choice(0, {}, {}, true, 0), {"P-300", "P-100"}},
        {"all policies by key", choice(0, {}, {}, false, 0), {"P-300", "P-100", "P-200"}},
        {"by number", choice(0, {}, {}, false, 1), {"P-100", "P-200", "P-300"}},
        {"by start date", choice(0, {}, {}, false, 6), {"P-100", "P-200", "P-300"}},
        {"by name", choice(0, {}, {}, false, 9), {"P-300", "P-100", "P-200"}},
        {"by the product's agent", choice(0, {}, {}, false, 12), {"P-200", "P-100", "P-300"}},
        {"a type whose code holds a dash", choice(0, QString("X-1"), {}, false, 0), {"P-100"}},
        {"the text before the dash is no type", choice(0, QString("X"), {}, false, 0), {}},
        {"an agent with a double quote", choice(0, {}, QString("O\"Brien"), false, 0), {"P-100"}},
        {"the person's agent is not the filter", choice(0, {}, QString("Person Agent"), false, 0), {}},
        {"type and agent together", choice(0, QString("APS"), QString("Amy"), false, 0), {"P-200"}},
        {"completed hidden under a filter", choice(0, QString("APS"), QString("Amy"), true, 0), {}},
        {"fixed annuities", choice(1, {}, {}, true, 0), {"A-1"}},
        {"a category without items", choice(4, {}, {}, true, 0), {}},
        {"an order out of range sorts by key", choice(0, {}, {}, false, 99), {"P-300", "P-100", "P-200"}},
        {"no category", choice(-1, {}, {}, true, 0), {"(none)"}},
        {"other assets are no category", choice(5, {}, {}, true, 0), {"(none)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(numbers(c.choice), c.expected);
    }
}

TEST_F(TrackingListQueryTest, RowsCarryTheirPersonTypeAndProductColumns)
{
    const std::optional<SqlStatement> s = TrackingListQuery({0, QString("X-1"), {}, true, 0});
    // The optional must hold a statement before it is dereferenced below.
    ASSERT_TRUE(s);
    db::Query q(data.db(), s->sql);
    q.setParams(s->params);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    // Code, dash and name joined. As both parts hold dashes, the code cannot be got back by
    // cutting this text at the first one.
    EXPECT_EQ(q.field("UWTypeDesc").asString(), "X-1-Exam-Blood");
    EXPECT_EQ(q.field("SearchName").asString(), "Baker Bo");
    EXPECT_EQ(q.field("SSN").asString(), "222-22-2222");
    // The column is filled from the policy; this person was stored without an agent.
    EXPECT_EQ(q.field("AgentName").asString(), "O\"Brien");
    EXPECT_EQ(q.field("StartDate").asDate(), QDate(2024, 1, 1));
    EXPECT_EQ(q.field("HasNotes").asInteger(), 0);
    EXPECT_EQ(q.field("ClientID").asInteger(), 2);
}
