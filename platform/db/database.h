#pragma once

// Database: a named connection to one database file (or to an in-memory database).
//
//   db::Database dbPELK("dbPELK");
//   if (QFileInfo::exists(file)) dbPELK.open(file, key);       // never creates a file
//   else                         dbPELK.create(file, 8192, key); // new file, already under its key
//   dbPELK.createTable(clientTableDef);                         // CREATE TABLE IF NOT EXISTS ...
//
//   {   // one door for changes that must hang together
//       db::Transaction tx(dbPELK);             // BEGIN IMMEDIATE (a savepoint when nested)
//       dbPELK.execute("UPDATE POLICY SET Agent = :New WHERE Agent = :Old",
//                      {{"New", newName}, {"Old", oldName}});
//       tx.commit();                            // leaving without commit rolls back
//   }
//   qint64 id = dbPELK.incrementCounter("CLIENTID", "LastClientID");  // shared counter, atomic
//
// Tables and queries are opened on a connection: db::Table (table.h), db::Query (query.h).
//
// Files: the rollback journal (never WAL: users share files over network file systems); a busy
// time-out, so that a short lock held by another user is waited for instead of failing; a file
// that holds virtual tables is refused, virtual tables cannot be created, and extensions cannot
// be loaded. Keys: a keyed file's page size is set with cipher_page_size on creation and on every
// open (its header is encrypted); a plain file's with page_size. The key is never logged or shown.
//
// Index names: the engine's index names are global to a file, so an index the schema calls
// "idxPrimaryKey" on CLIENT is stored as "CLIENT.idxPrimaryKey"; indexes() and Table show and take
// the plain name.
//
// A Database and its datasets belong to one thread.

#include <functional>
#include <memory>

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "platform/db/schema.h"

struct sqlite3;

namespace db {

class DataSet;
class Transaction;
namespace detail {
class Statement;
class StatementCache;
}

struct ColumnInfo
{
    QString name;
    QString declaredType; // as the schema declared it ("VARCHAR(25)", "MEMO")
};

struct IndexInfo
{
    QString name;        // as the schema names it ("idxPrimaryKey", "ByName")
    QString storedName;  // the engine's name ("CLIENT.idxPrimaryKey")
    QStringList fields;
    QList<bool> caseInsensitive; // per field
    QList<bool> descending;      // per field
    bool primary = false;
    bool unique = false;
};

// Progress of long work in percent (0..100); return false to cancel.
using ProgressCallback = std::function<bool(int percent)>;

class Database
{
public:
    static constexpr int DefaultBusyTimeoutMs = 10000;
    // Page cache per connection, in KiB: bulk work on keyed files needs room.
    static constexpr int CacheSizeKiB = 32768;

    enum class Access { ReadWrite, ReadOnly };

    explicit Database(const QString &name = QString());
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // The open connection registered under `name` (the newest, when more than one is open), or
    // nullptr when none of that name is open.
    static Database *byName(const QString &name);
    QString name() const { return m_name; }

    // The page sizes open() tries, in order, for a keyed file whose page size is not given: the
    // sizes the program creates first.
    static QList<int> candidatePageSizes();

    // Creates a new database file with `pageSize` (512..65536, a power of two), encrypted under
    // `key` when it is not empty, and opens it. An existing file is an error (never overwritten).
    void create(const QString &fileName, int pageSize, const QString &key = QString());
    // Opens an existing file. A missing file or an empty name is an error, never a new empty
    // database. `pageSize` 0: the sizes of candidatePageSizes() are tried for a keyed file.
    // A wrong key throws WrongKeyError; a file with virtual tables throws HostileFileError.
    void open(const QString &fileName, const QString &key = QString(), int pageSize = 0,
              Access access = Access::ReadWrite);
    // open() when the file exists, create() otherwise.
    void openOrCreate(const QString &fileName, int pageSize, const QString &key = QString());
    // A private database in memory (the in-memory tables); gone when closed.
    void openInMemory();
    // Closes every dataset open on the connection, then the connection. A transaction still
    // open is rolled back.
    void close();

    bool isOpen() const { return m_handle != nullptr; }
    bool isInMemory() const { return m_inMemory; }
    bool isReadOnly() const { return m_readOnly; }
    bool isEncrypted() const { return !m_key.isEmpty(); }
    QString fileName() const { return m_fileName; }
    int pageSize() const { return m_pageSize; }

    // Rewrites the open file under `newKey` (empty: removes the encryption) and reopens it. The
    // file is exported into a new file beside it that replaces the old one in one rename, so a
    // failure, a crash or a cancel midway leaves the old file whole under the old key (cancel
    // throws CancelledError). Other users must have closed the file (a second connection holds
    // the write lock while it is copied). Datasets open on this connection are closed; open them
    // again afterwards. Refused inside a transaction.
    void changeKey(const QString &newKey, const ProgressCallback &progress = {});
    // The same for a file that is not open here.
    static void changeFileKey(const QString &fileName, const QString &oldKey, const QString &newKey,
                              int pageSize = 0, const ProgressCallback &progress = {});
    // The first half of a key change, for work that must change several files all or none: writes
    // a copy of `fileName` (read under `oldKey`) into `target` under `newKey` (empty: plain),
    // checks that the copy opens under `newKey` with the same tables and flushes it to disk.
    // Nothing is replaced; `target` is overwritten, and removed again on failure or cancel
    // (CancelledError). Other users are not kept out: the caller holds the write lock it needs.
    static void exportFileWithKey(const QString &fileName, const QString &oldKey, const QString &newKey,
                                  const QString &target, int pageSize = 0, const ProgressCallback &progress = {});
    // A consistent copy of `fileName` (under `key`, also the copy's key) in `target`, made in one
    // read transaction: other connections may go on writing, and the copy holds the database as
    // it stood at one moment. `target` is overwritten, and removed again on failure.
    static void snapshotFile(const QString &fileName, const QString &key, const QString &target, int pageSize = 0);
    // Puts `from` in the place of `to` in one rename (a file that is there is replaced) and flushes
    // the folder, so that the change survives a crash. Both must be in one file system.
    static void replaceFile(const QString &from, const QString &to);

    // Rewrites the file in place without its free pages, every table and index copied afresh
    // (VACUUM). It needs the write lock and that no other connection is reading: when another
    // user holds the file for longer than the busy time-out it throws BusyError and nothing
    // changes. Other users' connections stay valid. Refused inside a transaction.
    void compact();

    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return m_busyTimeoutMs; }

    // Makes the tables of a second file reachable as alias.TABLE in queries of this connection
    // (joins across two databases). The same checks as open() apply to the attached file.
    void attach(const QString &fileName, const QString &alias, const QString &key = QString(), int pageSize = 0);
    void detach(const QString &alias);

    bool tableExists(const QString &table) const;
    QStringList tableNames() const; // user tables, in the order the file holds them
    QList<ColumnInfo> columns(const QString &table) const;
    QList<IndexInfo> indexes(const QString &table) const;

    // CREATE TABLE IF NOT EXISTS with the declared types, then its indexes (and the numbering of
    // AUTOINC columns). A table that exists is left exactly as it is; returns whether it was made.
    bool createTable(const TableDef &def);

    // Makes the frozen-rows guards of `def` (schema.h) in a file whose table was made before the
    // table had them, or under an earlier rule; true when something was made. A table the file
    // lacks is left to createTable().
    bool installFrozenRows(const TableDef &def);
    // Runs `sql` past the frozen-rows guards of `table`: for the one kind of work that removes a
    // frozen row's owner whole (the purge of a person), never for a change of the row itself. The
    // guards are set aside and made again inside one transaction, so no other user ever meets
    // the table unguarded. Returns the number of rows changed.
    qint64 executePastFrozenRows(const QString &table, const QString &sql, const QVariantMap &params = {});

    // Runs SQL (several statements separated by ";" are run in turn) with named parameters
    // (":Name"; the map's keys without the colon, matched without regard to case). Every value is
    // bound, never placed in the text. Returns the number of rows changed.
    qint64 execute(const QString &sql, const QVariantMap &params = {});
    // What a text of SQL would do, as the engine judges each statement when it prepares it, without
    // running it: whether a statement writes (a first word is no guide: comments lead, WITH ...
    // DELETE writes, PRAGMA reads or writes by its form) and whether the first statement returns
    // rows. Statements after the first that writes are not prepared, since they may stand on
    // what it makes. SQL that does not prepare throws, as running it would.
    struct SqlTraits
    {
        bool writes = false;
        bool returnsRows = false; // the first statement's result has columns
        int statements = 0;       // prepared statements (comments alone make none)
    };
    SqlTraits inspectSql(const QString &sql);
    // The first column of the first row in its stored form, or a null QVariant.
    QVariant scalar(const QString &sql, const QVariantMap &params = {});
    qint64 lastInsertRowId() const;
    bool inTransaction() const;

    // The shared counter: adds `step` to `column` of the first row of `table` in one atomic
    // update inside BEGIN IMMEDIATE and returns the new value. Every user of the file gets a
    // different value.
    qint64 incrementCounter(const QString &table, const QString &column, qint64 step = 1);

    // Identifiers that come from outside (a user's choice, a configuration file) are checked
    // against the schema before they are placed in SQL text: these return the name as the schema
    // spells it, or throw InvalidValueError. Quote the result with quoteIdentifier().
    QString checkedTableName(const QString &table) const;
    QString checkedColumnName(const QString &table, const QString &column) const;

    // Internal: used by the layer's datasets and statements.
    sqlite3 *handle() const;
    detail::StatementCache &statementCache() const { return *m_cache; }
    // `sql` as UTF-8. The text run last is remembered with its bytes: a statement run once per
    // row is then neither encoded again nor hashed to find its prepared statement (the cache
    // knows its bytes at once).
    QByteArray sqlUtf8(const QString &sql);
    void registerDataSet(DataSet *ds);
    void unregisterDataSet(DataSet *ds);

    // Internal: whether a row a Table read can have changed since, so that an edit need not read
    // it again. A stamp names the file as this connection last knew it. The stamp moves on, and
    // every row read before becomes unknown, with any change this connection cannot account for
    // row by row: another connection's commit (PRAGMA data_version, not asked while this
    // connection's own write transaction keeps every other writer out), a change of its own that
    // no Table reported (the connection's change count), a rollback. A row a Table writes and
    // reports with rowWritten() moves it on for that row alone. A stamp of 0 is never current.
    quint64 changeStamp();
    bool rowUnchangedSince(const QString &table, qint64 rowId, quint64 stamp);
    // rowUnchangedSince, and this connection's own write transaction keeps every other writer out
    // until it ends: the row cannot change between this answer and a write made before then, so
    // the write need not check the row's values again.
    bool rowHeldUnchanged(const QString &table, qint64 rowId, quint64 stamp);
    // One row of `table` changed by the statement just run, `stampBefore` taken just before it:
    // the stamp of the row as written, or 0 when more than that row changed (a trigger).
    quint64 rowWritten(const QString &table, qint64 rowId, quint64 stampBefore);

private:
    friend class Transaction;
    struct Link;
    struct ChangeTrack;

    static sqlite3 *connect(const QString &fileName, const QString &key, int pageSize, bool create,
                            bool readOnly, int *pageSizeUsed);
    void adopt(sqlite3 *handle, const QString &fileName, const QString &key, int pageSize, bool readOnly,
               bool inMemory);
    void requireOpen() const;
    void rolledBack();
    void watchChanges();
    void holdingWriteLock();

    QString m_name;
    sqlite3 *m_handle = nullptr;
    std::unique_ptr<detail::StatementCache> m_cache;
    QString m_lastSql;
    QByteArray m_lastSqlUtf8;
    QString m_fileName;
    QString m_key;
    int m_pageSize = 0;
    bool m_readOnly = false;
    bool m_inMemory = false;
    int m_busyTimeoutMs = DefaultBusyTimeoutMs;
    int m_transactionDepth = 0;
    int m_openSavepoints = 0; // savepoints open in the transaction: a new one is named by the count
    QList<DataSet *> m_dataSets;
    std::unique_ptr<ChangeTrack> m_changes;
};

// "NAME" with inner double quotes doubled: for names from our own schema, or names that passed
// checkedTableName() / checkedColumnName().
QString quoteIdentifier(const QString &identifier);

// The SQL statements that createTable() runs for `def`: the CREATE TABLE IF NOT EXISTS statement
// first, then its indexes, AUTOINC triggers and frozen-rows guards.
QStringList createStatements(const TableDef &def);
// The frozen-rows guards alone (none when the table has no such rule).
QStringList frozenRowsStatements(const TableDef &def);

// The name under which the engine stores index `index` of `table` ("CLIENT.idxPrimaryKey").
QString storedIndexName(const QString &table, const QString &index);
// The start of the plain name of the layer's own index on an AUTOINC column that no index of the
// schema leads with ("SDEPOSIT.autoinc.UniqueID"); indexes() does not list these.
QString autoIncIndexPrefix();

} // namespace db
