/*
 * Wraps one prepared SQLite statement from compiling through binding and stepping to reading
 * columns, and turns engine result codes into the exceptions of this layer. A Statement takes a
 * compiled statement out of the connection's StatementCache, or prepares one if none is free, and
 * its destructor resets it and gives it back. While in use it is absent from the cache, so two
 * live Statements with the same text do not share one. Parameter names travel with the statement,
 * so they are worked out once. Bind before the first step(), and read columns only while step()
 * has returned true.
 */
#include "platform/db/statement.h"

#include <QDir>
#include <QStringEncoder>
#include <QVarLengthArray>

#include <utility>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/fieldtype.h"

namespace db::detail {

namespace {

// Prepared statements kept per connection; enough for every cursor shape a window uses.
constexpr int MaxCachedStatements = 256;

} // namespace

// Every path ends in a throw, which is why step() can close on this call without a return value.
// The low byte of a code is its primary code: 2067 (SQLITE_CONSTRAINT_UNIQUE) & 0xff is 19
// (SQLITE_CONSTRAINT). Callers may thus pass either form.
void throwEngineError(sqlite3 *handle, int rc)
{
    const int extended = handle ? sqlite3_extended_errcode(handle) : rc;
    QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
    // "not an error" is the engine's text for SQLITE_OK: the connection has recorded no failure of
    // its own, so the general text for rc says more.
    if (message.isEmpty() || message == u"not an error")
        message = QString::fromUtf8(sqlite3_errstr(rc));
    // The engine's own words stay in the message; where they leave a user guessing, a sentence
    // that says what happened and what to do comes first.
    const QString file = handle && sqlite3_db_filename(handle, "main")
                             ? QDir::toNativeSeparators(QString::fromUtf8(sqlite3_db_filename(handle, "main")))
                             : QString();
    switch (rc & 0xff) {
    case SQLITE_READONLY:
        // Another user put a new file in its place (a key change, a restore): this connection
        // still has the old one, and whatever it wrote there would be lost with it.
        if (extended == SQLITE_READONLY_DBMOVED)
            throw Error(QStringLiteral("The database file \"%1\" was replaced since it was opened here (its "
                                       "encryption key was changed or it was restored); nothing was saved. Close "
                                       "the program and start it again. (%2)")
                            .arg(file, message),
                        rc & 0xff, extended);
        // Only the plain code on a connection that really is read-only gets this sentence; other
        // read-only failures keep the engine's message through the throw at the end.
        if (extended == SQLITE_READONLY && handle && sqlite3_db_readonly(handle, "main") == 1)
            throw Error(QStringLiteral("The database file \"%1\" can only be read here (it is opened read-only, or "
                                       "this user may not write to it); nothing was saved. (%2)")
                            .arg(file, message),
                        rc & 0xff, extended);
        break;
    case SQLITE_CONSTRAINT:
        if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY
            || extended == SQLITE_CONSTRAINT_ROWID)
            throw DuplicateKeyError(message, rc & 0xff, extended);
        // Raised by RAISE() inside a trigger, as the frozen-row triggers described at
        // FrozenRowsDef do. Other constraints, such as NOT NULL, end as a plain Error.
        if (extended == SQLITE_CONSTRAINT_TRIGGER)
            throw FrozenRowError(message, rc & 0xff, extended);
        break;
    case SQLITE_BUSY:
        // Short locks are waited for (the busy time-out); this one was held longer.
        throw BusyError(file.isEmpty()
                            ? message
                            : QStringLiteral("The database file \"%1\" is in use by another user for longer than "
                                             "the program waits. Try again in a moment. (%2)")
                                  .arg(file, message),
                        rc & 0xff, extended);
    case SQLITE_LOCKED:
        throw BusyError(message, rc & 0xff, extended);
    // With a wrong key the file header does not decode to a database, and the engine reports it as
    // "not a database".
    case SQLITE_NOTADB:
        throw WrongKeyError(message, rc & 0xff, extended);
    case SQLITE_INTERRUPT:
        throw CancelledError(message, rc & 0xff, extended);
    default:
        break;
    }
    throw Error(message, rc & 0xff, extended);
}

// SQLITE_ROW and SQLITE_DONE are the success codes of a step, so they pass along with SQLITE_OK.
void check(sqlite3 *handle, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throwEngineError(handle, rc);
}

StatementCache::~StatementCache()
{
    clear();
}

// Returns null if no statement of this text is free; the caller then prepares one. What it returns
// belongs to the caller until give().
sqlite3_stmt *StatementCache::take(const QByteArray &sql, QStringList *parameterNames)
{
    // Compares the buffer address, not the characters: copies of one QByteArray share their data,
    // so a loop over one text skips hashing. m_lastText keeps the buffer alive, so its address
    // cannot come to hold another text. Equal text in a different buffer goes on to the lookup
    // below.
    if (m_last.stmt && sql.constData() == m_lastText.constData() && sql.size() == m_lastText.size()) {
        sqlite3_stmt *stmt = std::exchange(m_last.stmt, nullptr);
        *parameterNames = std::move(m_last.parameterNames);
        --m_count;
        return stmt;
    }
    auto it = m_free.find(sql);
    // An empty list means the text is known but its statements are all in use.
    if (it == m_free.end() || it->isEmpty())
        return nullptr;
    const Entry entry = it->takeLast();
    --m_count;
    *parameterNames = entry.parameterNames;
    return entry.stmt;
}

// Takes ownership of stmt, which must already be reset and free of bindings.
void StatementCache::give(const QByteArray &sql, sqlite3_stmt *stmt, const QStringList &parameterNames)
{
    // Past the limit of statements (or of texts held, most with none free) drop arbitrary
    // texts with their statements; the shapes in use come back at once.
    for (auto it = m_free.begin();
         it != m_free.end() && (m_count >= MaxCachedStatements || m_free.size() >= 2 * MaxCachedStatements);) {
        for (const Entry &entry : std::as_const(*it))
            sqlite3_finalize(entry.stmt);
        // m_count covers the free statements, the one in m_last included. At 256, dropping a text
        // with three statements brings it to 253 and ends the loop; a text with an empty list
        // frees none, so the loop goes on.
        m_count -= it->size();
        it = m_free.erase(it);
    }
    // A text's list stays when it empties: a statement taken and given back for every row of a
    // loop then costs no allocation.
    if (m_last.stmt)
        m_free[m_lastText].append(std::exchange(m_last, Entry{}));
    // Set only after the previous statement has been filed, since m_lastText was its key.
    m_lastText = sql;
    m_last = Entry{stmt, parameterNames};
    ++m_count;
}

// Must run before the connection closes: sqlite3_close() refuses while statements are not
// finalized.
void StatementCache::clear()
{
    if (m_last.stmt)
        sqlite3_finalize(std::exchange(m_last.stmt, nullptr));
    m_lastText.clear();
    for (const QList<Entry> &entries : std::as_const(m_free))
        for (const Entry &entry : entries)
            sqlite3_finalize(entry.stmt);
    m_free.clear();
    m_count = 0;
}

Statement::Statement(Database &db, const QString &sql) : Statement(db, db.sqlUtf8(sql))
{
}

Statement::Statement(Database &db, const QByteArray &sqlUtf8) : m_db(db), m_handle(db.handle())
{
    prepare(sqlUtf8);
}

void Statement::prepare(const QByteArray &sql)
{
    m_sql = sql;
    // A hit leaves m_tail empty, which holds for each cached statement because the destructor
    // keeps only those without a tail.
    m_stmt = m_db.statementCache().take(sql, &m_parameterNames);
    if (m_stmt)
        return;
    const char *tail = nullptr;
    // Compiles the first statement only: "DELETE FROM A; DELETE FROM B" leaves " DELETE FROM B" as
    // the tail. Text that is empty or just a comment succeeds with a null statement, which is why
    // the methods below test m_stmt.
    const int rc = sqlite3_prepare_v2(m_handle, sql.constData(), int(sql.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        m_stmt = nullptr;
        throwEngineError(m_handle, rc);
    }
    if (tail && *tail)
        m_tail = QByteArray(tail);
}

Statement::~Statement()
{
    if (!m_stmt)
        return;
    // The reset ends the statement's hold on the file, and clearing the bindings keeps values of
    // this use out of the next. The result is ignored because it only repeats the error of the
    // last step, which step() has already thrown.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    // A statement with a tail was prepared from a script: not worth keeping.
    if (m_tail.isEmpty())
        m_db.statementCache().give(m_sql, m_stmt, m_parameterNames);
    else
        sqlite3_finalize(m_stmt);
}

// Places count from 1, as in the engine. Types without a case of their own are bound as the text
// of toString().
void Statement::bind(int index, const QVariant &stored)
{
    if (!m_stmt)
        return;
    int rc = SQLITE_OK;
    if (!stored.isValid() || stored.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (stored.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_stmt, index, stored.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, stored.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = stored.toByteArray();
            // SQLITE_TRANSIENT makes the engine copy the bytes before it returns, so the local
            // buffer may go at the end of the block.
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QString: {
            // The engine copies the text: encoded on the stack, most values cost no allocation
            // of ours (a row check binds every text value of the row).
            const QString &text = *static_cast<const QString *>(stored.constData());
            // Three bytes per UTF-16 unit is the most UTF-8 needs: "€" is one unit and three
            // bytes, an emoji two units and four bytes. Up to 170 units (510 bytes) stay on the
            // stack; longer text goes to the heap.
            QVarLengthArray<char, 512> utf8(text.size() * 3);
            QStringEncoder encoder(QStringEncoder::Utf8);
            const char *end = encoder.appendToBuffer(utf8.data(), text);
            rc = sqlite3_bind_text64(m_stmt, index, utf8.constData(), sqlite3_uint64(end - utf8.constData()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        default: {
            const QByteArray text = stored.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        }
    }
    check(m_handle, rc);
}

// Fills consecutive places: with first = 3, two values go to places 3 and 4.
void Statement::bindAll(const QVariantList &stored, int first)
{
    for (int i = 0; i < stored.size(); ++i)
        bind(first + i, stored[i]);
}

void Statement::bindNamed(const QVariantMap &params)
{
    if (!m_stmt)
        return;
    const int n = sqlite3_bind_parameter_count(m_stmt);
    // Differs only when the names were not read yet; a statement from the cache brings its list
    // along.
    if (m_parameterNames.size() != n) {
        m_parameterNames.clear();
        m_parameterNames.reserve(n);
        for (int i = 1; i <= n; ++i) {
            const char *raw = sqlite3_bind_parameter_name(m_stmt, i);
            // A "?" has no name and gets an empty entry, so that place i stays at index i - 1.
            QString name = raw ? QString::fromUtf8(raw) : QString();
            if (name.startsWith(QLatin1Char(':')) || name.startsWith(QLatin1Char('@')) || name.startsWith(QLatin1Char('$')))
                name.remove(0, 1);
            m_parameterNames << name;
        }
    }
    for (int i = 1; i <= n; ++i) {
        const QString &name = m_parameterNames.at(i - 1);
        if (name.isEmpty())
            continue; // positional: bound by the layer itself
        // The exact spelling wins; the scan without regard to case runs only when it is missing.
        auto it = params.constFind(name);
        if (it == params.constEnd()) {
            for (auto p = params.constBegin(); p != params.constEnd(); ++p) {
                if (p.key().compare(name, Qt::CaseInsensitive) == 0) {
                    it = p;
                    break;
                }
            }
        }
        // The engine would treat an unbound place as NULL and run on, so a missing value has to be
        // stopped here.
        if (it == params.constEnd())
            throw InvalidValueError(QStringLiteral("No value for parameter :%1").arg(name));
        bind(i, toStorage(it.value()));
    }
}

int Statement::unnamedParameterCount() const
{
    if (!m_stmt)
        return 0;
    int n = 0;
    const int count = sqlite3_bind_parameter_count(m_stmt);
    for (int i = 1; i <= count; ++i)
        if (!sqlite3_bind_parameter_name(m_stmt, i))
            ++n;
    return n;
}

// Call it before bindNamed(), which skips nameless places; they would otherwise run as NULL.
void Statement::requireNamedParameters() const
{
    if (unnamedParameterCount() > 0)
        throw InvalidValueError(QStringLiteral("Parameters must be named (:Name), not \"?\"."));
}

// True with a row ready, false at the end or for a null statement. A failure throws, so false
// never stands for an error.
bool Statement::step()
{
    if (!m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement must be reset before the connection's message says what happened (the
    // legacy step interface reports a generic error until then).
    sqlite3_reset(m_stmt);
    throwEngineError(m_handle, rc);
}

// The count is that of the latest INSERT, UPDATE or DELETE on the connection, without rows changed
// by triggers. Other kinds of statement do not set it, so the result has meaning only after one of
// those three.
qint64 Statement::run()
{
    if (!m_stmt)
        return 0;
    while (step()) {
    }
    return sqlite3_changes(m_handle);
}

// Bindings survive a reset, so a loop needs to bind again only the values that change.
void Statement::reset()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

// Known as soon as the statement is prepared; 0 marks SQL that returns no rows, which is how Query
// turns away an UPDATE on open.
int Statement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

// Integers come back as qint64, which the ordering in Query relies on to tell them from doubles;
// NULL becomes an invalid QVariant.
QVariant Statement::column(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_TEXT: {
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
        // The length is asked for after the text, as the engine requires, and passed on so that
        // text with a zero character inside is not cut short.
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, i)));
    }
    case SQLITE_BLOB: {
        const char *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, i));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, i)));
    }
    default:
        return QVariant();
    }
}

QString Statement::columnName(int i) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

QString Statement::columnDeclaredType(int i) const
{
    // Null for an expression such as count(*), which has no declared type; callers get an empty
    // string.
    const char *t = sqlite3_column_decltype(m_stmt, i);
    return t ? QString::fromUtf8(t) : QString();
}

} // namespace db::detail
