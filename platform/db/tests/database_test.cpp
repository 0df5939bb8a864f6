/*
 * Runs the database layer against real files in a temporary folder and checks what a user of the
 * file would notice: what opens, what is refused, and what is left on disk afterwards. A typical
 * test creates a file, closes it by leaving a scope, and reads it back through a new connection,
 * so that results come from the file and not from a connection's memory. Files that the layer
 * would not make itself are written with the raw engine. Other users are played by second
 * connections, in a thread where a lock must be held meanwhile.
 */
#include <atomic>
#include <functional>
#include <chrono>
#include <latch>
#include <thread>

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// Must stand before the include, because the SQLCipher header declares its key functions only when
// this macro is defined.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/db/tests/dbtestutil.h"
#include "testsupport/support/filemode.h"
#include "testsupport/support/tempdir.h"

using namespace std::chrono_literals;

namespace {

// GoogleTest builds a new fixture object for each test, so each has its own TempDir and the
// default file name can be used again from test to test.
class DatabaseTest : public ::testing::Test
{
protected:
    testsupport::TempDir dir;

    QString path(const QString &name = QStringLiteral("data.abs")) const { return dir.file(name); }

    // A file made with the raw engine, the way a hostile sender would make one.
    void makeRawFile(const QString &file, const char *sql)
    {
        // sqlite3_open creates the file when there is none. The layer is bypassed on purpose: its
        // own execute refuses some of the SQL that these files need, such as CREATE VIRTUAL TABLE.
        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &h), SQLITE_OK);
        char *err = nullptr;
        const int rc = sqlite3_exec(h, sql, nullptr, nullptr, &err);
        // A failed script is reported without leaving the helper, so the message is still freed
        // and the handle closed. sqlite3_free accepts the null left by a script that succeeded.
        EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(h);
    }

    // Needs a database without a PERSON table, since the keys run from (1, 0) upwards and would
    // collide with rows already there. Each row carries a 512-byte picture and a note repeated
    // eight times, which gives the key change and compaction tests a file of many pages. The
    // single transaction spares a commit per row.
    void fillPeople(db::Database &d, int rows)
    {
        d.createTable(dbtest::personTable());
        db::Transaction tx(d);
        for (int i = 1; i <= rows; ++i)
            d.execute("INSERT INTO PERSON (ClientID, DependentID, LastName, Notes, Picture) "
                      "VALUES (:id, 0, :name, :notes, :pic)",
                      {{"id", i},
                       {"name", QStringLiteral("Name%1").arg(i)},
                       {"notes", QStringLiteral("SECRETNOTE %1 ").repeated(8)},
                       {"pic", QByteArray(512, char('a' + i % 26))}});
        tx.commit();
    }
};

} // namespace

TEST_F(DatabaseTest, OpenNeverCreatesAFile)
{
    db::Database d;
    // The engine creates an absent file by default, so a mistyped name would give the user a new
    // empty database instead of an error.
    EXPECT_THROW(d.open(path("missing.abs")), db::Error);
    EXPECT_FALSE(QFileInfo::exists(path("missing.abs")));
    EXPECT_THROW(d.open(QString()), db::Error);
    EXPECT_THROW(d.open(QStringLiteral("   ")), db::Error);
    EXPECT_THROW(d.open(dir.path()), db::Error); // a folder
    EXPECT_FALSE(d.isOpen());
}

TEST_F(DatabaseTest, EmptyFileIsRefusedInsteadOfOpenedAsANewDatabase)
{
    // A truncated copy of a database file: the engine alone would open it as a new, empty database.
    const QString empty = path("truncated.abs");
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    db::Database host;
    // The attach case needs a connection that is already open; the other cases make their own.
    host.create(path("host.abs"), 8192);
    struct Case
    {
        const char *name;
        std::function<void()> open;
    };
    // Each entry reaches the same empty file by another way in. openOrCreate is among them because
    // the file exists: creating a database there would hide that the content was lost.
    const Case cases[] = {
        {"plain", [&] { db::Database().open(empty); }},
        {"keyed, page size unknown", [&] { db::Database().open(empty, QStringLiteral("k")); }},
        {"keyed, page size given", [&] { db::Database().open(empty, QStringLiteral("k"), 8192); }},
        {"read-only", [&] { db::Database().open(empty, QString(), 0, db::Database::Access::ReadOnly); }},
        {"open or create", [&] { db::Database().openOrCreate(empty, 8192, QStringLiteral("k")); }},
        {"attached", [&] { host.attach(empty, QStringLiteral("other")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.open();
            ADD_FAILURE() << "opened";
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("is empty"))) << e.message().toStdString();
        }
        // The size also matters to the loop itself, since the next case relies on the file still
        // being empty.
        EXPECT_EQ(QFileInfo(empty).size(), 0); // nothing was written into it
    }
}

TEST_F(DatabaseTest, CreateRefusesToOverwriteAndKeepsItsPageSize)
{
    {
        db::Database d;
        d.create(path(), 16384);
        d.execute("CREATE TABLE T (x INTEGER)");
        d.execute("INSERT INTO T VALUES (1)");
    }
    db::Database d;
    EXPECT_THROW(d.create(path(), 8192), db::Error);
    d.open(path());
    // The size comes from the file: 16384 as first created, not the 8192 of the refused create.
    EXPECT_EQ(d.pageSize(), 16384);
    EXPECT_EQ(d.scalar("SELECT count(*) FROM T").toLongLong(), 1); // the refused create lost nothing
    // In this mode the engine uses a rollback journal and deletes it after each transaction, so no
    // separate write-ahead log has to travel with the database file.
    EXPECT_EQ(d.scalar("PRAGMA journal_mode").toString(), QStringLiteral("delete"));
    // SQLite takes only powers of two as page sizes, so 3000 is refused as a bad value, with an
    // error type of its own.
    EXPECT_THROW(db::Database().create(path("bad.abs"), 3000), db::InvalidValueError);
    EXPECT_THROW(db::Database().create(dir.file("no/such/folder/x.abs"), 8192), db::Error);
}

TEST_F(DatabaseTest, EncryptedFileCannotBeReadWithoutItsKey)
{
    {
        db::Database d;
        d.create(path(), 8192, QStringLiteral("correct horse"));
        fillPeople(d, 20);
    }
    // Nothing of the content is in the file in the clear.
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    EXPECT_FALSE(raw.contains("SECRETNOTE"));
    // A plain SQLite file begins with these words, so their absence shows that the header is
    // encrypted along with the rows.
    EXPECT_FALSE(raw.contains("SQLite format 3"));

    db::Database d;
    // Opening without a key reports a wrong key too, so that a caller can ask for one instead of
    // reporting a damaged file.
    EXPECT_THROW(d.open(path()), db::WrongKeyError);
    try {
        d.open(path(), QStringLiteral("wrong key"));
        FAIL() << "a wrong key opened the file";
    } catch (const db::WrongKeyError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("encryption key is wrong"))) << e.message().toStdString();
        // The fixed wording "encryption key is wrong" does not contain the phrase "wrong key", so
        // a match here could only come from the key that was passed in.
        EXPECT_FALSE(e.message().contains(QStringLiteral("wrong key"))); // the key itself is never shown
    }
    EXPECT_FALSE(d.isOpen());

    // The page size is found without being told.
    d.open(path(), QStringLiteral("correct horse"));
    EXPECT_EQ(d.pageSize(), 8192);
    EXPECT_EQ(d.scalar("SELECT count(*) FROM PERSON").toLongLong(), 20);
}

TEST_F(DatabaseTest, KeySetChangedAndRemovedWithCancelsLeavingTheFileWhole)
{
    {
        db::Database d;
        d.create(path(), 8192);
        // Three thousand rows of well over 500 bytes make the file large enough for progress to be
        // reported in several steps, which a cancel midway needs.
        fillPeople(d, 3000);
    }
    // Counts through a connection of its own that closes on return, so the answer depends on the
    // file and the given key alone and no handle stays open for the next key change.
    auto rowsUnder = [&](const QString &key) {
        db::Database d;
        d.open(path(), key);
        return d.scalar("SELECT count(*) FROM PERSON WHERE Notes LIKE 'SECRETNOTE%'").toLongLong();
    };
    // The progress callback returns true to go on and false to cancel. Reports of 0, 10 and 20
    // percent would end at 20, with all three recorded. The list is held by pointer and must
    // outlive the call.
    auto cancelMidway = [](QList<int> *seen) {
        return [seen](int percent) {
            seen->append(percent);
            return percent < 20; // cancel once a fifth is written
        };
    };
    struct Step
    {
        const char *name;
        QString from;
        QString to;
    };
    // The steps form a chain on one file: each starts from the key the step before it left, so
    // their order cannot change. An empty key stands for a plain file.
    const Step steps[] = {
        {"set", QString(), QStringLiteral("first key")},
        {"change", QStringLiteral("first key"), QStringLiteral("second key")},
        {"remove", QStringLiteral("second key"), QString()},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        db::Database d;
        d.open(path(), s.from);

        QList<int> seen;
        EXPECT_THROW(d.changeKey(s.to, cancelMidway(&seen)), db::CancelledError);
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_GE(seen.last(), 20); // the cancel came midway, not before the work began
        // A cancelled change must not cost the user the connection, and it must still report the
        // old state: not encrypted in the first step, encrypted in the other two.
        EXPECT_TRUE(d.isOpen());    // still open, under the old key
        EXPECT_EQ(d.isEncrypted(), !s.from.isEmpty());
        d.close();
        EXPECT_EQ(rowsUnder(s.from), 3000);
        // No work file may stay behind, neither after a cancel nor after a finished change.
        EXPECT_FALSE(QFileInfo::exists(path() + ".rekey"));
        if (!s.to.isEmpty()) {
            // In the first step the file is still plain at this point, so a key given for a plain
            // file has to be refused as a wrong key as well.
            EXPECT_THROW(rowsUnder(s.to), db::WrongKeyError);
        }

        d.open(path(), s.from);
        QList<int> progress;
        d.changeKey(s.to, [&](int p) {
            progress << p;
            return true;
        });
        EXPECT_EQ(progress.last(), 100);
        // Percentages may repeat but must not go back, since a progress bar follows them.
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        d.close();
        EXPECT_EQ(rowsUnder(s.to), 3000);
        if (!s.from.isEmpty()) {
            EXPECT_THROW(rowsUnder(s.from), db::WrongKeyError);
        }
        EXPECT_FALSE(QFileInfo::exists(path() + ".rekey"));
    }
    // Removed: an ordinary file again, with its page size.
    db::Database d;
    d.open(path());
    EXPECT_EQ(d.pageSize(), 8192);
}

TEST_F(DatabaseTest, WrongOldKeyChangesNothing)
{
    {
        db::Database d;
        d.create(path(), 8192, QStringLiteral("the key"));
        fillPeople(d, 5);
    }
    // The empty new key asks for the encryption to be removed. The old key has to be proved first,
    // or anyone could turn the file into a plain one without knowing it.
    EXPECT_THROW(db::Database::changeFileKey(path(), QStringLiteral("not the key"), QString()), db::WrongKeyError);
    db::Database d;
    d.open(path(), QStringLiteral("the key"));
    EXPECT_EQ(d.scalar("SELECT count(*) FROM PERSON").toLongLong(), 5);
}

TEST_F(DatabaseTest, FilesWithVirtualTablesTriggersOrViewsAreRefused)
{
    struct Case
    {
        const char *name;
        const char *sql;
    };
    // Names and spelling must not decide. The lower-case entry fails a check that looks for
    // capitals, and two triggers borrow the numbering trigger's name while doing something else:
    // one deletes rows, the other numbers column x although its name says UniqueID. A trigger is
    // therefore accepted only when its name, table, column and body agree.
    const Case cases[] = {
        {"fts3", "CREATE TABLE ok (x); CREATE VIRTUAL TABLE v USING fts3(x);"},
        {"rtree", "CREATE VIRTUAL TABLE r USING rtree(id, a, b);"},
        {"lower case", "create virtual table v using fts4(x);"},
        {"trigger deleting rows", "CREATE TABLE t (x); "
                                  "CREATE TRIGGER wipe AFTER INSERT ON t BEGIN DELETE FROM t; END;"},
        {"trigger under our name", "CREATE TABLE t (\"UniqueID\" AUTOINC); "
                                   "CREATE TRIGGER \"t.autoinc.UniqueID\" AFTER INSERT ON t BEGIN DELETE FROM t; END;"},
        {"our trigger's text on another column",
         "CREATE TABLE t (\"UniqueID\" AUTOINC, x); CREATE TRIGGER \"t.autoinc.UniqueID\" AFTER INSERT ON \"t\" FOR "
         "EACH ROW WHEN NEW.\"UniqueID\" IS NULL BEGIN UPDATE \"t\" SET \"x\" = (SELECT coalesce(max(\"x\"), 0) + 1 "
         "FROM \"t\") WHERE rowid = NEW.rowid; END;"},
        {"view", "CREATE TABLE t (x); CREATE VIEW slow AS SELECT randomblob(1000000000) FROM t;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own file, with spaces turned into hyphens: "lower case" becomes
        // hostile-lower-case.abs.
        const QString file = path(QStringLiteral("hostile-%1.abs").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        makeRawFile(file, c.sql);
        db::Database d;
        try {
            d.open(file);
            ADD_FAILURE() << "opened";
        } catch (const db::HostileFileError &e) {
            // The user may have several files in hand, so the message has to say which one was
            // refused.
            EXPECT_TRUE(e.message().contains(QFileInfo(file).fileName())) << e.message().toStdString();
        }
        EXPECT_FALSE(d.isOpen());

        db::Database host;
        host.openInMemory();
        EXPECT_THROW(host.attach(file, QStringLiteral("other")), db::HostileFileError);
        // The alias must not resolve any more. An attach that failed its check but left the file
        // joined would let later SQL reach the refused content.
        EXPECT_THROW(host.scalar("SELECT count(*) FROM other.sqlite_master"), db::Error); // detached again
    }
}

// A table of notes whose rows freeze once their text carries the mark "[L]".
db::TableDef frozenNotesTable(const QString &mark = QStringLiteral("[L]"))
{
    db::TableDef t;
    t.name = QStringLiteral("NOTE");
    t.columns = {{"OwnerID", "INTEGER"}, {"NoteDesc", "VARCHAR(40)"}, {"NoteText", "MEMO"}, {"KeyWords", "VARCHAR(64)"}};
    t.indexes = {{QStringLiteral("idxPrimaryKey"), {"OwnerID", "NoteDesc"}, true, true}};
    // The rule names the field to look in, the mark to look for, the fields that freeze and the
    // message to raise. OwnerID is left out of the frozen fields, so a frozen note can still be
    // moved to another owner.
    t.frozenRows = {QStringLiteral("NoteText"), mark, {QStringLiteral("NoteDesc"), QStringLiteral("NoteText"),
                                                      QStringLiteral("KeyWords")},
                    QStringLiteral("Record Locked")};
    return t;
}

TEST_F(DatabaseTest, FrozenRowsRefuseChangeAndDeleteWhateverPathRunsThem)
{
    const QString file = path(QStringLiteral("notes.abs"));
    {
        db::Database d;
        d.create(file, 4096);
        d.createTable(frozenNotesTable());
        // The doubled quote is SQL for a single one, so the stored text reads "final [L] it's
        // done", as compared further down.
        d.execute("INSERT INTO NOTE VALUES (1, 'open', 'draft', ''), (1, 'locked', 'final [L] it''s done', '')");
    }
    // Opened again: the file with the layer's guards is its own, not a hostile one.
    db::Database d;
    d.open(file);
    struct Case
    {
        const char *name;
        const char *sql;
        bool refused;
    };
    // The guard judges the row as it was before the statement. Emptying a text that holds the mark
    // is refused, although the new text has none, while adding the mark to 'draft' passes, because
    // the old text was still free. A DELETE over both rows fails as a whole because of the one
    // frozen row.
    const Case cases[] = {
        {"text of a frozen row", "UPDATE NOTE SET NoteText = 'changed' WHERE NoteDesc = 'locked'", true},
        {"description of a frozen row", "UPDATE NOTE SET NoteDesc = 'other' WHERE NoteDesc = 'locked'", true},
        {"key words of a frozen row", "UPDATE NOTE SET KeyWords = 'x' WHERE NoteDesc = 'locked'", true},
        {"text emptied", "UPDATE NOTE SET NoteText = NULL WHERE NoteDesc = 'locked'", true},
        {"frozen row deleted", "DELETE FROM NOTE WHERE NoteDesc = 'locked'", true},
        {"every row deleted", "DELETE FROM NOTE", true},
        {"owner moved", "UPDATE NOTE SET OwnerID = 2 WHERE NoteDesc = 'locked'", false},
        {"unfrozen row changed", "UPDATE NOTE SET NoteText = 'draft 2' WHERE NoteDesc = 'open'", false},
        {"unfrozen row frozen", "UPDATE NOTE SET NoteText = NoteText || ' [L]' WHERE NoteDesc = 'open'", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs in a transaction that is rolled back, so the next one finds both rows as
        // inserted, even after a change that was allowed.
        db::Transaction tx(d);
        if (c.refused) {
            try {
                d.execute(QString::fromLatin1(c.sql));
                ADD_FAILURE() << "not refused";
            } catch (const db::FrozenRowError &e) {
                // The caller sees the rule's own message, without any engine text around it.
                EXPECT_EQ(e.message(), QStringLiteral("Record Locked"));
            }
            EXPECT_EQ(d.scalar("SELECT NoteText FROM NOTE WHERE NoteDesc = 'locked'").toString(),
                      QStringLiteral("final [L] it's done"));
        } else {
            EXPECT_NO_THROW(d.execute(QString::fromLatin1(c.sql)));
        }
        tx.rollback();
    }

    // Through a cursor, as every window edits.
    db::Table t(d, QStringLiteral("NOTE"));
    t.open();
    // The test ends here when the row is not found, because the edit below would then fall on
    // whichever row the cursor stands on.
    ASSERT_TRUE(t.locate(QStringLiteral("NoteDesc"), QStringLiteral("locked")));
    t.edit();
    t.field(QStringLiteral("NoteText")).setString(QStringLiteral("rewritten"));
    EXPECT_THROW(t.post(), db::FrozenRowError);
    // The refused post leaves the edit pending; it is dropped before the same row is tried for
    // deletion.
    t.cancel();
    EXPECT_THROW(t.remove(), db::FrozenRowError);
    EXPECT_EQ(d.scalar("SELECT count(*) FROM NOTE").toLongLong(), 2);

    // SQL from outside cannot take the guards away.
    EXPECT_THROW(d.execute("DROP TRIGGER \"NOTE.frozen.delete\""), db::Error);
    EXPECT_THROW(d.execute("DROP TRIGGER \"NOTE.frozen.update\""), db::Error);
    // One guard covers updates and one covers deletes, and both must survive the two refused DROP
    // statements.
    EXPECT_EQ(d.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'").toLongLong(), 2);
    // With the whole table they go.
    EXPECT_NO_THROW(d.execute("DROP TABLE NOTE"));
    // SQLite drops a table's triggers together with the table, so the ban on dropping guards must
    // not stand in the way of that.
    EXPECT_EQ(d.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'").toLongLong(), 0);
}

TEST_F(DatabaseTest, FrozenRowsGoOnlyWithTheWorkThatRemovesTheirOwnerWhole)
{
    db::Database d;
    d.create(path(), 4096);
    d.createTable(frozenNotesTable());
    d.execute("INSERT INTO NOTE VALUES (1, 'a', 'x [L]', ''), (1, 'b', 'y', ''), (2, 'c', 'z [L]', '')");

    // Two rows belong to owner 1, the frozen 'a' and the free 'b', and the count returned covers
    // both. The table is named separately from the SQL because it is that table's guards which
    // have to step aside.
    EXPECT_EQ(d.executePastFrozenRows(QStringLiteral("NOTE"), QStringLiteral("DELETE FROM NOTE WHERE OwnerID = :o"),
                                      {{QStringLiteral("o"), 1}}),
              2);
    EXPECT_EQ(d.scalar("SELECT group_concat(NoteDesc) FROM NOTE").toString(), QStringLiteral("c"));
    // The guards are back at once.
    EXPECT_THROW(d.execute("DELETE FROM NOTE WHERE OwnerID = 2"), db::FrozenRowError);

    // A failure midway puts everything back, guards included.
    EXPECT_THROW(d.executePastFrozenRows(QStringLiteral("NOTE"), QStringLiteral("DELETE FROM NOTE WHERE NoSuchColumn = 1")),
                 db::Error);
    // The guards had to be out of the way when the statement failed, so their count shows that
    // they were restored along with the data.
    EXPECT_EQ(d.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'").toLongLong(), 2);
    EXPECT_THROW(d.execute("DELETE FROM NOTE"), db::FrozenRowError);
}

TEST_F(DatabaseTest, OlderFileGetsTheFrozenRowGuardsOfItsTable)
{
    // Stands in for a file created before its table had a rule: same columns and index, no guards.
    db::TableDef unguarded = frozenNotesTable();
    unguarded.frozenRows = {};
    db::Database d;
    d.create(path(), 4096);
    d.createTable(unguarded);
    d.execute("INSERT INTO NOTE VALUES (1, 'a', 'x [L]', '')");
    // The result says whether guards were put in. An empty rule has none to put in, so the answer
    // is false.
    EXPECT_FALSE(d.installFrozenRows(unguarded));

    EXPECT_TRUE(d.installFrozenRows(frozenNotesTable()));
    EXPECT_FALSE(d.installFrozenRows(frozenNotesTable())) << "made once";
    EXPECT_THROW(d.execute("DELETE FROM NOTE"), db::FrozenRowError);

    // A rule that changed replaces the guards of the old one.
    EXPECT_TRUE(d.installFrozenRows(frozenNotesTable(QStringLiteral("{L}"))));
    // Under the new mark the text 'x [L]' is no longer frozen, so this update passes. It would
    // fail if the old guards were still there. It also writes the new mark, which is what makes
    // the delete below fail.
    EXPECT_NO_THROW(d.execute("UPDATE NOTE SET NoteText = 'x {L}'"));
    EXPECT_THROW(d.execute("DELETE FROM NOTE"), db::FrozenRowError);
    // Still two, because the new guards take the place of the old pair instead of joining it.
    EXPECT_EQ(d.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'").toLongLong(), 2);
}

TEST_F(DatabaseTest, TriggersPosingAsFrozenRowGuardsAreRefused)
{
    // This is a delete guard in the layer's exact wording. The cases below depart from it in one
    // place each, so a refusal can be traced to that place. Each works on a copy, because
    // QString::replace changes the string it is called on.
    const QString guard = QStringLiteral(
        "CREATE TRIGGER \"t.frozen.delete\" BEFORE DELETE ON \"t\" FOR EACH ROW WHEN instr(OLD.\"x\", 'L') > 0 "
        "BEGIN SELECT RAISE(ABORT, 'Record Locked'); END;");
    struct Case
    {
        const char *name;
        QString sql;
    };
    // The last entry keeps a genuine body and hides a subquery between two ordinary comparisons in
    // the WHEN part. Checking only the name, the body or the ends of the condition would let it
    // through.
    const Case cases[] = {
        {"another deed in the body", QString(guard).replace("SELECT RAISE(ABORT, 'Record Locked');", "DELETE FROM t;")},
        {"another name", QString(guard).replace("t.frozen.delete", "t.frozen.delete2")},
        {"on another table", QString(guard).replace("ON \"t\"", "ON \"u\"")},
        {"after, not before", QString(guard).replace("BEFORE DELETE", "AFTER DELETE")},
        {"update guard that deletes",
         QString("CREATE TRIGGER \"t.frozen.update\" BEFORE UPDATE ON \"t\" FOR EACH ROW WHEN instr(OLD.\"x\", 'L') > 0 "
                 "AND (NEW.\"x\" IS NOT OLD.\"x\" OR (SELECT count(*) FROM t) > 0 OR NEW.\"x\" IS NOT OLD.\"x\") "
                 "BEGIN SELECT RAISE(ABORT, 'Record Locked'); END;")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("posing-%1.abs").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        // Table u is there for the guard moved to another table: the engine refuses to create a
        // trigger on a table that does not exist, and the file would never be made.
        makeRawFile(file, ("CREATE TABLE t (x); CREATE TABLE u (x); " + c.sql).toUtf8().constData());
        db::Database d;
        EXPECT_THROW(d.open(file), db::HostileFileError);
    }
    // The guard word for word opens.
    const QString file = path(QStringLiteral("genuine.abs"));
    makeRawFile(file, ("CREATE TABLE t (x); " + guard).toUtf8().constData());
    db::Database d;
    EXPECT_NO_THROW(d.open(file));
}

TEST_F(DatabaseTest, FilesWithTheLayersOwnNumberingTriggersOpen)
{
    // The check of triggers must accept the layer's own files whether plain or keyed, as it reads
    // the schema in both.
    for (const QString &key : {QString(), QStringLiteral("the key")}) {
        SCOPED_TRACE(key.toStdString());
        const QString file = path(key.isEmpty() ? QStringLiteral("plain.abs") : QStringLiteral("keyed.abs"));
        {
            db::Database d;
            d.create(file, 4096, key);
            d.createTable(dbtest::queueTable());
            // Makes sure the file really holds a trigger; without one, opening it would prove
            // nothing.
            ASSERT_EQ(d.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'").toLongLong(), 1);
        }
        db::Database d;
        d.open(file, key, 4096);
        d.execute("INSERT INTO LETTERQ (DateToPrint, ClientID) VALUES ('2024-01-02', 7)");
        // The numbering trigger still works after reopening: in an empty table the highest number
        // counts as 0, so the first row gets 1.
        EXPECT_EQ(d.scalar("SELECT UniqueID FROM LETTERQ").toLongLong(), 1);
        db::Database host;
        host.openInMemory();
        EXPECT_NO_THROW(host.attach(file, QStringLiteral("other"), key, 4096));
    }
}

TEST_F(DatabaseTest, NewFileIsTheUsersAloneAndAnExistingOneKeepsItsMode)
{
    // Held for the whole test, because the mode of a new file depends on the umask of the process,
    // which could differ from one machine to another.
    testsupport::UsualUmask umask;
    for (const QString &key : {QString(), QStringLiteral("the key")}) {
        SCOPED_TRACE(key.toStdString());
        const QString file = path(key.isEmpty() ? QStringLiteral("plain.abs") : QStringLiteral("keyed.abs"));
        {
            db::Database d;
            d.create(file, 4096, key);
            fillPeople(d, 3);
            // 0600 lets the owner read and write and gives nobody else access. It is checked after
            // rows were written, so later writes have not widened it.
            EXPECT_EQ(testsupport::modeOf(file), 0600);
        }
        testsupport::setMode(file, 0664);
        db::Database d;
        d.open(file, key, 4096);
        d.execute("DELETE FROM PERSON WHERE ClientID = 1");
        // A file shared within a group has to stay writable for the group after one of its users
        // has changed it.
        EXPECT_EQ(testsupport::modeOf(file), 0664);
    }
}

TEST_F(DatabaseTest, HugeFileNamesAreCutInMessages)
{
    // The name holds over two million characters, far beyond what file systems accept, so both
    // open and create have to fail and mention it.
    const QString huge = path(QString(2 * 1024 * 1024, u'x') + QStringLiteral(".abs"));
    for (int pass = 0; pass < 2; ++pass) {
        db::Database d;
        try {
            if (pass == 0)
                d.open(huge);
            else
                d.create(huge, 4096);
            ADD_FAILURE() << "no error";
        } catch (const db::Error &e) {
            EXPECT_LT(e.message().size(), 500) << pass;
            // The cut keeps the end of the name, where the extension is, and not just its first
            // characters.
            EXPECT_TRUE(e.message().contains("xxx.abs")) << pass;
        }
    }
}

TEST_F(DatabaseTest, SqlCannotCreateVirtualTablesAttachFilesOrLoadExtensions)
{
    db::Database d;
    d.create(path(), 8192);
    // The file exists and is harmless, so the failed ATTACH below can only be due to the statement
    // being forbidden.
    makeRawFile(path("other.abs"), "CREATE TABLE t (x);");
    EXPECT_THROW(d.execute("CREATE VIRTUAL TABLE v USING fts3(x)"), db::Error);
    EXPECT_THROW(d.execute("ATTACH DATABASE :f AS o", {{"f", path("other.abs")}}), db::Error);
    EXPECT_THROW(d.scalar("SELECT load_extension('libc.so.6')"), db::Error);
    EXPECT_THROW(d.execute("PRAGMA writable_schema = ON"), db::Error);
    EXPECT_THROW(d.execute("PRAGMA key = 'x'"), db::Error);
    // The refusal has to come before the statement takes effect, not after the table was made.
    EXPECT_FALSE(d.tableExists(QStringLiteral("v")));
    // Reading pragmas stay available to the query tool.
    EXPECT_EQ(d.scalar("PRAGMA page_size").toLongLong(), 8192);
}

TEST_F(DatabaseTest, CreatingATableTwiceChangesNothingTheSecondTime)
{
    db::Database d;
    d.create(path(), 8192);
    EXPECT_TRUE(d.createTable(dbtest::personTable()));
    EXPECT_TRUE(d.createTable(dbtest::queueTable()));
    d.execute("INSERT INTO PERSON (ClientID, DependentID, LastName) VALUES (1, 0, 'Smith')");
    const QStringList before = dbtest::schemaSnapshot(d);
    // Keeps the literal CREATE statements as well, so that even a rewrite with the same meaning
    // would show.
    const QVariant masterBefore = d.scalar("SELECT group_concat(sql, ';') FROM sqlite_master");

    // False means that the table was already there and nothing was done.
    EXPECT_FALSE(d.createTable(dbtest::personTable()));
    EXPECT_FALSE(d.createTable(dbtest::queueTable()));
    EXPECT_EQ(dbtest::schemaSnapshot(d), before);
    EXPECT_EQ(d.scalar("SELECT group_concat(sql, ';') FROM sqlite_master"), masterBefore);
    EXPECT_EQ(d.scalar("SELECT count(*) FROM PERSON").toLongLong(), 1);

    // An existing table is left exactly as it is, even when the definition has grown.
    db::TableDef grown = dbtest::personTable();
    grown.columns.append(db::ColumnDef{"Extra", "INTEGER"});
    grown.indexes.append(db::IndexDef{"ByExtra", {"Extra"}});
    // Creating a table is not a way to upgrade it: neither the extra column nor the extra index is
    // added, and the caller learns from the result that the definition was not applied.
    EXPECT_FALSE(d.createTable(grown));
    EXPECT_EQ(dbtest::schemaSnapshot(d), before);
}

TEST_F(DatabaseTest, SchemaListsShowDeclaredTypesAndPlainIndexNames)
{
    db::Database d;
    d.create(path(), 8192);
    d.createTable(dbtest::personTable());
    d.createTable(dbtest::personTable(QStringLiteral("DEPEND")));

    // The tables come in the order of their creation; sorted by name, DEPEND would be first.
    EXPECT_EQ(d.tableNames(), (QStringList{"PERSON", "DEPEND"}));
    EXPECT_TRUE(d.tableExists(QStringLiteral("person")));
    EXPECT_FALSE(d.tableExists(QStringLiteral("NOPE")));

    const QList<db::ColumnInfo> cols = d.columns(QStringLiteral("PERSON"));
    // The sizes must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(cols.size(), dbtest::personTable().columns.size());
    for (int i = 0; i < cols.size(); ++i) {
        EXPECT_EQ(cols[i].name, dbtest::personTable().columns[i].name);
        EXPECT_EQ(cols[i].declaredType, dbtest::personTable().columns[i].type);
    }

    // Both tables have an idxPrimaryKey and a ByName: the engine's global names do not clash.
    for (const QString &table : {QStringLiteral("PERSON"), QStringLiteral("DEPEND")}) {
        SCOPED_TRACE(table.toStdString());
        const QList<db::IndexInfo> idx = d.indexes(table);
        ASSERT_EQ(idx.size(), 3);
        EXPECT_EQ(idx[0].name, QStringLiteral("idxPrimaryKey"));
        EXPECT_TRUE(idx[0].primary);
        EXPECT_TRUE(idx[0].unique);
        EXPECT_EQ(idx[0].fields, (QStringList{"ClientID", "DependentID"}));
        EXPECT_EQ(idx[1].name, QStringLiteral("ByName"));
        // SQLite keeps index names unique across the whole database, not per table. The table name
        // is therefore put in front when storing, as in PERSON.ByName and DEPEND.ByName, and taken
        // off again for the plain name.
        EXPECT_EQ(idx[1].storedName, table + QStringLiteral(".ByName"));
        EXPECT_EQ(idx[1].caseInsensitive, (QList<bool>{true, true}));
        EXPECT_FALSE(idx[1].unique);
        EXPECT_EQ(idx[2].fields, QStringList{"Income"});
        EXPECT_EQ(idx[2].caseInsensitive, QList<bool>{false}); // not text
    }
}

TEST_F(DatabaseTest, MemoKeepsTextThatLooksLikeANumber)
{
    db::Database d;
    d.create(path(), 8192);
    d.createTable(dbtest::personTable());
    // By SQLite's type rules a column declared MEMO prefers numbers, which would turn "007" into 7
    // and "1e5" into 100000. Leading zeros, trailing zeros and blanks all have to survive in a
    // note.
    const QStringList texts = {"007", "1.50", "1e5", " 12 ", "0x1F"};
    int id = 0;
    for (const QString &t : texts)
        d.execute("INSERT INTO PERSON (ClientID, DependentID, Notes) VALUES (:id, 0, :t)", {{"id", ++id}, {"t", t}});
    id = 0;
    for (const QString &t : texts) {
        SCOPED_TRACE(t.toStdString());
        // Compared as a QVariant and not through toString(), so a number that happens to print the
        // same would still fail.
        EXPECT_EQ(d.scalar("SELECT Notes FROM PERSON WHERE ClientID = :id", {{"id", ++id}}), QVariant(t));
    }
}

TEST_F(DatabaseTest, AutoIncIsNumberedAloneAndInsideACompositeKey)
{
    db::Database d;
    d.create(path(), 8192);
    d.createTable(dbtest::queueTable());
    // Here the AUTOINC column is the whole key, while in LETTERQ it is part of a composite one.
    // Numbering has to behave alike in both.
    db::TableDef activity;
    activity.name = QStringLiteral("ACTIVITY");
    activity.columns = {{"UniqueID", "AUTOINC"}, {"ADate", "DATE"}};
    activity.indexes = {{"idxPrimaryKey", {"UniqueID"}, true, true}};
    d.createTable(activity);

    for (int i = 0; i < 3; ++i)
        d.execute("INSERT INTO ACTIVITY (ADate) VALUES ('2024-01-01')");
    EXPECT_EQ(d.scalar("SELECT group_concat(UniqueID) FROM ACTIVITY").toString(), QStringLiteral("1,2,3"));
    d.execute("INSERT INTO ACTIVITY (UniqueID, ADate) VALUES (10, '2024-01-02')"); // a given number is kept
    d.execute("INSERT INTO ACTIVITY (ADate) VALUES ('2024-01-03')");
    // Numbering goes on from the highest number present: after the given 10 comes 11, not 4.
    EXPECT_EQ(d.scalar("SELECT max(UniqueID) FROM ACTIVITY").toLongLong(), 11);

    // Composite key: the number is unique in the table, not per date.
    d.execute("INSERT INTO LETTERQ (DateToPrint, ClientID) VALUES ('2024-01-01', 5)");
    d.execute("INSERT INTO LETTERQ (DateToPrint, ClientID) VALUES ('2024-01-02', 5)");
    d.execute("INSERT INTO LETTERQ (DateToPrint, ClientID) VALUES ('2024-01-01', 6)");
    // The inner query puts the rows in the order they were added, so the joined text shows which
    // number each insert received.
    EXPECT_EQ(d.scalar("SELECT group_concat(UniqueID) FROM (SELECT UniqueID FROM LETTERQ ORDER BY rowid)").toString(),
              QStringLiteral("1,2,3"));
    // Inside a transaction that is rolled back, nothing is taken for good.
    {
        // The transaction ends without a commit and is rolled back. Client 7 had number 4 for that
        // time, and client 8 then gets the same 4, because the number comes from the rows that
        // remain.
        db::Transaction tx(d);
        d.execute("INSERT INTO LETTERQ (DateToPrint, ClientID) VALUES ('2024-01-03', 7)");
    }
    d.execute("INSERT INTO LETTERQ (DateToPrint, ClientID) VALUES ('2024-01-03', 8)");
    EXPECT_EQ(d.scalar("SELECT UniqueID FROM LETTERQ WHERE ClientID = 8").toLongLong(), 4);
}

TEST_F(DatabaseTest, AutoIncInsideACompositeKeyIsNumberedFromAnIndexNotAWholeTableRead)
{
    // Numbering reads the column's highest value on every insert; without an index that leads with
    // the column, each insert into a large deposit table read every row.
    db::Database d;
    d.create(path(), 8192);
    d.createTable(dbtest::queueTable());
    // EXPLAIN QUERY PLAN does not run the SELECT; it returns one row per step, with the
    // description in the column "detail".
    db::Query plan(d, QStringLiteral("EXPLAIN QUERY PLAN SELECT max(UniqueID) FROM LETTERQ"));
    plan.open();
    QStringList steps;
    for (; !plan.eof(); plan.next())
        steps << plan.field(QStringLiteral("detail")).asString();
    const QString planText = steps.join(QLatin1Char('\n'));
    // A covering index answers the query by itself, without the table's rows being read.
    EXPECT_TRUE(planText.contains(QStringLiteral("USING COVERING INDEX"))) << planText.toStdString();

    // The look-up index is the layer's own: the file's index list shows the schema's indexes only.
    QStringList names;
    for (const db::IndexInfo &i : d.indexes(QStringLiteral("LETTERQ")))
        names << i.name;
    EXPECT_EQ(names, QStringList{QStringLiteral("idxPrimaryKey")});
    db::Table queue(d, QStringLiteral("LETTERQ"));
    queue.open();
    // The look-up index is hidden from use as well as from the list: a cursor must not be ordered
    // by a name that the schema does not give.
    EXPECT_THROW(queue.setIndexName(QStringLiteral("autoinc.UniqueID")), db::InvalidValueError);
}

TEST_F(DatabaseTest, DuplicateKeyCanBeToldApartFromOtherErrors)
{
    db::Database d;
    d.create(path(), 8192);
    d.createTable(dbtest::personTable());
    d.execute("INSERT INTO PERSON (ClientID, DependentID) VALUES (1, 0)");
    try {
        d.execute("INSERT INTO PERSON (ClientID, DependentID) VALUES (1, 0)");
        FAIL() << "duplicate accepted";
    } catch (const db::DuplicateKeyError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("UNIQUE"))) << e.message().toStdString(); // the engine's message
    }
    // The handler for duplicates comes first. After the general db::Error handler it would never
    // be reached by an error derived from that type, and the wrong report would go unnoticed.
    try {
        d.execute("INSERT INTO NOSUCHTABLE VALUES (1)");
        FAIL() << "no error";
    } catch (const db::DuplicateKeyError &) {
        FAIL() << "a missing table reported as a duplicate key";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such table"))) << e.message().toStdString();
    }
}

TEST_F(DatabaseTest, TransactionsCommitRollBackOnUnwindAndNestAsSavepoints)
{
    db::Database d;
    d.create(path(), 8192);
    d.execute("CREATE TABLE T (x INTEGER)");
    auto count = [&] { return d.scalar("SELECT count(*) FROM T").toLongLong(); };

    try {
        db::Transaction tx(d);
        d.execute("INSERT INTO T VALUES (1)");
        // Leaves the block without a commit, so the destructor has to roll back while the
        // exception is passing through.
        throw std::runtime_error("unwind");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(d.inTransaction());

    {
        db::Transaction outer(d);
        d.execute("INSERT INTO T VALUES (1)");
        {
            // Inside an open transaction a second one becomes a savepoint. This one ends without a
            // commit, so row 2 is undone while row 1 of the outer transaction stays.
            db::Transaction row(d); // a savepoint: its failure undoes only its own work
            EXPECT_TRUE(row.isSavepoint());
            d.execute("INSERT INTO T VALUES (2)");
        }
        {
            db::Transaction row(d);
            d.execute("INSERT INTO T VALUES (3)");
            // Committing a savepoint only hands its work to the outer transaction; row 3 becomes
            // permanent with the outer commit.
            row.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(d.scalar("SELECT group_concat(x) FROM T").toString(), QStringLiteral("1,3"));
}

TEST_F(DatabaseTest, BusyWaitsForAShortLockAndFailsClearlyOnALongOne)
{
    {
        db::Database d;
        d.create(path(), 8192);
        d.execute("CREATE TABLE T (x INTEGER)");
    }
    // Starts another user who takes the write lock and holds it for the given time. The connection
    // is opened inside the thread that uses it. The latch is captured by reference, so the caller
    // must join the thread before the latch goes out of scope.
    auto holdLock = [&](std::chrono::milliseconds hold, std::latch &locked) {
        return std::thread([this, hold, &locked] {
            db::Database other;
            other.open(path());
            db::Transaction tx(other);
            other.execute("INSERT INTO T VALUES (1)");
            // Signals only after the insert, when the write lock is certainly held. Released
            // earlier, the main thread could write first and the test would prove nothing.
            locked.count_down();
            std::this_thread::sleep_for(hold);
            tx.commit();
        });
    };
    db::Database d;
    d.open(path());
    {
        std::latch locked(1);
        std::thread t = holdLock(300ms, locked);
        locked.wait();
        // The lock is given up after 300 ms, within the default busy timeout, so the user sees a
        // short delay and no error.
        EXPECT_NO_THROW(d.execute("INSERT INTO T VALUES (2)")); // waited for the other user
        t.join();
    }
    EXPECT_EQ(d.scalar("SELECT count(*) FROM T").toLongLong(), 2);
    {
        // 100 ms against a lock held for 1500 ms: the wait runs out long before the other user
        // commits.
        d.setBusyTimeout(100);
        std::latch locked(1);
        std::thread t = holdLock(1500ms, locked);
        locked.wait();
        try {
            d.execute("INSERT INTO T VALUES (3)");
            // ADD_FAILURE records the problem and goes on. FAIL would return from the test with
            // the thread not yet joined, and destroying such a std::thread ends the whole program.
            ADD_FAILURE() << "no busy error";
        } catch (const db::BusyError &e) {
            // Says what happens and what to do, and keeps the engine's own words.
            EXPECT_TRUE(e.message().contains(QStringLiteral("in use by another user"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("database is locked"))) << e.message().toStdString();
        }
        t.join();
    }
}

TEST_F(DatabaseTest, CounterGivesEveryCallerItsOwnNumber)
{
    db::Database d;
    d.create(path(), 8192);
    d.createTable(dbtest::counterTable());
    // Without a row there is no number to raise. The call has to throw, as a made-up number could
    // be handed to two callers.
    EXPECT_THROW(d.incrementCounter(QStringLiteral("CLIENTID"), QStringLiteral("LastClientID")), db::Error); // no row
    d.execute("INSERT INTO CLIENTID VALUES (0, 0)");
    // The decoy of 500 would show up as 501 if the wrong row were read, and counting both rows
    // would spoil the results 1 and 2 below.
    d.execute("INSERT INTO CLIENTID VALUES (500, 0)"); // only the first row counts
    EXPECT_EQ(d.incrementCounter(QStringLiteral("CLIENTID"), QStringLiteral("LastClientID")), 1);
    EXPECT_EQ(d.incrementCounter(QStringLiteral("clientid"), QStringLiteral("lastclientid")), 2);
    // Table and column names cannot be bound as parameters, so they become part of the SQL text.
    // They are checked against the schema first, which this text fails.
    EXPECT_THROW(d.incrementCounter(QStringLiteral("CLIENTID; DROP TABLE CLIENTID"), QStringLiteral("LastClientID")),
                 db::InvalidValueError);
    EXPECT_TRUE(d.tableExists(QStringLiteral("CLIENTID")));
}

TEST_F(DatabaseTest, IdentifiersFromOutsideAreCheckedAndValuesAreBound)
{
    db::Database d;
    d.create(path(), 8192);
    d.createTable(dbtest::personTable());
    // The result is in the schema's spelling, not the caller's, and that is the name to build SQL
    // with.
    EXPECT_EQ(d.checkedTableName(QStringLiteral("person")), QStringLiteral("PERSON"));
    EXPECT_EQ(d.checkedColumnName(QStringLiteral("PERSON"), QStringLiteral("lastname")), QStringLiteral("LastName"));
    EXPECT_THROW(d.checkedTableName(QStringLiteral("PERSON\"; DROP TABLE PERSON; --")), db::InvalidValueError);
    EXPECT_THROW(d.checkedColumnName(QStringLiteral("PERSON"), QStringLiteral("x) FROM sqlite_master --")),
                 db::InvalidValueError);
    // The engine's own table exists, yet it is not a name that callers may pass in.
    EXPECT_THROW(d.checkedTableName(QStringLiteral("sqlite_master")), db::InvalidValueError);
    // A quote inside the name is doubled, so it cannot end the quoted identifier early: a"b
    // becomes "a""b".
    EXPECT_EQ(db::quoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));

    const QString hostile = QStringLiteral("O'Brien'); DROP TABLE PERSON; --");
    d.execute("INSERT INTO PERSON (ClientID, DependentID, LastName) VALUES (1, 0, :n)", {{"n", hostile}});
    // The text comes back unchanged, quote and semicolons included. Had it been run as SQL, PERSON
    // would be gone and this read would fail.
    EXPECT_EQ(d.scalar("SELECT LastName FROM PERSON").toString(), hostile);
    // A placeholder without a value is refused here. The engine itself would treat it as NULL and
    // quietly find no rows.
    EXPECT_THROW(d.execute("SELECT * FROM PERSON WHERE ClientID = ?"), db::InvalidValueError);
    EXPECT_THROW(d.execute("SELECT * FROM PERSON WHERE ClientID = :missing"), db::InvalidValueError);
}

TEST_F(DatabaseTest, WhetherSqlWritesIsTheEnginesJudgementNotTheFirstWord)
{
    db::Database d;
    d.create(path(), 8192);
    d.createTable(dbtest::personTable());
    // The two flags are independent: "SELECT 1; DELETE FROM PERSON" both returns rows and writes,
    // and a lone comment does neither. The two WITH entries begin with the same words and differ
    // only in the statement that follows, so the first word cannot decide.
    const struct
    {
        const char *sql;
        bool writes;
        bool rows;
    } cases[] = {
        {"select * from PERSON", false, true},
        {"  -- who is there\nSELECT LastName FROM PERSON", false, true},
        {"/* clean up */ DELETE FROM PERSON", true, false},
        {"DELETE\nFROM PERSON WHERE ClientID = 1", true, false},
        {"WITH old AS (SELECT ClientID FROM PERSON) SELECT * FROM old", false, true},
        {"WITH old AS (SELECT ClientID FROM PERSON) DELETE FROM PERSON WHERE ClientID IN old", true, false},
        {"PRAGMA table_info(PERSON)", false, true},
        {"PRAGMA user_version", false, true},
        {"SELECT 1; DELETE FROM PERSON", true, true},
        // The second statement stands on the first: it is never prepared before the table exists.
        {"CREATE TABLE LATER (A INTEGER); INSERT INTO LATER VALUES (1)", true, false},
        {"-- nothing but a comment", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        const db::Database::SqlTraits traits = d.inspectSql(QString::fromUtf8(c.sql));
        EXPECT_EQ(traits.writes, c.writes);
        EXPECT_EQ(traits.returnsRows, c.rows);
    }
    // Looking changes nothing, and SQL the engine cannot prepare fails as running it would.
    EXPECT_FALSE(d.tableExists(QStringLiteral("LATER")));
    EXPECT_EQ(d.scalar("PRAGMA user_version").toInt(), 0);
    EXPECT_THROW(d.inspectSql(QStringLiteral("SELEC * FROM PERSON")), db::Error);
    // Pragmas that change the file are the layer's alone.
    EXPECT_THROW(d.inspectSql(QStringLiteral("PRAGMA user_version = 7")), db::Error);
}

TEST_F(DatabaseTest, AttachedFileJoinsAndKeyedAttachFindsItsPageSize)
{
    {
        db::Database other;
        // Key and page size both differ from those of the main file below, so neither can be
        // carried over from one to the other by accident.
        other.create(path("other.abs"), 16384, QStringLiteral("k2"));
        other.execute("CREATE TABLE NOTE (ClientID INTEGER, Text VARCHAR(20))");
        other.execute("INSERT INTO NOTE VALUES (1, 'hello')");
    }
    db::Database d;
    d.create(path(), 8192, QStringLiteral("k1"));
    d.createTable(dbtest::personTable());
    d.execute("INSERT INTO PERSON (ClientID, DependentID, LastName) VALUES (1, 0, 'Smith')");
    // Each failed attempt that uses the name "o" has to leave it free, or the proper attach below
    // would find it taken.
    EXPECT_THROW(d.attach(path("other.abs"), QStringLiteral("o"), QStringLiteral("bad")), db::WrongKeyError);
    EXPECT_THROW(d.attach(path("missing.abs"), QStringLiteral("o")), db::Error);
    // Like open, attach must not create a file that is not there.
    EXPECT_FALSE(QFileInfo::exists(path("missing.abs")));
    EXPECT_THROW(d.attach(path("other.abs"), QStringLiteral("o; DROP"), QStringLiteral("k2")), db::InvalidValueError);
    d.attach(path("other.abs"), QStringLiteral("o"), QStringLiteral("k2"));
    db::Query q(d, "SELECT p.LastName, n.Text FROM PERSON p JOIN o.NOTE n ON n.ClientID = p.ClientID");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field("LastName").asString(), QStringLiteral("Smith"));
    EXPECT_EQ(q.field("Text").asString(), QStringLiteral("hello"));
    // The query is closed before the detach, because SQLite refuses to detach a database that a
    // running statement still reads.
    q.close();
    d.detach(QStringLiteral("o"));
    // The main file still opens with its own page size after the attach changed the default.
    d.close();
    d.open(path(), QStringLiteral("k1"), 8192);
    EXPECT_EQ(d.scalar("SELECT count(*) FROM PERSON").toLongLong(), 1);
}

TEST_F(DatabaseTest, ByNameFindsTheOpenConnectionNeverAClosedOneOfTheSameName)
{
    // The names differ in case from each other and from the look-ups below, since connections are
    // found regardless of case.
    db::Database older(QStringLiteral("dbNAMED"));
    older.openInMemory();
    {
        // Made after the open one and never opened, or opened and closed again.
        db::Database newer(QStringLiteral("dbNamed"));
        // The newer object is registered but not open, so it must not hide the working connection.
        EXPECT_EQ(db::Database::byName(QStringLiteral("dbnamed")), &older);
        newer.openInMemory();
        // Of two open connections with one name, the one opened last is found. Closing it brings
        // the older one back into view.
        EXPECT_EQ(db::Database::byName(QStringLiteral("dbnamed")), &newer);
        newer.close();
        EXPECT_EQ(db::Database::byName(QStringLiteral("dbnamed")), &older);
    }
    older.close();
    EXPECT_EQ(db::Database::byName(QStringLiteral("dbNAMED")), nullptr);
    // A connection without a name cannot be looked up, so the empty name finds none.
    EXPECT_EQ(db::Database::byName(QString()), nullptr);
}

TEST_F(DatabaseTest, InMemoryDatabaseTakesTablesWithCaseInsensitiveIndexes)
{
    db::Database mem(QStringLiteral("MEMORY"));
    mem.openInMemory();
    EXPECT_EQ(db::Database::byName(QStringLiteral("memory")), &mem);
    EXPECT_TRUE(mem.isInMemory());
    EXPECT_TRUE(mem.createTable(dbtest::personTable()));
    mem.execute("INSERT INTO PERSON (ClientID, DependentID, LastName) VALUES (1, 0, 'smith'), (2, 0, 'Adams')");
    // The collation makes 'SMITH' equal to the stored 'smith', which gives client 1; an exact
    // comparison would find no row.
    EXPECT_EQ(mem.scalar("SELECT ClientID FROM PERSON WHERE LastName = 'SMITH' COLLATE NOCASE").toLongLong(), 1);
    mem.close();
    mem.openInMemory();
    EXPECT_FALSE(mem.tableExists(QStringLiteral("PERSON"))); // gone with the connection
}

TEST_F(DatabaseTest, CompactShrinksPlainAndKeyedFilesAndKeepsOtherUsersWorking)
{
    for (const QString &key : {QString(), QString("compact key")}) {
        SCOPED_TRACE(key.toStdString());
        const QString file = path(key.isEmpty() ? "plain.abs" : "keyed.abs");
        db::Database d;
        d.create(file, 16384, key);
        fillPeople(d, 400);
        // Opened before the compaction and kept open through it, to play a user who is not told
        // about it.
        db::Database idle;
        idle.open(file, key);
        d.execute("DELETE FROM PERSON WHERE ClientID > 10");
        // Taken after the delete. SQLite keeps emptied pages in the file for later use, so
        // deleting rows alone does not make it smaller.
        const qint64 before = QFileInfo(file).size();

        d.compact();
        EXPECT_LT(QFileInfo(file).size(), before / 4);
        // Another user's connection, open all along, sees the compacted file and writes on.
        EXPECT_EQ(idle.scalar("SELECT count(*) FROM PERSON").toLongLong(), 10);
        // This write must land in the same file that d compacted; the count of 11 below, 10 kept
        // rows and this one, proves that it did.
        idle.execute("INSERT INTO PERSON (ClientID, DependentID, LastName) VALUES (500, 0, 'Late')");
        d.close();
        idle.close();

        // A plain file states its own page size, so 0 leaves it to be found; for the keyed file
        // the size is given.
        d.open(file, key, key.isEmpty() ? 0 : 16384);
        EXPECT_EQ(d.pageSize(), 16384);
        EXPECT_EQ(d.scalar("PRAGMA integrity_check").toString(), "ok");
        EXPECT_EQ(d.scalar("SELECT count(*) FROM PERSON").toLongLong(), 11);
    }
}

TEST_F(DatabaseTest, CompactIsRefusedWhileAnotherUserReadsOrInsideATransaction)
{
    db::Database d;
    d.create(path(), 8192);
    fillPeople(d, 20);
    {
        // Refused inside a transaction. The block then ends without a commit, so the transaction
        // is rolled back and does not affect the second half of the test.
        db::Transaction tx(d);
        EXPECT_THROW(d.compact(), db::Error);
    }
    db::Database reader;
    reader.open(path());
    // A deferred transaction takes no lock when it begins. The SELECT that follows takes the read
    // lock, and the open transaction keeps it after the statement is done.
    db::Transaction reading(reader, db::Transaction::Mode::Deferred);
    reader.scalar("SELECT count(*) FROM PERSON");
    // A short wait, since the reader will not let go by itself and the default timeout would only
    // slow the test.
    d.setBusyTimeout(50);
    EXPECT_THROW(d.compact(), db::BusyError);
    reading.rollback();
    // The same call succeeds once the reader is done, so the earlier refusals left the connection
    // usable.
    EXPECT_NO_THROW(d.compact());
}

TEST_F(DatabaseTest, AnotherUsersWriteAfterTheFileWasReplacedFailsClearlyInsteadOfGoingIntoTheOldFile)
{
    {
        db::Database d;
        d.create(path(), 8192);
        fillPeople(d, 5);
    }
    db::Database other; // another user, idle while the key changes
    other.open(path());
    // A first read, so that this connection has really used the file before it is replaced.
    EXPECT_EQ(other.scalar("SELECT count(*) FROM PERSON").toLongLong(), 5);
    // Works by path and not through the open connection, which therefore learns nothing of the
    // change.
    db::Database::changeFileKey(path(), QString(), QStringLiteral("new key"));
    try {
        other.execute("INSERT INTO PERSON (ClientID, DependentID) VALUES (99, 0)");
        // On a POSIX system an open handle keeps pointing at the old file after another has taken
        // its name. A write there would succeed and be lost with that file, which is why an error
        // is required.
        ADD_FAILURE() << "the write went into the replaced file";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("was replaced since it was opened"))) << e.message().toStdString();
    }
    other.close();
    db::Database d;
    d.open(path(), QStringLiteral("new key"));
    // Row 99 is not in the new file either: the refused write was reported and not redirected.
    EXPECT_EQ(d.scalar("SELECT count(*) FROM PERSON").toLongLong(), 5);
}
