#pragma once

// Internal to platform/db: prepared statements of one connection, cached by their SQL text.
// Nothing outside platform/db includes this header; everything else goes through Database, Table
// and Query.
//
// A Statement is used and reset within one call of the layer: no statement stays open between
// calls, so that a reader never holds the file's shared lock while a person looks at the screen
// (a held shared lock stops every other user's commit under the rollback journal).

#include <memory>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace db {

class Database;

namespace detail {

// Throws the layer's error for an engine result code, with the engine's message.
[[noreturn]] void throwEngineError(sqlite3 *handle, int rc);
void check(sqlite3 *handle, int rc);

class StatementCache
{
public:
    explicit StatementCache(sqlite3 *handle) : m_handle(handle) {}
    ~StatementCache();
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    // A prepared statement of `sql`, with the names of its parameters when they were read before
    // (see Statement::bindNamed); null when none is free.
    sqlite3_stmt *take(const QByteArray &sql, QStringList *parameterNames);
    void give(const QByteArray &sql, sqlite3_stmt *stmt, const QStringList &parameterNames);
    void clear();

private:
    sqlite3 *m_handle;
    struct Entry
    {
        sqlite3_stmt *stmt = nullptr;
        QStringList parameterNames;
    };
    QHash<QByteArray, QList<Entry>> m_free;
    qsizetype m_count = 0; // statements held
    // The statement given back last, kept apart while its text's bytes are the very ones the next
    // taker holds: a statement run once per row (a loop of edits) then skips hashing its text.
    QByteArray m_lastText;
    Entry m_last;
};

class Statement
{
public:
    Statement(Database &db, const QString &sql);
    Statement(Database &db, const QByteArray &sqlUtf8);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    sqlite3_stmt *handle() const { return m_stmt; }

    // Binds a stored-form value (see fieldtype.h) at 1-based `index`.
    void bind(int index, const QVariant &stored);
    void bindAll(const QVariantList &stored, int first = 1);
    // Binds `params` (names without the colon, matched without regard to case) to the statement's
    // named parameters; a parameter without a value throws InvalidValueError.
    void bindNamed(const QVariantMap &params);

    // Parameters written "?" (only the layer's own SQL uses them).
    int unnamedParameterCount() const;
    // Throws InvalidValueError when the SQL has "?" parameters (callers' SQL names its values).
    void requireNamedParameters() const;

    // Steps once; true when a row is ready.
    bool step();
    // Runs to the end; the number of rows changed.
    qint64 run();
    void reset();

    int columnCount() const;
    QVariant column(int i) const; // stored form: null, qint64, double, QString or QByteArray
    qint64 columnInt64(int i) const { return sqlite3_column_int64(m_stmt, i); }
    bool columnIsNull(int i) const { return sqlite3_column_type(m_stmt, i) == SQLITE_NULL; }
    QString columnName(int i) const;
    QString columnDeclaredType(int i) const;

    // The rest of the SQL text after the first statement (a script of several statements).
    QByteArray tail() const { return m_tail; }

private:
    void prepare(const QByteArray &sql);

    Database &m_db;
    sqlite3 *m_handle = nullptr;
    QByteArray m_sql;
    QByteArray m_tail;
    sqlite3_stmt *m_stmt = nullptr;
    // The named parameters by position, without their ':' (empty for "?"), read from the engine
    // once per prepared statement: a statement run for every row of an import would otherwise
    // convert and look up the same names again on each run.
    QStringList m_parameterNames;
};

} // namespace detail
} // namespace db
