/*
 * Checks the two updates that bring older client-data files up to date: remaking indexes that
 * differ from the catalogue and adding the guards that keep locked notes from being changed. The
 * older files are made by creating the current tables and then undoing the newer feature. Both
 * updates return the names of what they changed, so an empty list means nothing was done, and a
 * second run must return one. The index test also reads the log through LogCapture, which swaps
 * the process-wide Qt message handler for as long as it lives.
 */
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "shell/schema/catalogue.h"
#include "shell/schema/indexupdate.h"
#include "testsupport/support/tempdir.h"

namespace {

// What the code under test says in the program's log while one of these lives.
class LogCapture
{
public:
    LogCapture()
    {
        // The lines are static because a Qt message handler is a plain function and cannot carry
        // an object. They are cleared here so that an earlier capture does not leak into this one,
        // which also means that only one capture may live at a time.
        s_lines.clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
            // Qt can call the handler from any thread that logs, so the list is touched only under
            // the mutex.
            QMutexLocker lock(&s_mutex);
            s_lines << QString::fromLatin1(context.category) + QStringLiteral(": ") + text;
        });
    }
    // The earlier handler must come back, or later messages would still be collected here after
    // the test has ended.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const
    {
        QMutexLocker lock(&s_mutex);
        // A copy is returned while the lock is held, so the caller can read it without the mutex.
        return s_lines;
    }

private:
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

// A client-data file as an earlier version made it: the person name indexes mind letter case.
QString makeOlderClientFile(const testsupport::TempDir &dir)
{
    const QString file = dir.file("older.abs");
    db::Database d;
    d.create(file, 8192);
    for (const db::TableDef &t : schema::tables(schema::DatabaseId::ClientData))
        d.createTable(t);
    for (const char *table : {"CLIENT", "DEPEND"}) {
        // In the file an index carries its table's name, as in "CLIENT.ByName", because SQLite
        // index names are shared by the whole database. The new index has the same name and fields
        // but no case-insensitive collation, and that is what makes it outdated.
        d.execute(QStringLiteral(R"(DROP INDEX "%1.ByName")").arg(table));
        d.execute(QStringLiteral(R"(CREATE INDEX "%1.ByName" ON "%1" ("LastName", "FirstName", "MI"))").arg(table));
    }
    int id = 0;
    // The names go in unsorted and with mixed case, as ids 1 to 4, so the order read back comes
    // from the index and not from the insertion.
    for (const char *name : {"carter", "Adams", "baker", "Baker"})
        d.execute("INSERT INTO CLIENT (ClientID, LastName, FirstName) VALUES (:id, :n, 'F')", {{"id", ++id}, {"n", name}});
    return file;
}

QStringList namesByIndex(db::Database &d)
{
    db::Table t(d, "CLIENT");
    // With this index chosen, walking from first() to eof() gives the rows in index order, which
    // makes the collation visible.
    t.setIndexName("ByName");
    t.open();
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t.field("LastName").asString();
    return out;
}

const QStringList kOlderIndexes = {"CLIENT.ByName", "DEPEND.ByName"};

} // namespace

TEST(IndexUpdate, AnOlderFilesIndexesAreMadeAnewOnceWithWriteAccess)
{
    testsupport::TempDir dir;
    const QString file = makeOlderClientFile(dir);

    // Read-only, nothing changes.
    {
        db::Database d;
        d.open(file, QString(), 0, db::Database::Access::ReadOnly);
        EXPECT_EQ(schema::outdatedIndexes(d, schema::DatabaseId::ClientData), kOlderIndexes);
        // Without write access the update returns an empty list instead of throwing, and the next
        // line shows the indexes are still outdated.
        EXPECT_TRUE(schema::updateOutdatedIndexes(d, schema::DatabaseId::ClientData).isEmpty());
        EXPECT_EQ(schema::outdatedIndexes(d, schema::DatabaseId::ClientData), kOlderIndexes);
    }

    // Another user holds the write lock: the update gives up as the busy time-out ends and the
    // file stays as it was.
    {
        db::Database holder;
        holder.open(file);
        db::Transaction lock(holder);
        db::Database d;
        d.open(file);
        d.setBusyTimeout(50);
        EXPECT_THROW(schema::updateOutdatedIndexes(d, schema::DatabaseId::ClientData), db::BusyError);
        // The holder lets go before the check, which then reads the file as the failed update left
        // it.
        lock.rollback();
        EXPECT_EQ(schema::outdatedIndexes(d, schema::DatabaseId::ClientData), kOlderIndexes);
    }

    db::Database d;
    d.open(file);
    // Capital letters sort before small ones here, so "Baker" comes before "baker".
    EXPECT_EQ(namesByIndex(d), (QStringList{"Adams", "Baker", "baker", "carter"})); // case minded
    {
        LogCapture log;
        EXPECT_EQ(schema::updateOutdatedIndexes(d, schema::DatabaseId::ClientData), kOlderIndexes);
        // Both remade indexes are reported in one line. The assertion also protects the reads of
        // element 0 below.
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines()[0].contains("older.abs")) << log.lines()[0].toStdString();
        EXPECT_TRUE(log.lines()[0].contains("CLIENT.ByName, DEPEND.ByName")) << log.lines()[0].toStdString();
    }
    EXPECT_TRUE(schema::outdatedIndexes(d, schema::DatabaseId::ClientData).isEmpty());
    for (const db::IndexInfo &index : d.indexes("CLIENT")) {
        if (index.name == "ByName") {
            // One flag for each indexed field: LastName, FirstName and MI.
            EXPECT_EQ(index.caseInsensitive, (QList<bool>{true, true, true}));
        }
    }
    const QStringList order = namesByIndex(d);
    // "baker" and "Baker" are now equal in all three fields, so their order is not fixed. Only the
    // first and last of the four names are checked.
    EXPECT_EQ(order.mid(0, 1), QStringList{"Adams"});
    EXPECT_EQ(order.mid(3), QStringList{"carter"});
    EXPECT_EQ(d.scalar("SELECT count(*) FROM CLIENT").toInt(), 4);

    // Once done, later openings find nothing to do and say nothing.
    db::Database again;
    again.open(file);
    LogCapture log;
    EXPECT_TRUE(schema::updateOutdatedIndexes(again, schema::DatabaseId::ClientData).isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(IndexUpdate, AFileMadeNowHasNothingOutdated)
{
    testsupport::TempDir dir;
    for (const schema::DatabaseId database : {schema::DatabaseId::ClientData, schema::DatabaseId::FundData}) {
        db::Database d;
        // The database number goes into the file name, so the two rounds do not meet in one file.
        d.create(dir.file(QStringLiteral("new%1.abs").arg(int(database))), 8192);
        for (const db::TableDef &t : schema::tables(database))
            d.createTable(t);
        EXPECT_TRUE(schema::outdatedIndexes(d, database).isEmpty());
    }
}

TEST(FrozenRowGuards, AnOlderClientFileGetsTheLockedNoteGuardOnce)
{
    testsupport::TempDir dir;
    const QString file = dir.file("older.abs");
    {
        db::Database d;
        d.create(file, 8192);
        for (db::TableDef t : schema::tables(schema::DatabaseId::ClientData)) {
            t.frozenRows = {}; // as files were made before notes were guarded
            d.createTable(t);
        }
        // The mark in NoteText is what makes this note a locked one. The row is written before any
        // guard exists.
        d.execute("INSERT INTO CNOTE (ClientID, DependentID, NoteDesc, NoteText) VALUES (1, 0, 'Final', :t)",
                  {{"t", QString::fromLatin1(schema::LockedNoteMark)}});
    }
    {
        db::Database readOnly;
        readOnly.open(file, QString(), 0, db::Database::Access::ReadOnly);
        EXPECT_TRUE(schema::installFrozenRowGuards(readOnly, schema::DatabaseId::ClientData).isEmpty());
    }
    db::Database d;
    d.open(file);
    // The result names tables, not single guards, and the second call finds the guard in place and
    // adds nothing.
    EXPECT_EQ(schema::installFrozenRowGuards(d, schema::DatabaseId::ClientData), QStringList{"CNOTE"});
    EXPECT_TRUE(schema::installFrozenRowGuards(d, schema::DatabaseId::ClientData).isEmpty());
    // The note is older than the guard, yet it can be neither deleted nor given another text.
    EXPECT_THROW(d.execute("DELETE FROM CNOTE"), db::FrozenRowError);
    EXPECT_THROW(d.execute("UPDATE CNOTE SET NoteText = 'x'"), db::FrozenRowError);
    EXPECT_NO_THROW(d.execute("UPDATE CNOTE SET ClientID = 2")) << "a move of its person takes the note along";
}
