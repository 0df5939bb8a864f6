/*
 * Runs SQL queries against a person table in a temporary file and checks how values are stored and
 * typed, how named parameters are bound, how the read-only cursor moves, and how filters, sorts
 * and a master query narrow the rows. The fixture is built anew for each test, so SetUp creates
 * the file and its table before the body runs and no rows carry over. Rows are written with SQL
 * through one connection, then read back through a query's fields or as a single SQL value, so the
 * two ways of reading check each other.
 */
#include <QDate>

#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/tests/dbtestutil.h"
#include "testsupport/support/tempdir.h"

namespace {

class QueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        d.create(dir.file("q.abs"), 8192);
        d.createTable(dbtest::personTable());
    }

    // An income left out arrives as an invalid QVariant and stands for no amount. The filter test
    // relies on this: Brown has none and so fails Income >= 60.
    void addPerson(int id, int dep, const QString &last, const QVariant &income = {})
    {
        d.execute("INSERT INTO PERSON (ClientID, DependentID, LastName, Income) VALUES (:id, :dep, :last, :inc)",
                  {{"id", id}, {"dep", dep}, {"last", last}, {"inc", income}});
    }

    // Moves the caller's cursor: it starts again from the first row and leaves the data set at
    // eof, so a test that needs a certain row afterwards must go to it again.
    QStringList names(db::DataSet &ds)
    {
        QStringList out;
        ds.first();
        while (!ds.eof()) {
            out << ds.field("LastName").asString();
            ds.next();
        }
        return out;
    }

    // Declared before the connection because members are destroyed in reverse order: the
    // connection goes first, while the directory object still exists.
    testsupport::TempDir dir;
    db::Database d;
};

} // namespace

TEST_F(QueryTest, ValuesRoundTripThroughTheirStoredForms)
{
    const QDate dob(2024, 2, 29);
    const QTime call(13, 5, 9);
    const QDateTime changed(dob, call);
    d.execute("INSERT INTO PERSON (ClientID, DependentID, DOB, CallTime, LastChanged, Active, Income, Rate) "
              "VALUES (1, 0, :dob, :call, :changed, :active, :income, :rate)",
              {{"dob", dob},
               {"call", call},
               {"changed", changed},
               {"active", true},
               {"income", QVariant::fromValue(*db::Currency::parse(u"12.34567"))},
               {"rate", 0.125}});

    // As stored: text dates and times, 0/1, money to 4 decimals.
    db::Query raw(d, "SELECT DOB, CallTime, LastChanged, Active, Income, typeof(DOB) AS t FROM PERSON");
    raw.open();
    EXPECT_EQ(raw.field("DOB").storedValue(), QVariant(QStringLiteral("2024-02-29")));
    EXPECT_EQ(raw.field("CallTime").storedValue(), QVariant(QStringLiteral("13:05:09")));
    EXPECT_EQ(raw.field("LastChanged").storedValue(), QVariant(QStringLiteral("2024-02-29 13:05:09")));
    EXPECT_EQ(raw.field("Active").storedValue(), QVariant(qint64(1)));
    // The fifth decimal of 12.34567 is a 7, so four decimals give 12.3457.
    EXPECT_DOUBLE_EQ(raw.field("Income").storedValue().toDouble(), 12.3457);
    // typeof is answered by the engine itself, so this shows that the DATE column really holds
    // text and not a number that is formatted on reading.
    EXPECT_EQ(raw.field("t").asString(), QStringLiteral("text"));

    // Typed from the declared types of the columns.
    db::Query q(d, "SELECT * FROM PERSON");
    q.open();
    EXPECT_EQ(q.field("DOB").type(), db::FieldType::Date);
    EXPECT_EQ(q.field("DOB").asDate(), dob);
    EXPECT_EQ(q.field("CallTime").asTime(), call);
    EXPECT_EQ(q.field("LastChanged").asDateTime(), changed);
    EXPECT_TRUE(q.field("Active").asBoolean());
    EXPECT_EQ(q.field("Active").asString(), QStringLiteral("True"));
    // Units are ten-thousandths: 12.3457 * 10000 = 123457.
    EXPECT_EQ(q.field("Income").asCurrency().units(), 123457);
    EXPECT_DOUBLE_EQ(q.field("Rate").asFloat(), 0.125);
    // LastName was not among the inserted columns. A null reads as an empty string, so isNull() is
    // what tells it apart from an empty text.
    EXPECT_TRUE(q.field("LastName").isNull());
    EXPECT_EQ(q.field("LastName").asString(), QString());
    EXPECT_EQ(q.field("ClientID").asInteger(), 1);
    EXPECT_THROW(q.field("NoSuchField"), db::InvalidValueError);
    EXPECT_THROW(q.field("DOB").asInteger(), db::InvalidValueError);

    db::Query agg(d, "SELECT count(*) AS n, sum(Income) AS total FROM PERSON");
    agg.open();
    // An expression has no declared type to go by, so the field is Unknown; the as... methods
    // still convert its value, for the count and for the sum below.
    EXPECT_EQ(agg.field("n").type(), db::FieldType::Unknown);
    EXPECT_EQ(agg.field("n").asInteger(), 1);
    EXPECT_EQ(agg.field("total").asCurrency().units(), 123457);
}

TEST_F(QueryTest, ParametersAreNamedBoundAndChecked)
{
    addPerson(1, 0, "Smith");
    addPerson(2, 0, "Jones");
    db::Query q(d, "SELECT LastName FROM PERSON WHERE ClientID = :ClientID");
    q.setParam("clientid", 2); // names match without regard to case
    q.open();
    EXPECT_EQ(names(q), QStringList{"Jones"});

    db::Query missing(d, "SELECT LastName FROM PERSON WHERE ClientID = :Other");
    // A parameter without a value stops open(). Bound as null instead, it would match no row and
    // look like an empty result.
    EXPECT_THROW(missing.open(), db::InvalidValueError);
    EXPECT_FALSE(missing.isActive());

    db::Query positional(d, "SELECT LastName FROM PERSON WHERE ClientID = ?");
    EXPECT_THROW(positional.open(), db::InvalidValueError);

    db::Query update(d, "UPDATE PERSON SET LastName = :n WHERE ClientID > :min");
    // The quotes are part of the value. It is bound and never joined to the SQL text, so it is
    // stored as it stands, and the same text finds both rows again.
    update.setParams({{"n", "x' OR '1'='1"}, {"min", 0}});
    EXPECT_EQ(update.execute(), 2);
    EXPECT_EQ(d.scalar("SELECT count(*) FROM PERSON WHERE LastName = :n", {{"n", "x' OR '1'='1"}}).toLongLong(), 2);

    db::Query notSelect(d, "DELETE FROM PERSON");
    EXPECT_THROW(notSelect.open(), db::Error);
    EXPECT_EQ(d.scalar("SELECT count(*) FROM PERSON").toLongLong(), 2); // open() ran nothing
}

TEST_F(QueryTest, CursorMovesOverTheResultInItsOrder)
{
    db::Transaction tx(d);
    // Padding to three digits gives N001 to N150, so text order follows number order and N07
    // begins exactly the ten names N070 to N079.
    for (int i = 1; i <= 150; ++i)
        addPerson(i, 0, QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0')));
    tx.commit();
    db::Query q(d, "SELECT ClientID, LastName FROM PERSON ORDER BY ClientID DESC");
    q.open();
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.recordCount(), 150);
    EXPECT_EQ(q.field("ClientID").asInteger(), 150);
    EXPECT_EQ(q.recNo(), 1);
    // Record numbers count from 1 in the query's order. With the IDs falling from 150, record n
    // holds 151 - n, so record 100 holds 51.
    q.setRecNo(100);
    EXPECT_EQ(q.field("ClientID").asInteger(), 51);
    EXPECT_TRUE(q.next());
    EXPECT_EQ(q.recNo(), 101);
    q.last();
    // last() reports eof while the cursor still stands on a readable row, and the next() that
    // fails afterwards leaves it on record 150.
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.field("ClientID").asInteger(), 1);
    EXPECT_FALSE(q.next());
    EXPECT_EQ(q.recNo(), 150);
    EXPECT_TRUE(q.prior());
    EXPECT_EQ(q.field("ClientID").asInteger(), 2);
    EXPECT_TRUE(q.locate("LastName", "n07", {.caseInsensitive = true, .partialKey = true}));
    EXPECT_EQ(q.field("ClientID").asInteger(), 79); // the first of N079..N070 in this order
    EXPECT_TRUE(q.locate("ClientID", "14", {.partialKey = true}));
    EXPECT_EQ(q.field("ClientID").asInteger(), 149); // by its digits, the first in this order
    // Goes back to 79 so that the failed search that follows has a known row to stay on.
    EXPECT_TRUE(q.locate("LastName", "n07", {.caseInsensitive = true, .partialKey = true}));
    EXPECT_FALSE(q.locate("LastName", "zzz"));
    EXPECT_EQ(q.field("ClientID").asInteger(), 79); // stays
    EXPECT_THROW(q.edit(), db::Error);              // read only
}

TEST_F(QueryTest, FilterSortAndMasterLink)
{
    addPerson(1, 0, "Smith", 100);
    addPerson(1, 1, "Smith", 50);
    addPerson(2, 0, "adams", 75);
    addPerson(3, 0, "Brown");

    db::Query q(d, "SELECT * FROM PERSON");
    q.open();
    // Incomes of 100 and 75 pass; 50 does not, and a missing income never satisfies a comparison.
    q.setFilter("Income >= :min", {{"min", 60}});
    EXPECT_EQ(q.recordCount(), 2);
    // The flags are descending, then case-insensitive. Compared byte by byte, Smith would come
    // before adams, because capitals sort ahead of small letters.
    q.sortBy({{"LastName", false, true}});
    EXPECT_EQ(names(q), (QStringList{"adams", "Smith"}));
    q.sortBy({{"Income", true}});
    EXPECT_EQ(names(q), (QStringList{"Smith", "adams"}));
    EXPECT_THROW(q.setFilter("Income >= 'lots'"), db::InvalidValueError);
    EXPECT_EQ(q.recordCount(), 2); // the bad filter left the old one in force
    q.clearFilter();
    EXPECT_EQ(q.recordCount(), 4);

    // DISTINCT because client 1 has two rows in the table and must be a single master row.
    db::Query master(d, "SELECT DISTINCT ClientID FROM PERSON ORDER BY ClientID");
    db::Query detail(d, "SELECT DependentID, LastName FROM PERSON WHERE ClientID = :ClientID ORDER BY DependentID");
    master.open();
    // Nobody sets :ClientID by hand; its value comes from the master's current row. Client 1 gives
    // two detail rows, and client 2 gives one after master.next().
    detail.setMaster(&master, {"ClientID"});
    detail.open();
    EXPECT_EQ(detail.recordCount(), 2);
    master.next();
    EXPECT_EQ(detail.recordCount(), 1);
    EXPECT_EQ(detail.field("LastName").asString(), QStringLiteral("adams"));
    master.close();
    EXPECT_TRUE(detail.isEmpty()); // no master row, no detail rows
}

// Text reaches the file as its UTF-8 whatever its length or script; an empty text is an empty
// text.
TEST_F(QueryTest, TextIsBoundAsItsUtf8)
{
    // 1000 two-byte characters and three letters: 1003 QChars but 2003 bytes of UTF-8, so a length
    // counted in characters would cut the text short. It is also far beyond the declared
    // VARCHAR(10), which does not limit text written by SQL.
    const QString long1000 = QString(1000, QChar(0x00E9)) + QStringLiteral("end");
    const struct
    {
        int id;
        QString text;
    } cases[] = {{1, QStringLiteral("Smith")},
                 {3, QStringLiteral("")},
                 {4, QStringLiteral("Müller–Ødegård 日本 \U0001F600")},
                 {5, long1000}};
    for (const auto &c : cases)
        addPerson(c.id, 0, c.text);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(d.scalar("SELECT LastName FROM PERSON WHERE ClientID = :id", {{"id", c.id}}).toString(), c.text);
        // hex() shows the stored bytes, so a wrong encoding cannot hide behind a matching mistake
        // when the text is read back.
        EXPECT_EQ(d.scalar("SELECT hex(LastName) FROM PERSON WHERE ClientID = :id", {{"id", c.id}}).toString(),
                  QString::fromLatin1(c.text.toUtf8().toHex().toUpper()));
        EXPECT_EQ(d.scalar("SELECT count(*) FROM PERSON WHERE LastName = :t", {{"t", c.text}}).toInt(), 1);
    }
    EXPECT_EQ(d.scalar("SELECT count(*) FROM PERSON WHERE LastName IS NULL").toInt(), 0);
}

// Prepared statements are kept for reuse up to a limit: far more distinct texts than that, and
// the same text again and again between them, all run as they should.
TEST_F(QueryTest, ManyDistinctStatementsAndOneRepeatedStayCorrect)
{
    addPerson(1, 0, "Smith", 10);
    for (int i = 0; i < 1200; ++i) {
        // Each i makes a new SQL text with its own answer, 10 + i, so a statement wrongly reused
        // from another text would show at once.
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT Income + %1 FROM PERSON WHERE ClientID = :id").arg(i), {{"id", 1}})
                      .toInt(),
                  10 + i);
        EXPECT_EQ(d.scalar("SELECT LastName FROM PERSON WHERE ClientID = :id", {{"id", 1}}).toString(), "Smith");
    }
}

// Rows read one at a time read as the rows of an open query do, leave nothing open behind them,
// and are refused where the query's own filter or master would be left out.
TEST_F(QueryTest, RowsReadOneAtATimeAreTheRowsOfTheOpenQuery)
{
    addPerson(3, 0, "Carter", QVariant::fromValue(*db::Currency::parse(u"10.5")));
    addPerson(1, 1, "Adams", QVariant());
    // One unit below zero, the smallest negative amount, shows that neither the sign nor the last
    // decimal is lost.
    addPerson(2, 0, "Brown", QVariant::fromValue(*db::Currency::parse(u"-0.0001")));
    addPerson(9, 0, "Left out", 1.0);
    db::Query q(d, "SELECT ClientID, DependentID, LastName, Income FROM PERSON WHERE ClientID < :limit ORDER BY ClientID");
    q.setParam("limit", 5);
    QStringList seen;
    // The callback gets no arguments: it reads the current row through the query's own fields, by
    // name or by position counted from 0, so field(1) is DependentID. Adams has no income, which
    // reads as a currency of 0.
    q.forEachRow([&] {
        seen << QStringLiteral("%1/%2 %3 %4")
                    .arg(q.field("ClientID").asInteger())
                    .arg(q.field(1).asInteger())
                    .arg(q.field("LastName").asString(), q.field("Income").asCurrency().toString());
    });
    EXPECT_EQ(seen, QStringList({"1/1 Adams 0", "2/0 Brown -0.0001", "3/0 Carter 10.5"}));
    EXPECT_FALSE(q.isActive());

    // Opened as usual afterwards, on the same rows.
    q.open();
    EXPECT_EQ(names(q), QStringList({"Adams", "Brown", "Carter"}));
    q.close();

    // A failure inside the loop ends it with the query closed and the file free for writers.
    EXPECT_THROW(q.forEachRow([&] { throw db::Error(QStringLiteral("stop")); }), db::Error);
    EXPECT_FALSE(q.isActive());
    db::Database other;
    // A second connection makes the check real, since its delete needs the file's write lock.
    other.open(dir.file("q.abs"));
    EXPECT_EQ(other.execute("DELETE FROM PERSON WHERE ClientID = 9"), 1);

    // Nothing to read: the loop body never runs.
    q.setParam("limit", 0);
    int calls = 0;
    q.forEachRow([&] { ++calls; });
    EXPECT_EQ(calls, 0);

    // The limit is still 0, so there is no row to read: the refusal comes from the filter being
    // set, not from anything in the rows.
    q.setFilter("LastName = 'Adams'");
    EXPECT_THROW(q.forEachRow([] {}), db::Error);
}
