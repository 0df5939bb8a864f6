/*
 * Drives the table cursor against a real file: walking in index or sort order, ranges, key
 * searches, filters, master and detail links, edits with their events, and changes made underneath
 * an open table. Where order matters, the cursor's rows are compared with the same rows read by
 * plain SQL, so a paging mistake shows up as a difference. A second connection on the same file
 * stands for another user, and whether its write comes before edit() or between edit() and post()
 * decides if the change is read in or the post refused. The fixture gives each test a new file and
 * table.
 */
#include <functional>
#include <numeric>
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/db/tests/dbtestutil.h"
#include "platform/db/transaction.h"
#include "testsupport/support/tempdir.h"

namespace {

// A person as the tests write it; null members stay null.
struct P
{
    // Has no default because each row must name its client. Together with dep it forms the primary
    // key, so two rows for one client need different dep values.
    int id;
    int dep = 0;
    QVariant last = {};
    QVariant first = {};
    QVariant income = {};
};

class TableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        d.create(file(), 8192);
        d.createTable(dbtest::personTable());
    }

    // Also used by tests that open a second connection, which must reach the very file SetUp
    // created.
    QString file() const { return dir.file("t.abs"); }

    // Writes with SQL and not through a table, so field checks, width cutting and events play no
    // part in preparing the rows.
    void add(const P &p)
    {
        d.execute("INSERT INTO PERSON (ClientID, DependentID, LastName, FirstName, Income) "
                  "VALUES (:id, :dep, :last, :first, :inc)",
                  {{"id", p.id}, {"dep", p.dep}, {"last", p.last}, {"first", p.first}, {"inc", p.income}});
    }

    // A few hundred people in scrambled order, with duplicates, nulls and mixed letter case in
    // the ordered fields, so that every order crosses several pages of the cursor.
    void addCrowd(int n = 300)
    {
        // A fixed seed repeats the same shuffle on each run with the same standard library, so a
        // failure can be reproduced.
        std::mt19937 rng(7);
        std::vector<int> ids(static_cast<size_t>(n));
        std::iota(ids.begin(), ids.end(), 1);
        // Makes the order of insertion differ from the order of ClientID, so a walk by rowid
        // cannot pass for a walk by primary key.
        std::shuffle(ids.begin(), ids.end(), rng);
        const QStringList lasts = {"Smith", "smith", "Adams", "jones", "Brown", "Zimmer", "de Vries"};
        // One transaction commits the whole crowd at once; otherwise each insert would be a commit
        // of its own and far slower.
        db::Transaction tx(d);
        for (int id : ids) {
            // The dependent number follows from the ID, and the range test counts on it: client 30
            // gets 0, client 10 gets 1 and client 20 gets 2.
            P p{id, id % 3};
            // Last name, first name and income are left null at different steps, 11, 5 and 4, so
            // nulls occur alone and together; ID 220 is the first to lack all three.
            if (id % 11 != 0)
                p.last = lasts[id % lasts.size()];
            if (id % 5 != 0)
                p.first = QStringLiteral("F%1").arg(id % 17);
            // Just 13 different amounts, 0.5 to 12000.5, so many rows tie on income and their
            // order has to be settled by something else.
            if (id % 4 != 0)
                p.income = (id % 13) * 1000 + 0.5;
            add(p);
        }
        tx.commit();
    }

    // The key of the current row, as text.
    static QString key(db::DataSet &t)
    {
        // ClientID alone could be ambiguous: the scan test has both 150/0 and 150/9.
        return QStringLiteral("%1/%2").arg(t.field("ClientID").asInteger()).arg(t.field("DependentID").asInteger());
    }

    // Tests eof before reading, so an empty set gives an empty list. The cursor is left at the
    // end.
    static QStringList forward(db::DataSet &t)
    {
        QStringList out;
        t.first();
        while (!t.eof()) {
            out << key(t);
            t.next();
        }
        return out;
    }

    // Prepending turns the walk round again, so the result can be compared with the same list as
    // forward().
    static QStringList backward(db::DataSet &t)
    {
        QStringList out;
        t.last();
        while (!t.bof()) {
            out.prepend(key(t));
            t.prior();
        }
        return out;
    }

    // The same rows in the same order, read by plain SQL.
    QStringList expected(const QString &orderBy, const QString &where = QStringLiteral("1"), const QVariantMap &p = {})
    {
        // The condition and order are pasted into the SQL, so they must be fragments written in
        // the tests; values belong in p. Where sort keys can tie, the order given must end in
        // rowid, since SQL promises no order among equal rows and the comparison would be
        // unstable.
        db::Query q(d, QStringLiteral("SELECT ClientID, DependentID FROM PERSON WHERE %1 ORDER BY %2").arg(where, orderBy));
        q.setParams(p);
        q.open();
        return forward(q);
    }

    testsupport::TempDir dir;
    // Tables are locals of the test bodies, so they are gone before the connection they were built
    // on.
    db::Database d;
};

} // namespace

TEST_F(TableTest, CursorWalksEveryOrderBothWaysAcrossPages)
{
    addCrowd();
    struct Case
    {
        const char *name;
        QString index;
        QList<db::SortField> sort;
        QString orderBy;
    };
    // Each orderBy spells out in SQL what the index or sort should give. Rows with equal keys must
    // follow in ascending rowid, even where the sort itself descends, or the forward and backward
    // walks could disagree about ties.
    const Case cases[] = {
        {"no index: the order rows were added", QString(), {}, "rowid"},
        {"primary key", "idxPrimaryKey", {}, "ClientID, DependentID, rowid"},
        {"case-insensitive name with nulls and duplicates", "ByName", {},
         "LastName COLLATE NOCASE, FirstName COLLATE NOCASE, rowid"},
        {"currency with nulls", "ByIncome", {}, "Income, rowid"},
        {"descending sort", QString(), {{"Income", true}, {"LastName", false}}, "Income DESC, LastName, rowid"},
        {"descending case-insensitive", QString(), {{"LastName", true, true}}, "LastName COLLATE NOCASE DESC, rowid"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db::Table t(d, "PERSON");
        t.setIndexName(c.index);
        if (!c.sort.isEmpty())
            t.sortBy(c.sort);
        t.open();
        const QStringList want = expected(c.orderBy);
        // Without this, two empty lists would compare as equal, and the fixed positions used below
        // would lie outside the list.
        ASSERT_EQ(want.size(), 300);
        EXPECT_EQ(forward(t), want);
        EXPECT_EQ(backward(t), want);
        EXPECT_EQ(t.recordCount(), 300);

        // Record numbers: counted from either end, and after a jump into the middle.
        t.first();
        EXPECT_TRUE(t.bof());
        EXPECT_EQ(t.recNo(), 1);
        // moveBy() returns the number of rows it really moved. 149 steps from record 1 reach
        // record 150, which is want[149], since the list counts from 0.
        EXPECT_EQ(t.moveBy(149), 149);
        EXPECT_EQ(t.recNo(), 150);
        EXPECT_EQ(key(t), want[149]);
        t.last();
        EXPECT_TRUE(t.eof());
        EXPECT_EQ(t.recNo(), 300);
        EXPECT_FALSE(t.next());
        EXPECT_EQ(key(t), want[299]); // stays on the last row
        // Jumps to a row without stepping there. Record 217 is want[216], and prior() must then
        // find the rows before it and number them correctly, giving 216.
        t.setRecNo(217);
        EXPECT_EQ(key(t), want[216]);
        EXPECT_TRUE(t.prior());
        EXPECT_EQ(key(t), want[215]);
        EXPECT_EQ(t.recNo(), 216);
        // From record 2 the first prior() succeeds and reaches record 1. The second has nowhere to
        // go: it returns false and sets bof, with the cursor still on the first row.
        t.setRecNo(2);
        EXPECT_TRUE(t.prior());
        EXPECT_FALSE(t.prior());
        EXPECT_TRUE(t.bof());
        EXPECT_EQ(key(t), want[0]);
    }
}

TEST_F(TableTest, ScanSeesEveryUnchangedRowOnceWhileOthersWrite)
{
    addCrowd(200);
    db::Database other;
    other.open(file());
    db::Table t(d, "PERSON");
    t.setIndexName("idxPrimaryKey");
    t.open();
    QStringList seen;
    int step = 0;
    // No first() is needed, because opening has already put the cursor on the first row.
    while (!t.eof()) {
        seen << key(t);
        // IDs run from 1 without gaps, so at step 70 the cursor is on client 70: key 0/9 sorts
        // behind it, 150/9 and 180/0 ahead.
        if (++step == 70) {
            // Another user adds rows behind and ahead of the cursor and deletes one ahead.
            other.execute("INSERT INTO PERSON (ClientID, DependentID) VALUES (0, 9), (150, 9)");
            other.execute("DELETE FROM PERSON WHERE ClientID = 180");
        }
        t.next();
    }
    // Read after the other user's writes, so it holds 150/9 and lacks 180/0. It also holds 0/9,
    // which the scan had already passed; taking that out leaves 200 + 2 - 1 - 1 = 200 rows.
    QStringList want = expected("ClientID, DependentID");
    want.removeAll("0/9");
    EXPECT_EQ(seen, want);
    // removeDuplicates() returns how many entries it removed, so 0 means that no row came twice.
    EXPECT_EQ(seen.removeDuplicates(), 0);
    EXPECT_FALSE(seen.contains("0/9"));  // was added behind the cursor
    EXPECT_TRUE(seen.contains("150/9")); // was added ahead of it
    EXPECT_FALSE(seen.contains("180/0"));
}

TEST_F(TableTest, RangesOnTheIndexFields)
{
    addCrowd();
    db::Table t(d, "PERSON");
    t.setIndexName("idxPrimaryKey");
    t.open();
    EXPECT_THROW(db::Table(d, "PERSON").setRange({1}, {1}), db::Error); // not open

    struct Case
    {
        const char *name;
        QVariantList start, end;
        QString where;
    };
    // Both ends are included, and a key shorter than the index is a prefix: {30} covers each
    // dependent of client 30. Keys compare as a whole, not field by field: in the composite span
    // 11 is inside whatever its dependent, while 10/1 is below 10/2 and 20/2 is above 20/0,
    // leaving clients 11 to 19. A null start or an empty end leaves that side open, and a start
    // above the end gives no rows.
    const Case cases[] = {
        {"one owner (equal prefix)", {30}, {30}, "ClientID = 30"},
        {"one row (equal full key)", {30, 0}, {30, 0}, "ClientID = 30 AND DependentID = 0"},
        {"span of owners", {10}, {20}, "ClientID BETWEEN 10 AND 20"},
        {"composite span", {10, 2}, {20, 0}, "(ClientID > 10 OR (ClientID = 10 AND DependentID >= 2)) AND "
                                              "(ClientID < 20 OR (ClientID = 20 AND DependentID <= 0))"},
        {"open start", {QVariant()}, {5}, "ClientID <= 5"},
        {"open end", {295}, {}, "ClientID >= 295"},
        {"empty span", {20}, {10}, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the range of the case before on the same open table; nothing has to be
        // cancelled in between.
        t.setRange(c.start, c.end);
        EXPECT_TRUE(t.hasRange());
        const QStringList want = expected("ClientID, DependentID, rowid", c.where);
        EXPECT_EQ(forward(t), want);
        EXPECT_EQ(backward(t), want);
        EXPECT_EQ(t.recordCount(), want.size());
        EXPECT_EQ(t.isEmpty(), want.isEmpty());
    }
    // A range on a case-insensitive text index.
    t.setIndexName("ByName");
    EXPECT_FALSE(t.hasRange()); // a new order drops the range
    // Both ends are one name in different letter case. The index ignores case, so Smith and smith
    // are both inside, and as a prefix of the two index fields the key takes in any first name.
    t.setRange({"SMITH"}, {"smith"});
    EXPECT_EQ(forward(t), expected("LastName COLLATE NOCASE, FirstName COLLATE NOCASE, rowid",
                                   "LastName = 'smith' COLLATE NOCASE"));
    // Drops the range but not the index, so the whole crowd of 300 is back.
    t.cancelRange();
    EXPECT_EQ(t.recordCount(), 300);
    t.setIndexName(QString());
    EXPECT_THROW(t.setRange({1}, {2}), db::Error); // no index, no range
}

TEST_F(TableTest, FindKeyAndNearestOnCompositeTextAndNumberKeys)
{
    // By primary key the rows run 5/0, 5/1, 7/0, 12/0, 12/2. By name, ignoring case and with null
    // first, they run 12/2, 7/0, 5/0, 5/1, 12/0, and by income they happen to run the same way.
    add({5, 0, "Smith", "Anna", 100});
    add({5, 1, "Smith", "Bob", 200});
    add({7, 0, "adams", "Carl", 50});
    add({12, 0, "Young", QVariant(), 300});
    add({12, 2, QVariant(), "Dora", QVariant()});

    db::Table t(d, "PERSON");
    t.open();
    EXPECT_THROW(t.findKey({5}), db::Error); // no order, no key

    struct Case
    {
        const char *name;
        QString index;
        QVariantList key;
        // True calls findNearest(), and then found is not looked at.
        bool nearest;
        bool found;        // findKey's answer
        QString expected;  // the row the cursor is on afterwards
    };
    // Nearest is the first row at or after the key: {6} gives 7/0, {12, 1} gives 12/2, and an
    // income of 150 gives the 200 of 5/1. B passes adams and stops at the first Smith. Text is
    // converted to the field's type before the search, so "7" finds the number 7 and "$200.00" the
    // amount 200. A null key finds the row whose name is null.
    const Case cases[] = {
        {"integer key", "idxPrimaryKey", {12}, false, true, "12/0"},
        {"composite key", "idxPrimaryKey", {5, 1}, false, true, "5/1"},
        {"text for an integer key", "idxPrimaryKey", {"7"}, false, true, "7/0"},
        {"missing key leaves the cursor", "idxPrimaryKey", {6}, false, false, "5/0"},
        {"nearest integer", "idxPrimaryKey", {6}, true, true, "7/0"},
        {"nearest composite", "idxPrimaryKey", {12, 1}, true, true, "12/2"},
        {"nearest beyond the end is the last row", "idxPrimaryKey", {99}, true, true, "12/2"},
        {"text key ignoring case", "ByName", {"SMITH", "bob"}, false, true, "5/1"},
        {"nearest partial text", "ByName", {"smi"}, true, true, "5/0"},
        {"nearest past a letter case", "ByName", {"B"}, true, true, "5/0"},
        {"nearest on a number index", "ByIncome", {150}, true, true, "5/1"},
        {"currency key as text", "ByIncome", {"$200.00"}, false, true, "5/1"},
        {"null key", "ByName", {QVariant()}, false, true, "12/2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        t.setIndexName(c.index);
        // Gives each case the same starting row, so that a key not found can be seen to leave the
        // cursor there: 5/0 for the missing client 6.
        t.first();
        if (c.nearest)
            t.findNearest(c.key);
        else
            EXPECT_EQ(t.findKey(c.key), c.found);
        EXPECT_EQ(key(t), c.expected);
    }
    t.setIndexName("idxPrimaryKey");
    EXPECT_THROW(t.findNearest({"abc"}), db::InvalidValueError); // the table viewer then tries a number
    EXPECT_THROW(t.findKey({1, 2, 3}), db::InvalidValueError);   // more values than index fields
}

TEST_F(TableTest, LocateWithCaseAndPartialOptions)
{
    // Several names match in more than one row, and the first in index order wins: mcdonald
    // without regard to case fits clients 1 and 2 and must give 1.
    add({1, 0, "McDonald", "Ann"});
    add({2, 0, "MCDONALD", "Bea"});
    add({3, 0, "Mack", "Cy"});
    // Holds the wildcards of LIKE. Used as a pattern, the search text mc% would already stop at
    // client 1, McDonald; as plain text it fits just this row.
    add({4, 0, "mc%_", "Di"});
    // The digits of 52 start with 5 although the number is not 5, which separates a partial match
    // on a number from equality.
    add({52, 0, "Nash", "Ed"});
    db::Table t(d, "PERSON");
    t.setIndexName("idxPrimaryKey");
    t.open();
    struct Case
    {
        const char *name;
        QStringList fields;
        QVariantList values;
        db::LocateOptions options;
        int found; // ClientID, 0 for none
    };
    const Case cases[] = {
        {"exact", {"LastName"}, {"MCDONALD"}, {}, 2},
        {"exact misses another case", {"LastName"}, {"mcdonald"}, {}, 0},
        {"ignoring case", {"LastName"}, {"mcdonald"}, {.caseInsensitive = true}, 1},
        {"partial", {"LastName"}, {"Ma"}, {.partialKey = true}, 3},
        {"partial misses another case", {"LastName"}, {"MA"}, {.partialKey = true}, 0},
        {"partial ignoring case", {"LastName"}, {"mcd"}, {.caseInsensitive = true, .partialKey = true}, 1},
        {"pattern characters are plain text", {"LastName"}, {"mc%"}, {.caseInsensitive = true, .partialKey = true}, 4},
        {"several fields", {"LastName", "FirstName"}, {"mcdonald", "bea"}, {.caseInsensitive = true}, 2},
        {"number field", {"ClientID"}, {"3"}, {}, 3},
        {"number field misses a number it only starts", {"ClientID"}, {"5"}, {}, 0},
        {"partial number field by its digits", {"ClientID"}, {"5"}, {.partialKey = true}, 52},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starting on the last row shows two things: a miss leaves the cursor on client 52, and a
        // hit on an earlier row means the search covers the table from its beginning and not from
        // the cursor onward.
        t.last();
        EXPECT_EQ(t.locate(c.fields, c.values, c.options), c.found != 0);
        EXPECT_EQ(t.field("ClientID").asInteger(), c.found ? c.found : 52); // stays put when not found
    }
    EXPECT_THROW(t.locate("Nope", 1), db::InvalidValueError);
}

TEST_F(TableTest, FiltersSelectRowsWithBoundValues)
{
    addCrowd();
    db::Table t(d, "PERSON");
    t.setIndexName("ByName");
    t.open();
    struct Case
    {
        const char *name;
        QString filter;
        QVariantMap params;
        db::FilterOptions options;
        QString where;
    };
    // The where text is the plain SQL meaning of the filter, and it differs where the filter has
    // rules of its own: a star at the end means "starts with" unless noPartialCompare is set, and
    // comparing with an empty text also accepts null. In the last case the doubled quote stands
    // for one quote inside the value, so the whole text is a name that nobody has.
    const Case cases[] = {
        {"number", "DependentID = 1", {}, {}, "DependentID = 1"},
        {"text and or", "LastName = 'Smith' OR (Income > 5000 AND NOT DependentID <> 2)", {}, {},
         "LastName = 'Smith' OR (Income > 5000 AND DependentID = 2)"},
        {"ignoring case", "LastName = 'SMITH'", {}, {.caseInsensitive = true}, "LastName = 'smith' COLLATE NOCASE"},
        {"starts with", "LastName = 'Sm*'", {}, {}, "substr(LastName, 1, 2) = 'Sm'"},
        {"literal star", "LastName = 'Sm*'", {}, {.noPartialCompare = true}, "LastName = 'Sm*'"},
        {"empty text matches null", "LastName = ''", {}, {}, "LastName IS NULL OR LastName = ''"},
        {"is null", "Income IS NULL", {}, {}, "Income IS NULL"},
        {"in list", "LastName IN ('Adams', 'jones')", {}, {}, "LastName IN ('Adams', 'jones')"},
        {"like", "FirstName LIKE 'f1%'", {}, {}, "FirstName LIKE 'f1%'"},
        {"parameter", "ClientID >= :lo AND ClientID < :hi", {{"lo", 100}, {"hi", 110}}, {}, "ClientID >= 100 AND ClientID < 110"},
        {"quoted field name", "\"ClientID\" = 7", {}, {}, "ClientID = 7"},
        {"value that looks like SQL stays a value", "LastName = 'x'' OR 1=1 --'", {}, {}, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        t.setFilter(c.filter, c.params, c.options);
        // The filter narrows the rows but leaves the ByName order in force, so the same order is
        // expected in each case.
        const QStringList want = expected("LastName COLLATE NOCASE, FirstName COLLATE NOCASE, rowid", c.where);
        EXPECT_EQ(forward(t), want);
        EXPECT_EQ(backward(t), want);
        EXPECT_EQ(t.recordCount(), want.size());
    }
    // These fail for different reasons: an unknown field, a missing operand, an unclosed quote or
    // bracket, a parameter without a value, an amount that cannot be read, and text after the end
    // of the expression.
    const char *bad[] = {"Nope = 1", "ClientID = ", "ClientID = 1 AND", "LastName = 'open", "(ClientID = 1",
                         "ClientID = :missing", "Income = 'not money'", "ClientID; DROP TABLE PERSON"};
    t.setFilter("DependentID = 1");
    for (const char *b : bad) {
        SCOPED_TRACE(b);
        EXPECT_THROW(t.setFilter(QString::fromUtf8(b)), db::InvalidValueError);
        EXPECT_EQ(t.filter(), QStringLiteral("DependentID = 1")); // the last good filter stays
    }
    // The last bad filter carried a second statement; the table still being there shows that it
    // was not run.
    EXPECT_TRUE(d.tableExists("PERSON"));
    t.clearFilter();
    EXPECT_EQ(t.recordCount(), 300);
}

TEST_F(TableTest, DetailFollowsItsMaster)
{
    db::TableDef sub;
    sub.name = "VANNSA";
    sub.columns = {{"Number", "VARCHAR(20)"}, {"CUSIP", "VARCHAR(9)"}, {"FundCode", "VARCHAR(6)"}, {"Units", "FLOAT"}};
    sub.indexes = {{"idxPrimaryKey", {"CUSIP", "FundCode", "Number"}, true, true}};
    d.createTable(sub);
    db::TableDef vann;
    vann.name = "VANN";
    vann.columns = {{"ClientID", "INTEGER"}, {"SequenceNo", "SMALLINT"}, {"Number", "VARCHAR(20)"}};
    vann.indexes = {{"idxPrimaryKey", {"ClientID", "SequenceNo"}, true, true}};
    d.createTable(vann);
    d.execute("INSERT INTO VANN VALUES (1, 1, 'A-1'), (1, 2, 'B-2'), (2, 1, NULL)");
    // Z goes in before C, so the expected order C, Z comes from the index and not from the order
    // of insertion.
    d.execute("INSERT INTO VANNSA VALUES ('A-1', 'Z', 'f', 1), ('B-2', 'Y', 'f', 2), ('A-1', 'C', 'f', 3)");

    db::Table master(d, "VANN");
    master.setIndexName("idxPrimaryKey");
    db::Table detail(d, "VANNSA");
    detail.setIndexName("idxPrimaryKey"); // ordered by CUSIP; linked by Number, which is not its first field
    // Number exists in both tables and carries the link. The master is opened first, so the detail
    // has a current row to follow as soon as it opens.
    detail.setMaster(&master, {"Number"});
    master.open();
    detail.open();
    // Walks the detail from its first row to the end, so each call also moves the detail's cursor.
    auto cusips = [&] {
        QStringList out;
        for (detail.first(); !detail.eof(); detail.next())
            out << detail.field("CUSIP").asString();
        return out;
    };
    int scrolls = 0;
    detail.afterScroll = [&](db::DataSet &) { ++scrolls; };
    EXPECT_EQ(cusips(), (QStringList{"C", "Z"}));
    master.next();
    EXPECT_EQ(cusips(), QStringList{"Y"});
    // The walks in cusips() scroll as well, so an exact count would say nothing about the link.
    EXPECT_GT(scrolls, 0);

    // A new detail row takes the master's value.
    detail.insert();
    detail.field("CUSIP").setString("X");
    detail.post();
    EXPECT_EQ(d.scalar("SELECT Number FROM VANNSA WHERE CUSIP = 'X'").toString(), QStringLiteral("B-2"));
    EXPECT_EQ(cusips(), (QStringList{"X", "Y"}));

    // A detail row in edit is posted before the detail follows the master.
    detail.first();
    detail.edit();
    detail.field("Units").setFloat(9.5);
    // Moves the link from B-2 back to A-1, which takes row X out of the detail. Its new Units can
    // therefore be checked just by SQL.
    master.prior();
    EXPECT_DOUBLE_EQ(d.scalar("SELECT Units FROM VANNSA WHERE CUSIP = 'X'").toDouble(), 9.5);
    EXPECT_EQ(cusips(), (QStringList{"C", "Z"}));

    master.last(); // a contract without a number has no sub-accounts
    EXPECT_TRUE(detail.isEmpty());
    master.setFilter("ClientID = 99");
    EXPECT_TRUE(detail.isEmpty()); // no master row, no detail rows
    master.clearFilter();
    master.first();
    // Without the link the detail shows the whole table again: three rows added by SQL and X.
    detail.clearMaster();
    EXPECT_EQ(detail.recordCount(), 4);
}

TEST_F(TableTest, PostCancelAndDeleteFireTheirEventsInOrder)
{
    add({1, 0, "One"});
    add({2, 0, "Two"});
    add({3, 0, "Three"});
    db::Table t(d, "PERSON");
    t.setIndexName("idxPrimaryKey");
    QStringList events;
    // The handler returned here outlives the call, so it copies the name pointer, which refers to
    // a string literal, and holds just the list by reference.
    auto log = [&](const char *name) { return [&events, name](db::DataSet &) { events << QString::fromLatin1(name); }; };
    t.beforeInsert = log("beforeInsert");
    t.onNewRecord = [&](db::DataSet &ds) {
        events << "onNewRecord";
        ds.field("DependentID").setInteger(0); // defaults are set here
    };
    t.beforeEdit = log("beforeEdit");
    t.beforePost = log("beforePost");
    t.afterPost = log("afterPost");
    t.beforeCancel = log("beforeCancel");
    t.afterCancel = log("afterCancel");
    t.beforeDelete = log("beforeDelete");
    t.afterDelete = log("afterDelete");
    t.afterScroll = log("afterScroll");
    t.afterOpen = log("afterOpen");
    t.open();
    // Opening puts the cursor on the first row, which counts as a scroll and is reported after the
    // open itself.
    EXPECT_EQ(events, (QStringList{"afterOpen", "afterScroll"}));

    events.clear();
    t.insert();
    EXPECT_EQ(t.state(), db::DataSet::State::Insert);
    t.field("ClientID").setInteger(4);
    t.post();
    // There is no afterScroll here: entering and posting a new row does not report one, even
    // though the cursor ends up on that row.
    EXPECT_EQ(events, (QStringList{"beforeInsert", "onNewRecord", "beforePost", "afterPost"}));
    EXPECT_EQ(t.field("ClientID").asInteger(), 4); // the cursor is on the new row
    EXPECT_EQ(d.scalar("SELECT DependentID FROM PERSON WHERE ClientID = 4").toLongLong(), 0);

    events.clear();
    // Moves from the new row 4 to row 2, which accounts for the afterScroll at the head of the
    // list below.
    t.findKey({2});
    t.edit();
    t.field("LastName").setString("Changed");
    t.cancel();
    EXPECT_EQ(events, (QStringList{"afterScroll", "beforeEdit", "beforeCancel", "afterCancel"}));
    EXPECT_EQ(t.field("LastName").asString(), QStringLiteral("Two"));
    EXPECT_EQ(d.scalar("SELECT LastName FROM PERSON WHERE ClientID = 2").toString(), QStringLiteral("Two"));

    events.clear();
    // The table holds clients 1 to 4 and the cursor is on 2. Removing it leaves three rows, and
    // the move to client 3 is reported as a scroll.
    t.remove();
    EXPECT_EQ(events, (QStringList{"beforeDelete", "afterDelete", "afterScroll"}));
    EXPECT_EQ(t.field("ClientID").asInteger(), 3); // on the row after the deleted one
    EXPECT_EQ(t.recordCount(), 3);

    // A handler that throws stops the operation.
    t.beforePost = [](db::DataSet &) { throw db::Error("refused"); };
    t.edit();
    t.field("LastName").setString("Nope");
    EXPECT_THROW(t.post(), db::Error);
    EXPECT_EQ(t.state(), db::DataSet::State::Edit); // still editing, nothing written
    EXPECT_EQ(d.scalar("SELECT LastName FROM PERSON WHERE ClientID = 3").toString(), QStringLiteral("Three"));
    t.cancel();
    t.beforeEdit = [](db::DataSet &) { throw db::Error("Record Locked"); };
    EXPECT_THROW(t.edit(), db::Error);
    // A refusal in beforeEdit comes before the edit has started, so there is nothing to cancel,
    // unlike after the refused post above.
    EXPECT_EQ(t.state(), db::DataSet::State::Browse);

    // Moving on posts a pending edit, the way a grid does.
    t.beforeEdit = nullptr;
    // The refusing handlers must go first: left in place, they would make the edit fail, and then
    // the post that next() performs.
    t.beforePost = nullptr;
    t.first();
    t.edit();
    t.field("LastName").setString("Moved");
    t.next();
    EXPECT_EQ(d.scalar("SELECT LastName FROM PERSON WHERE ClientID = 1").toString(), QStringLiteral("Moved"));
    EXPECT_THROW(t.field("LastName").setString("x"), db::Error); // not in edit
}

TEST_F(TableTest, ValuesKeepTheirTypesAndTextIsCutToItsWidth)
{
    db::Table t(d, "PERSON");
    t.open();
    t.insert();
    t.field("ClientID").setInteger(1);
    t.field("DependentID").setString("2");
    t.field("LastName").setString("Abcdefghijklmnop");                   // VARCHAR(10)
    // Seven letters and one character of two UTF-16 units make 9 units for a width of 8. A cut at
    // 8 would keep half of the pair, so the whole character is dropped and 7 letters remain.
    t.field("FirstName").setString(QString::fromUtf8("Abcdefg\xF0\x9F\x98\x80")); // a surrogate pair across the cut
    t.field("DOB").setDate(QDate(1960, 2, 29));
    t.field("CallTime").setString("9:05");
    // Milliseconds are dropped and not rounded: 23:59:59.999 comes back as 23:59:59 of the same
    // day, where rounding up would move it into the next year.
    t.field("LastChanged").setDateTime(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 999)));
    t.field("Active").setBoolean(true);
    // In units of a ten-thousandth this is 12345678.9, which rounds to 12345679.
    t.field("Income").setFloat(1234.56789);
    t.field("Rate").setString("0.5");
    // In a column with numeric affinity SQLite would turn this text into the number 42 and lose
    // the leading zeros.
    t.field("Notes").setString("0042"); // a memo that looks like a number
    // The length is passed because the first byte is zero, where a plain C string would end.
    t.field("Picture").setBlob(QByteArray("\x00\x01\x02", 3));
    t.post();

    // A second table has to read the row from the database, so the checks see what was stored and
    // not what the first table still holds.
    db::Table r(d, "PERSON");
    r.open();
    EXPECT_EQ(r.field("LastName").asString(), QStringLiteral("Abcdefghij"));
    EXPECT_EQ(r.field("FirstName").asString(), QStringLiteral("Abcdefg")); // never half a character
    EXPECT_EQ(r.field("DependentID").asInteger(), 2);
    EXPECT_EQ(r.field("DOB").asDate(), QDate(1960, 2, 29));
    EXPECT_EQ(r.field("DOB").asString(), QStringLiteral("1960-02-29"));
    EXPECT_EQ(r.field("CallTime").asTime(), QTime(9, 5));
    EXPECT_EQ(r.field("LastChanged").asDateTime(), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)));
    EXPECT_TRUE(r.field("Active").asBoolean());
    EXPECT_EQ(r.field("Income").asCurrency().units(), 12345679); // rounded to 4 decimals on the way in
    EXPECT_EQ(r.field("Income").asString(), QStringLiteral("1234.5679"));
    EXPECT_DOUBLE_EQ(r.field("Rate").asFloat(), 0.5);
    EXPECT_EQ(r.field("Notes").asString(), QStringLiteral("0042"));
    EXPECT_EQ(r.field("Picture").asBlob(), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(r.field("Picture").type(), db::FieldType::Blob);

    r.edit();
    struct Bad
    {
        const char *field;
        QVariant value;
    };
    // 40000 is above the 32767 of a 16-bit integer, and 1 << 40 is above the 2147483647 of a
    // 32-bit one. Text has to be valid as a whole: 12abc is not read as 12, and 30 February is
    // refused and not moved to March.
    const Bad bad[] = {
        {"DependentID", 40000},        // SMALLINT
        {"ClientID", qint64(1) << 40}, // INTEGER
        {"ClientID", "12abc"},
        {"DOB", "2023-02-30"},
        {"DOB", "yesterday"},
        {"CallTime", "25:00"},
        {"Active", "perhaps"},
        {"Income", "a lot"},
        {"Rate", "fast"},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.field);
        EXPECT_THROW(r.field(b.field).setValue(b.value), db::InvalidValueError);
    }
    // Empty input clears a non-text field; an invalid date clears it too.
    r.field("DOB").setString("");
    EXPECT_TRUE(r.field("DOB").isNull());
    r.field("Income").setString("  ");
    EXPECT_TRUE(r.field("Income").isNull());
    r.field("LastName").setString("");
    EXPECT_FALSE(r.field("LastName").isNull()); // empty text stays text
    // A default QTime is invalid and not midnight, so it clears the field.
    r.field("CallTime").setTime(QTime());
    r.post();
    EXPECT_EQ(d.scalar("SELECT count(*) FROM PERSON WHERE DOB IS NULL AND Income IS NULL AND CallTime IS NULL "
                       "AND LastName = ''")
                  .toLongLong(),
              1);
    // A null amount reads as zero money but as empty text, so code that must tell it from a real
    // zero has to ask isNull().
    EXPECT_EQ(r.field("Income").asCurrency(), db::Currency());
    EXPECT_EQ(r.field("Income").asString(), QString());
}

TEST_F(TableTest, AFieldRangeRefusesValuesOutsideItAndKeepsTheFieldAsItWas)
{
    db::Table t(d, "PERSON");
    t.setFieldRange("rate", 0, 100); // names in any letter case, set before the table opens
    t.open();
    t.insert();
    t.field("ClientID").setInteger(1);
    struct Case
    {
        const char *name;
        QVariant value;
        bool taken;
    };
    // Both limits belong to the range: 0 and 100 are taken, 100.0001 and -1 are not. Null is taken
    // too, so a range does not make a field required. Text is converted before it is checked, as
    // with "100".
    const Case cases[] = {
        {"lowest", 0.0, true},   {"highest", "100", true},    {"above", 150, false},
        {"below", -1, false},    {"just above", 100.0001, false}, {"null", QVariant(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from 50, so a refused value can be seen to leave it and an accepted one
        // to replace it.
        t.field("Rate").setFloat(50);
        if (c.taken) {
            t.field("Rate").setValue(c.value);
            // Compared as a double, because the text "100" is held as a number once the field has
            // taken it.
            EXPECT_EQ(t.field("Rate").value(), c.value.isNull() ? QVariant() : QVariant(c.value.toDouble()));
        } else {
            EXPECT_THROW(t.field("Rate").setValue(c.value), db::InvalidValueError);
            EXPECT_EQ(t.field("Rate").asFloat(), 50);
        }
    }
    try {
        t.field("Rate").setFloat(150);
    } catch (const db::InvalidValueError &e) {
        // The message uses the field's declared spelling, Rate, although the range was set under
        // "rate".
        EXPECT_EQ(e.message(), "150 is not a valid value for field Rate. The allowed range is 0 to 100");
    }
    t.clearFieldRange("Rate");
    t.field("Rate").setFloat(150);
    t.field("Income").setFloat(-5); // a range is the field's own
    t.post();
    EXPECT_EQ(t.field("Rate").asFloat(), 150);
}

TEST_F(TableTest, AutoIncIsNumberedOnPostAndReadBack)
{
    d.createTable(dbtest::queueTable());
    db::Table q(d, "LETTERQ");
    q.setIndexName("idxPrimaryKey");
    q.open();
    for (int i = 0; i < 3; ++i) {
        q.append();
        // The dates run backwards, 3, 2 and 1 May, while UniqueID counts up, so the order by key
        // is the reverse of the order of entry.
        q.field("DateToPrint").setDate(QDate(2024, 5, 3 - i));
        q.field("ClientID").setInteger(10 + i);
        q.post();
        // The number can be read straight after post(), with no refresh: the table fetches what
        // was assigned to the new row.
        EXPECT_EQ(q.field("UniqueID").asInteger(), i + 1);
    }
    q.first();
    EXPECT_EQ(q.field("ClientID").asInteger(), 12); // the earliest date comes first
}

TEST_F(TableTest, ARowChangedOrDeletedByAnotherUserIsNeverOverwritten)
{
    add({1, 0, "Original"});
    add({2, 0, "Second"});
    db::Database other;
    other.open(file());
    db::Table mine(d, "PERSON");
    mine.setIndexName("idxPrimaryKey");
    mine.open();
    db::Table theirs(other, "PERSON");
    theirs.setIndexName("idxPrimaryKey");
    theirs.open();

    // Both edit the same row; the later post meets a clear error and writes nothing.
    mine.edit();
    theirs.edit();
    theirs.field("FirstName").setString("Theirs");
    theirs.post();
    // The two users changed different fields, and still the post must fail: the conflict is judged
    // for the row as a whole, so nothing is merged.
    mine.field("LastName").setString("Mine");
    EXPECT_THROW(mine.post(), db::RecordChangedError);
    EXPECT_EQ(mine.state(), db::DataSet::State::Edit);
    EXPECT_EQ(d.scalar("SELECT LastName || '/' || FirstName FROM PERSON WHERE ClientID = 1").toString(),
              QStringLiteral("Original/Theirs"));
    mine.cancel();
    // cancel() gives up the edit, and refresh() then brings in the other user's version of the
    // row.
    mine.refresh();
    EXPECT_EQ(mine.field("FirstName").asString(), QStringLiteral("Theirs"));

    // A change made before the edit began is read in, not overwritten.
    theirs.edit();
    theirs.field("FirstName").setString("Again");
    theirs.post();
    // No refresh() comes before this: edit() itself picks up the newer row, so the later post
    // writes on top of "Again".
    mine.edit();
    EXPECT_EQ(mine.field("FirstName").asString(), QStringLiteral("Again"));
    mine.field("LastName").setString("Mine");
    mine.post();
    EXPECT_EQ(d.scalar("SELECT LastName || '/' || FirstName FROM PERSON WHERE ClientID = 1").toString(),
              QStringLiteral("Mine/Again"));

    // Deleted underneath an edit, and a delete of a row changed underneath.
    mine.edit();
    other.execute("DELETE FROM PERSON WHERE ClientID = 1");
    mine.field("LastName").setString("Lost");
    EXPECT_THROW(mine.post(), db::RecordDeletedError);
    mine.cancel();
    EXPECT_THROW(mine.edit(), db::RecordDeletedError); // and it knows at once on the next edit
    EXPECT_EQ(mine.field("ClientID").asInteger(), 2);   // moved on to the next row
    other.execute("UPDATE PERSON SET LastName = 'Renamed' WHERE ClientID = 2");
    // A delete is checked against the row as it was read, just like a post. Unlike edit(),
    // remove() does not read the change in first; it refuses, and the row stays.
    EXPECT_THROW(mine.remove(), db::RecordChangedError);
    EXPECT_EQ(d.scalar("SELECT count(*) FROM PERSON").toLongLong(), 1);
}

// A loop of edits reads a row again only when something could have changed it since the page
// of rows was read; whatever changed it, the change is read in and kept, never overwritten.
TEST_F(TableTest, ALoopOfEditsReadsInEveryChangeMadeSinceItsRowsWereRead)
{
    db::Database other;
    other.open(file());
    struct Case
    {
        const char *what;
        bool transaction;        // the loop runs inside a Transaction
        bool beforeTransaction;  // the change lands before the Transaction begins
        std::function<void()> change; // sets row 2's FirstName to "Changed"
    };
    const QString changeRow2 = QStringLiteral("UPDATE PERSON SET FirstName = 'Changed' WHERE ClientID = 2");
    const Case cases[] = {
        {"another connection's commit", false, false, [&] { other.execute(changeRow2); }},
        {"another connection's commit before the write lock was taken", true, true,
         [&] { other.execute(changeRow2); }},
        {"SQL of this connection", true, false, [&] { d.execute(changeRow2); }},
        {"another table on this connection", true, false,
         [&] {
             // A second cursor on the same connection shares its transaction, so no lock keeps the
             // two apart and the first table has to notice the change by other means.
             db::Table second(d, "PERSON");
             second.setIndexName("idxPrimaryKey");
             second.open();
             ASSERT_TRUE(second.findKey({2}));
             second.edit();
             second.field("FirstName").setString("Changed");
             second.post();
         }},
        {"another connection's commit after a COMMIT of the caller's own", true, false,
         [&] {
             // Ends the transaction that the loop is running in and so releases the write lock;
             // while that was held, the other connection could not have written.
             d.execute("COMMIT");
             other.execute(changeRow2);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one file, so each puts the same five rows back before it starts.
        d.execute("DELETE FROM PERSON");
        for (int id = 1; id <= 5; ++id)
            add({id, 0, "Last", "First"});
        db::Table mine(d, "PERSON");
        mine.setIndexName("idxPrimaryKey");
        mine.open();
        // The table is already open here, so the change comes after its rows were read but before
        // this connection begins its transaction.
        if (c.beforeTransaction)
            c.change();
        // An optional lets some cases run without a transaction, while in the others it lasts
        // beyond the loop to the commit below.
        std::optional<db::Transaction> tx;
        if (c.transaction)
            tx.emplace(d);
        for (mine.first(); !mine.eof(); mine.next()) {
            mine.edit();
            mine.field("LastName").setString("Edited");
            mine.post();
            // Runs the change once, after row 1 is posted and before the cursor moves to row 2, so
            // a copy of row 2 read earlier still says "First".
            if (!c.beforeTransaction && mine.field("ClientID").asInteger() == 1)
                c.change();
        }
        // In the case with a COMMIT of its own the transaction has already ended, so the
        // connection is asked whether there is still one to commit.
        if (tx && d.inTransaction())
            tx->commit();
        // Row 2 must show both changes, Edited/Changed. An overwritten change would leave
        // Edited/First, and a refused post would have thrown inside the loop.
        EXPECT_EQ(d.scalar("SELECT group_concat(x, ' ') FROM (SELECT LastName || '/' || FirstName AS x FROM PERSON "
                           "ORDER BY ClientID)")
                      .toString(),
                  QStringLiteral("Edited/First Edited/Changed Edited/First Edited/First Edited/First"));
    }

    // A savepoint rolled back takes back a row this table wrote: the next edit starts from the
    // row as it stands again.
    d.execute("DELETE FROM PERSON");
    add({1, 0, "Last", "First"});
    db::Table mine(d, "PERSON");
    mine.open();
    db::Transaction tx(d);
    {
        db::Transaction row(d);
        mine.edit();
        mine.field("FirstName").setString("Undone");
        mine.post();
        // Undoes just the inner level; the outer transaction stays open and is committed below.
        // This table wrote "Undone" itself, so a copy kept from its own post is out of date now,
        // although nobody else touched the row.
        row.rollback();
    }
    mine.edit();
    EXPECT_EQ(mine.field("FirstName").asString(), QStringLiteral("First"));
    mine.field("LastName").setString("Kept");
    mine.post();
    tx.commit();
    EXPECT_EQ(d.scalar("SELECT LastName || '/' || FirstName FROM PERSON").toString(), QStringLiteral("Kept/First"));

    // A change of this connection's own made while the row is in edit still fails the post.
    mine.edit();
    // The edit has already begun, so this change comes too late to be read in. Had the update come
    // before edit(), the post would have gone through.
    d.execute("UPDATE PERSON SET FirstName = 'Underneath'");
    mine.field("LastName").setString("Lost");
    EXPECT_THROW(mine.post(), db::RecordChangedError);
    mine.cancel();
    EXPECT_EQ(d.scalar("SELECT LastName || '/' || FirstName FROM PERSON").toString(),
              QStringLiteral("Kept/Underneath"));
}

// Inside the caller's own write transaction a row held unchanged since it was read is written
// by its id alone; a change this connection makes underneath an edit must still fail the post.
TEST_F(TableTest, APostInsideAWriteTransactionStillMeetsAChangeMadeUnderneathItsEdit)
{
    struct Case
    {
        const char *what;
        std::function<void()> change; // sets row 1's FirstName to "Changed"
    };
    const Case cases[] = {
        {"SQL of this connection", [&] { d.execute("UPDATE PERSON SET FirstName = 'Changed' WHERE ClientID = 1"); }},
        {"another table on this connection",
         [&] {
             db::Table second(d, "PERSON");
             second.setIndexName("idxPrimaryKey");
             second.open();
             ASSERT_TRUE(second.findKey({1}));
             second.edit();
             second.field("FirstName").setString("Changed");
             second.post();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        d.execute("DELETE FROM PERSON");
        add({1, 0, "Last", "First"});
        add({2, 0, "Last", "First"});
        db::Table mine(d, "PERSON");
        mine.setIndexName("idxPrimaryKey");
        mine.open();
        db::Transaction tx(d);
        // The held path: the first row is written by its id alone.
        mine.edit();
        mine.field("LastName").setString("Written");
        mine.post();
        // Edits the same row again, now held from the post just made. The change then arrives
        // between edit() and post() over the connection that owns the write lock, so the lock
        // cannot keep it out; the post must find it.
        mine.edit();
        c.change();
        mine.field("LastName").setString("Lost");
        EXPECT_THROW(mine.post(), db::RecordChangedError);
        mine.cancel();
        // The refused post does not spoil the transaction: the first post and the change made
        // underneath are committed together, giving Written/Changed.
        tx.commit();
        EXPECT_EQ(d.scalar("SELECT LastName || '/' || FirstName FROM PERSON WHERE ClientID = 1").toString(),
                  QStringLiteral("Written/Changed"));
    }
}

TEST_F(TableTest, DuplicateKeyOnPostKeepsTheRowInInsert)
{
    add({1, 0, "Taken"});
    db::Table t(d, "PERSON");
    t.open();
    t.insert();
    t.field("ClientID").setInteger(1);
    t.field("DependentID").setInteger(0);
    EXPECT_THROW(t.post(), db::DuplicateKeyError);
    EXPECT_EQ(t.state(), db::DataSet::State::Insert);
    // The row is still in insert after the refusal, so correcting the key and posting again is
    // enough.
    t.field("ClientID").setInteger(2);
    t.post();
    EXPECT_EQ(t.recordCount(), 2);
}

TEST_F(TableTest, BookmarksRefreshAndEmptyTables)
{
    db::Table t(d, "PERSON");
    t.setIndexName("idxPrimaryKey");
    t.open();
    EXPECT_TRUE(t.isEmpty());
    // An empty table is at its beginning and its end at once, and record number 0 stands for
    // having no row.
    EXPECT_TRUE(t.bof());
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_EQ(t.recNo(), 0);
    EXPECT_FALSE(t.next());
    EXPECT_THROW(t.edit(), db::Error);
    EXPECT_THROW(t.remove(), db::Error);
    EXPECT_FALSE(t.bookmark().isValid());

    db::Transaction tx(d);
    for (int i = 1; i <= 100; ++i)
        add({i});
    tx.commit();
    // The rows were added by SQL while the table was open and empty, so it has to read again to
    // show them.
    t.refresh();
    EXPECT_EQ(t.recordCount(), 100);
    t.findKey({40});
    const db::Bookmark mark = t.bookmark();
    t.last();
    EXPECT_TRUE(t.gotoBookmark(mark));
    EXPECT_EQ(t.field("ClientID").asInteger(), 40);
    EXPECT_EQ(t.recNo(), 40);

    d.execute("DELETE FROM PERSON WHERE ClientID = 40");
    d.execute("INSERT INTO PERSON (ClientID, DependentID) VALUES (0, 0)");
    t.last();
    // A bookmark stands for a certain row and not for a position: with client 40 deleted, going to
    // it fails and does not settle for a neighbour.
    EXPECT_FALSE(t.gotoBookmark(mark));
    EXPECT_EQ(t.field("ClientID").asInteger(), 100); // stays
    t.findKey({39});
    d.execute("DELETE FROM PERSON WHERE ClientID = 39");
    t.refresh();
    EXPECT_EQ(t.field("ClientID").asInteger(), 41); // its row is gone: the next one
    // Clients 0 to 38 come before 41 now that 39 and 40 are gone. That is 39 rows, so 41 is record
    // 40.
    EXPECT_EQ(t.recNo(), 40);                        // the new row 0 counts now
    // 100 rows, less client 40, plus client 0, less client 39.
    EXPECT_EQ(t.recordCount(), 99);

    t.setRange({1}, {10});
    t.emptyTable(); // all rows, not only the range
    EXPECT_EQ(d.scalar("SELECT count(*) FROM PERSON").toLongLong(), 0);
    EXPECT_TRUE(t.isEmpty());
}

TEST_F(TableTest, ReadOnlyTablesAndUnknownNames)
{
    add({1});
    db::Table t(d, "PERSON");
    t.setReadOnly(true);
    t.open();
    EXPECT_THROW(t.edit(), db::Error);
    EXPECT_THROW(t.insert(), db::Error);
    EXPECT_THROW(t.remove(), db::Error);
    EXPECT_THROW(t.emptyTable(), db::Error);
    EXPECT_EQ(d.scalar("SELECT count(*) FROM PERSON").toLongLong(), 1);

    db::Table missing(d, "NOPE");
    EXPECT_THROW(missing.open(), db::Error);
    EXPECT_FALSE(missing.exists());
    db::Table badIndex(d, "PERSON");
    badIndex.setIndexName("ByNothing");
    EXPECT_THROW(badIndex.open(), db::InvalidValueError);
    EXPECT_FALSE(badIndex.isActive());
    // An unknown index fails at once on an open table, whereas on a closed one, as above, the name
    // is accepted and open() fails.
    EXPECT_THROW(t.setIndexName("ByNothing"), db::InvalidValueError);

    // Opened on a file opened read-only, writes fail with a message that says why, the engine's
    // words kept, and the row stays in edit.
    d.close();
    db::Database ro;
    ro.open(file(), QString(), 0, db::Database::Access::ReadOnly);
    db::Table r(ro, "PERSON");
    r.open();
    // edit() succeeds here, unlike on a table set to read-only: it is the file that refuses, and
    // not until post() tries to write.
    r.edit();
    r.field("LastName").setString("x");
    try {
        r.post();
        // Makes the test fail if the post goes through, since the checks in the catch block would
        // then be skipped without a word.
        ADD_FAILURE() << "posted into a read-only file";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("can only be read here"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("readonly"))) << e.message().toStdString();
    }
    EXPECT_EQ(r.state(), db::DataSet::State::Edit);
}

TEST_F(TableTest, ControlsCatchUpOnceAfterALoopButHandlersRunEveryStep)
{
    addCrowd(100);
    db::Table t(d, "PERSON");
    t.setIndexName("idxPrimaryKey");
    t.open();
    int scrolledSignals = 0;
    int rowsSignals = 0;
    int handlerCalls = 0;
    // The signals are what controls listen to, and disableControls() holds them back. The
    // afterScroll handler belongs to the program's own logic and keeps running. It is set after
    // open(), so the scroll made by opening is not counted.
    QObject::connect(&t, &db::DataSet::scrolled, [&] { ++scrolledSignals; });
    QObject::connect(&t, &db::DataSet::rowsChanged, [&] { ++rowsSignals; });
    t.afterScroll = [&](db::DataSet &) { ++handlerCalls; };

    t.disableControls();
    for (t.first(); !t.eof(); t.next()) {
        t.edit();
        t.field("Rate").setFloat(1.5);
        t.post();
    }
    EXPECT_EQ(scrolledSignals, 0);
    EXPECT_EQ(rowsSignals, 0);
    // One call for each of the 100 rows the loop stops on; the posts in between add none.
    EXPECT_EQ(handlerCalls, 100);
    t.enableControls();
    // The held-back signals come as one of each kind, however many rows were visited or changed
    // meanwhile.
    EXPECT_EQ(scrolledSignals, 1);
    EXPECT_EQ(rowsSignals, 1);
    EXPECT_EQ(d.scalar("SELECT count(*) FROM PERSON WHERE Rate = 1.5").toLongLong(), 100);
}

TEST_F(TableTest, RollbackTakesBackWhatTheCursorShows)
{
    add({1, 0, "Kept"});
    db::Table t(d, "PERSON");
    t.setIndexName("idxPrimaryKey");
    t.open();
    {
        db::Transaction tx(d);
        t.edit();
        t.field("LastName").setString("Undone");
        t.post();
        t.insert();
        t.field("ClientID").setInteger(2);
        t.field("DependentID").setInteger(0);
        t.post();
        // Inside the transaction the table already counts its own uncommitted row.
        EXPECT_EQ(t.recordCount(), 2);
    } // an exception or an early return rolls back
    // No refresh() is called: the rollback alone must make the table give up the rows it was
    // showing, and the count falls from 2 to 1.
    EXPECT_EQ(t.recordCount(), 1);
    // The cursor was on the inserted row, which no longer exists, so the test goes to a known row
    // before it reads.
    t.first();
    EXPECT_EQ(t.field("LastName").asString(), QStringLiteral("Kept"));
    EXPECT_FALSE(t.next());
}
