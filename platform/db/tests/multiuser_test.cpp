#include <QProcess>

#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/db/tests/dbtestutil.h"
#include "platform/db/tests/peerwork.h"
#include "testsupport/support/tempdir.h"

// Several processes take numbers from one shared counter row at the same time, as users on a
// network share do: none may be lost and none given out twice.
TEST(MultiUser, ProcessesSharingAFileLoseNoUpdate)
{
    struct Case
    {
        const char *mode;
        QString key;
    };
    const Case cases[] = {{"edit", QString()}, {"counter", QStringLiteral("shared key")}};
    constexpr int PerWorker = 30;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        testsupport::TempDir dir;
        const QString file = dir.file("shared.abs");
        {
            db::Database d;
            d.create(file, 8192, c.key);
            d.createTable(dbtest::counterTable());
            d.execute("INSERT INTO CLIENTID VALUES (0, 0)");
            db::TableDef taken;
            taken.name = "TAKEN";
            taken.columns = {{"Number", "INTEGER"}, {"Worker", "VARCHAR(10)"}};
            taken.indexes = {{"idxPrimaryKey", {"Number"}, true, true}};
            d.createTable(taken);
        }
        QList<QProcess *> peers;
        for (const QString &worker : {QStringLiteral("peer1"), QStringLiteral("peer2")}) {
            auto *p = new QProcess;
            p->start(QStringLiteral(DB_TEST_PEER),
                     {QString::fromLatin1(c.mode), file, c.key.isEmpty() ? QStringLiteral("-") : c.key, worker,
                      QString::number(PerWorker)});
            ASSERT_TRUE(p->waitForStarted(10000));
            peers << p;
        }
        // This process is the third user, working at the same time.
        if (QString::fromLatin1(c.mode) == QLatin1String("edit"))
            dbpeer::takeNumbersByEdit(file, c.key, QStringLiteral("self"), PerWorker);
        else
            dbpeer::takeNumbersByCounter(file, c.key, QStringLiteral("self"), PerWorker);
        for (QProcess *p : peers) {
            EXPECT_TRUE(p->waitForFinished(120000));
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
            delete p;
        }
        db::Database d;
        d.open(file, c.key);
        EXPECT_EQ(d.scalar("SELECT LastClientID FROM CLIENTID").toLongLong(), 3 * PerWorker);
        EXPECT_EQ(d.scalar("SELECT count(DISTINCT Number) FROM TAKEN").toLongLong(), 3 * PerWorker);
        EXPECT_EQ(d.scalar("SELECT max(Number) FROM TAKEN").toLongLong(), 3 * PerWorker);
        EXPECT_EQ(d.scalar("SELECT count(*) FROM TAKEN WHERE Worker = 'peer2'").toLongLong(), PerWorker);
    }
}

// Another process changes rows while this one goes through them with edits, on a plain and on
// an encrypted file: a change made after the rows were read is read in and kept, one made while a
// row is in edit fails that row's post, and nothing is overwritten either way.
TEST(MultiUser, EditsThroughATableKeepAnotherProcesssChanges)
{
    auto peerExecutes = [](const QString &file, const QString &key, const QString &sql) {
        QProcess p;
        p.start(QStringLiteral(DB_TEST_PEER), {QStringLiteral("execute"), file, key.isEmpty() ? QStringLiteral("-") : key, sql});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    };
    for (const QString &key : {QString(), QStringLiteral("shared key")}) {
        SCOPED_TRACE(key.isEmpty() ? "plain" : "encrypted");
        testsupport::TempDir dir;
        const QString file = dir.file("shared.abs");
        db::Database d;
        d.create(file, 8192, key);
        d.createTable(dbtest::personTable());
        {
            db::Transaction tx(d);
            for (int id = 1; id <= 300; ++id)
                d.execute("INSERT INTO PERSON (ClientID, DependentID, Income) VALUES (:id, 0, 100)", {{"id", id}});
            tx.commit();
        }
        db::Table t(d, "PERSON");
        t.setIndexName("idxPrimaryKey");
        t.open();
        int conflicts = 0;
        for (t.first(); !t.eof(); t.next()) {
            const int id = t.field("ClientID").asInteger();
            if (id == 10) // ahead of the loop, in rows it has read already
                peerExecutes(file, key, "UPDATE PERSON SET Income = Income + 1000 WHERE ClientID IN (20, 250)");
            t.edit();
            if (id == 30) // while this row is in edit
                peerExecutes(file, key, "UPDATE PERSON SET Income = Income + 1000 WHERE ClientID = 30");
            t.field("Income").setCurrency(t.field("Income").asCurrency() + db::Currency::fromWhole(1));
            try {
                t.post();
            } catch (const db::RecordChangedError &) {
                ++conflicts;
                t.cancel();
            }
        }
        EXPECT_EQ(conflicts, 1);
        EXPECT_EQ(d.scalar("SELECT group_concat(x, ' ') FROM (SELECT ClientID || '=' || Income AS x FROM PERSON "
                           "WHERE ClientID IN (19, 20, 30, 250) ORDER BY ClientID)")
                      .toString(),
                  QStringLiteral("19=101 20=1101 30=1100 250=1101"));
        EXPECT_EQ(d.scalar("SELECT count(*) FROM PERSON WHERE Income = 101").toLongLong(), 297);
    }
}
