/*
 * Checks that a client-data file whose TaxId columns are too narrow is widened in place, once,
 * without losing rows, indexes or keys. A helper builds such a file from the current catalogue
 * with the column type cut down. The test then takes that one file through three stages: a
 * read-only opening, an opening while another connection holds the write lock, and a normal
 * opening that does the work. The first two must leave the file narrow, because the last one
 * starts from it.
 */
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "shell/schema/catalogue.h"
#include "shell/schema/columnupdate.h"
#include "shell/schema/indexupdate.h"
#include "testsupport/support/tempdir.h"

namespace {

// A client-data file as an earlier version made it: TaxId of the three person tables held nine
// characters, too few for an employer identifier NN-NNNNNNN.
QString makeNarrowTaxIdFile(const testsupport::TempDir &dir)
{
    const QString file = dir.file("older.abs");
    db::Database d;
    d.create(file, 8192);
    // The table definition is taken by value, so narrowing its column changes this copy and not
    // the shared catalogue.
    for (db::TableDef t : schema::tables(schema::DatabaseId::ClientData)) {
        for (db::ColumnDef &c : t.columns)
            if (c.name == "TaxId")
                c.type = "VARCHAR(9)";
        d.createTable(t);
    }
    // '12-345678' has nine characters and just fills the narrow column; the full form '12-3456789'
    // needs ten.
    d.execute("INSERT INTO CLIENT (ClientID, DependentID, LastName, TaxId) VALUES (1, 0, 'Adams', '12-345678')");
    d.execute("INSERT INTO CLIENT (ClientID, DependentID, LastName, SSN) VALUES (2, 0, 'Baker', '123-45-6789')");
    d.execute("INSERT INTO DEPEND (ClientID, DependentID, LastName) VALUES (1, 1, 'Adams')");
    return file;
}

QString declaredType(db::Database &d, const QString &table, const QString &column)
{
    for (const db::ColumnInfo &c : d.columns(table))
        if (c.name == column)
            return c.declaredType;
    // An unknown column gives an empty type, so a comparison with a VARCHAR type fails instead of
    // passing unnoticed.
    return {};
}

const QStringList kNarrow = {"CLIENT.TaxId", "DEPEND.TaxId", "LCLIENT.TaxId"};

} // namespace

TEST(ColumnUpdate, AnOlderFilesTaxIdIsWidenedOnceKeepingRowsAndIndexes)
{
    testsupport::TempDir dir;
    const QString file = makeNarrowTaxIdFile(dir);

    {   // read-only: nothing changes
        db::Database d;
        d.open(file, QString(), 0, db::Database::Access::ReadOnly);
        EXPECT_EQ(schema::narrowColumns(d, schema::DatabaseId::ClientData), kNarrow);
        // Without write access the call returns an empty list and does not throw, although narrow
        // columns are still there.
        EXPECT_TRUE(schema::widenNarrowColumns(d, schema::DatabaseId::ClientData).isEmpty());
    }
    {   // another user holds the write lock: the file stays as it was
        db::Database holder;
        holder.open(file);
        db::Transaction lock(holder);
        db::Database d;
        d.open(file);
        // A short wait keeps the test quick, since the lock is not released until the call has
        // given up.
        d.setBusyTimeout(50);
        EXPECT_THROW(schema::widenNarrowColumns(d, schema::DatabaseId::ClientData), db::BusyError);
        lock.rollback();
        EXPECT_EQ(schema::narrowColumns(d, schema::DatabaseId::ClientData), kNarrow);
    }

    db::Database d;
    d.open(file);
    // The index names and fields are noted before the widening, because afterwards there is
    // nothing left to compare with.
    const QStringList indexesBefore = [&] {
        QStringList out;
        for (const db::IndexInfo &i : d.indexes("CLIENT"))
            out << i.name + ":" + i.fields.join(",");
        return out;
    }();
    // The returned list names the columns that were widened, in the same order in which
    // narrowColumns() reported them.
    EXPECT_EQ(schema::widenNarrowColumns(d, schema::DatabaseId::ClientData), kNarrow);
    EXPECT_TRUE(schema::narrowColumns(d, schema::DatabaseId::ClientData).isEmpty());
    EXPECT_EQ(declaredType(d, "CLIENT", "TaxId"), "VARCHAR(10)");
    EXPECT_EQ(declaredType(d, "LCLIENT", "TaxId"), "VARCHAR(10)");
    EXPECT_EQ(declaredType(d, "CLIENT", "SSN"), "VARCHAR(11)");
    QStringList indexesAfter;
    for (const db::IndexInfo &i : d.indexes("CLIENT"))
        indexesAfter << i.name + ":" + i.fields.join(",");
    EXPECT_EQ(indexesAfter, indexesBefore);
    EXPECT_TRUE(schema::outdatedIndexes(d, schema::DatabaseId::ClientData).isEmpty());
    EXPECT_EQ(d.scalar("SELECT SSN FROM CLIENT WHERE ClientID = 2").toString(), "123-45-6789");
    EXPECT_EQ(d.scalar("SELECT count(*) FROM DEPEND").toInt(), 1);

    // The full employer identifier now fits and is found through the index.
    db::Table client(d, "CLIENT");
    // The index is chosen before the table is opened, so findKey() below looks up TaxId values and
    // not the primary key.
    client.setIndexName("ByTaxId");
    client.open();
    ASSERT_TRUE(client.findKey({"12-345678"}));
    client.edit();
    client.field("TaxId").setString("12-3456789");
    client.post();
    // Finding the new value shows that the index followed the edit. It also puts the cursor on the
    // row whose LastName is read next.
    EXPECT_TRUE(client.findKey({"12-3456789"}));
    EXPECT_EQ(client.field("LastName").asString(), "Adams");
    // A primary key that still holds: a second client 1 is refused.
    EXPECT_THROW(d.execute("INSERT INTO CLIENT (ClientID, DependentID) VALUES (1, 0)"), db::Error);

    db::Database again;
    again.open(file);
    // A fresh connection finds the file already wide, so the update can be called at each opening
    // without repeating its work.
    EXPECT_TRUE(schema::widenNarrowColumns(again, schema::DatabaseId::ClientData).isEmpty());
}
