#include <QProcess>

#include <gtest/gtest.h>

#include "platform/db/database.h"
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
