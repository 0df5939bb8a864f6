#include "platform/db/database.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/os/privatefiles.h"

namespace db {

namespace {

// Statements the layer itself runs (pragmas, ATTACH, the key change) may do what a caller's SQL
// may not; the authorizer lets them through while this count is above zero. One thread owns a
// connection, so a per-thread count is exact.
thread_local int internalDepth = 0;

struct Internal
{
    Internal() { ++internalDepth; }
    ~Internal() { --internalDepth; }
};

// Pragmas that only read and that callers' SQL (the query tool) may use. Those of the first list
// take a table or index name (or a row limit) as their argument and still only read; those of the
// second set a value when given one, so they are read only bare.
bool isReadOnlyPragma(const char *name, const char *argument)
{
    static const char *const withArgument[] = {"table_info", "index_list", "index_info", "index_xinfo",
                                               "foreign_key_list", "integrity_check", "quick_check",
                                               "table_xinfo"};
    static const char *const bare[] = {"page_size", "page_count", "freelist_count", "database_list",
                                       "collation_list", "encoding", "schema_version", "user_version",
                                       "journal_mode"};
    for (const char *a : withArgument)
        if (sqlite3_stricmp(name, a) == 0)
            return true;
    if (argument)
        return false;
    for (const char *a : bare)
        if (sqlite3_stricmp(name, a) == 0)
            return true;
    return false;
}

bool isLayerTriggerName(const QString &name);

// The table a DROP TABLE being prepared names; its triggers' checks follow at once.
thread_local QString droppingTable;

int authorize(void *, int action, const char *arg1, const char *arg2, const char *, const char *)
{
    if (action != SQLITE_DROP_TRIGGER && action != SQLITE_DROP_TEMP_TRIGGER && action != SQLITE_DELETE
        && action != SQLITE_READ && action != SQLITE_DROP_INDEX && action != SQLITE_DROP_TEMP_INDEX
        && action != SQLITE_DROP_TABLE && action != SQLITE_DROP_TEMP_TABLE)
        droppingTable.clear();
    switch (action) {
    case SQLITE_CREATE_VTABLE:
        // The full-text and R-tree modules of this engine version have known faults; no file of
        // ours has virtual tables, so none may be made.
        return SQLITE_DENY;
    case SQLITE_FUNCTION:
        if (arg2 && (sqlite3_stricmp(arg2, "fts3_tokenizer") == 0 || sqlite3_stricmp(arg2, "load_extension") == 0))
            return SQLITE_DENY;
        return SQLITE_OK;
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        // Only through Database::attach(), which checks the file like open() does.
        return internalDepth > 0 ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
        // A table that goes takes its triggers along: the checks of those come next.
        droppingTable = arg1 ? QString::fromUtf8(arg1) : QString();
        return SQLITE_OK;
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
        // The layer's own triggers number rows and guard frozen ones; SQL from outside (the query
        // tool) does not take them away, except with their whole table.
        if (internalDepth > 0 || !arg1 || !isLayerTriggerName(QString::fromUtf8(arg1)))
            return SQLITE_OK;
        return (arg2 && !droppingTable.isEmpty() && droppingTable == QString::fromUtf8(arg2)) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_DELETE:
    case SQLITE_READ:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TEMP_INDEX:
        return SQLITE_OK;
    case SQLITE_PRAGMA:
        if (internalDepth > 0)
            return SQLITE_OK;
        return (arg1 && isReadOnlyPragma(arg1, arg2)) ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

void execInternal(sqlite3 *h, const char *sql)
{
    Internal internal;
    char *err = nullptr;
    const int rc = sqlite3_exec(h, sql, nullptr, nullptr, &err);
    if (err)
        sqlite3_free(err);
    if (rc != SQLITE_OK)
        detail::throwEngineError(h, rc);
}

void execInternal(sqlite3 *h, const QString &sql)
{
    execInternal(h, sql.toUtf8().constData());
}

bool isValidPageSize(int size)
{
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

// A file's name as messages show it (cut to a readable length).
QString nativePath(const QString &fileName)
{
    return os::nameForMessage(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()));
}

QString autoIncTriggerName(const QString &table, const QString &column)
{
    return table + QStringLiteral(".autoinc.") + column;
}

// The AUTOINC trigger from its name on, as the engine keeps it after "CREATE TRIGGER ".
QString autoIncTriggerBody(const QString &table, const QString &column)
{
    return QStringLiteral("%1 AFTER INSERT ON %2 FOR EACH ROW WHEN NEW.%3 IS NULL "
                          "BEGIN UPDATE %2 SET %3 = (SELECT coalesce(max(%3), 0) + 1 FROM %2) "
                          "WHERE rowid = NEW.rowid; END")
        .arg(quoteIdentifier(autoIncTriggerName(table, column)), quoteIdentifier(table), quoteIdentifier(column));
}

QString sqlTextLiteral(const QString &text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString unquoted(QString quoted, QChar quote)
{
    quoted = quoted.mid(1, quoted.size() - 2);
    return quoted.replace(QString(2, quote), QString(quote));
}

const QLatin1String FrozenUpdateSuffix(".frozen.update");
const QLatin1String FrozenDeleteSuffix(".frozen.delete");

QString frozenTriggerName(const QString &table, bool forDelete)
{
    return table + (forDelete ? FrozenDeleteSuffix : FrozenUpdateSuffix);
}

bool isLayerTriggerName(const QString &name)
{
    return name.contains(QLatin1String(".autoinc.")) || name.endsWith(FrozenUpdateSuffix)
           || name.endsWith(FrozenDeleteSuffix);
}

// A frozen-rows trigger from its name on, as the engine keeps it after "CREATE TRIGGER ".
QString frozenTriggerBody(const QString &table, const FrozenRowsDef &rule, bool forDelete)
{
    QString when = QStringLiteral("instr(OLD.%1, %2) > 0").arg(quoteIdentifier(rule.markColumn), sqlTextLiteral(rule.mark));
    if (!forDelete) {
        QStringList changed;
        for (const QString &c : rule.columns)
            changed << QStringLiteral("NEW.%1 IS NOT OLD.%1").arg(quoteIdentifier(c));
        when += QStringLiteral(" AND (") + changed.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    return QStringLiteral("%1 BEFORE %2 ON %3 FOR EACH ROW WHEN %4 BEGIN SELECT RAISE(ABORT, %5); END")
        .arg(quoteIdentifier(frozenTriggerName(table, forDelete)),
             forDelete ? QStringLiteral("DELETE") : QStringLiteral("UPDATE"), quoteIdentifier(table), when,
             sqlTextLiteral(rule.message));
}

// Whether `sql` is, word for word, a frozen-rows trigger the layer makes for `table` under `name`.
// The rule is read back from the text and the text made again from the rule: anything the layer
// would not have written differs somewhere.
bool isLayerFrozenTrigger(const QString &table, const QString &name, const QString &sql)
{
    const bool forDelete = name == frozenTriggerName(table, true);
    if (!forDelete && name != frozenTriggerName(table, false))
        return false;
    static const QRegularExpression shape(QStringLiteral(
        R"(^CREATE TRIGGER "(?:[^"]|"")*" BEFORE (?:UPDATE|DELETE) ON "(?:[^"]|"")*" FOR EACH ROW WHEN )"
        R"(instr\(OLD\.("(?:[^"]|"")*"), ('(?:[^']|'')*')\) > 0(?: AND \((.*)\))? )"
        R"(BEGIN SELECT RAISE\(ABORT, ('(?:[^']|'')*')\); END$)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = shape.match(sql);
    if (!m.hasMatch())
        return false;
    FrozenRowsDef rule;
    rule.markColumn = unquoted(m.captured(1), QLatin1Char('"'));
    rule.mark = unquoted(m.captured(2), QLatin1Char('\''));
    rule.message = unquoted(m.captured(4), QLatin1Char('\''));
    static const QRegularExpression column(QStringLiteral(R"(NEW\.("(?:[^"]|"")*") IS NOT OLD\.)"));
    for (auto it = column.globalMatch(m.captured(3)); it.hasNext();)
        rule.columns << unquoted(it.next().captured(1), QLatin1Char('"'));
    return sql == QStringLiteral("CREATE TRIGGER ") + frozenTriggerBody(table, rule, forDelete);
}

// Refuses a file (or an attached schema) that holds virtual tables, views, or triggers other than
// the layer's own AUTOINC numbering and frozen-rows guards. No file of ours has the others; a trigger in a copied or
// planted file would run inside every insert (deleting rows, say), and a view may hide expensive
// calls behind a name that looks like a table.
void refuseHostile(sqlite3 *h, const QString &schema, const QString &fileName)
{
    Internal internal;
    const QString sql = QStringLiteral("SELECT type, name, tbl_name, sql FROM %1.sqlite_master WHERE "
                                       "(type = 'table' AND (rootpage = 0 OR sql LIKE 'CREATE VIRTUAL%')) OR "
                                       "type IN ('trigger', 'view')")
                            .arg(quoteIdentifier(schema));
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    int rc = sqlite3_prepare_v2(h, utf8.constData(), -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        detail::throwEngineError(h, rc);
    const auto text = [stmt](int column) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)));
    };
    QString refused;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const QString type = text(0);
        const QString name = text(1);
        if (type == QLatin1String("trigger")) {
            const QString table = text(2);
            const QString prefix = autoIncTriggerName(table, QString());
            if (name.startsWith(prefix)
                && text(3) == QStringLiteral("CREATE TRIGGER ") + autoIncTriggerBody(table, name.mid(prefix.size())))
                continue;
            if (isLayerFrozenTrigger(table, name, text(3)))
                continue;
            refused = QStringLiteral("a trigger (%1) that this program did not make").arg(name);
        } else if (type == QLatin1String("view")) {
            refused = QStringLiteral("a view (%1)").arg(name);
        } else {
            refused = QStringLiteral("a virtual table (%1)").arg(name);
        }
        break;
    }
    sqlite3_finalize(stmt);
    if (!refused.isEmpty())
        throw HostileFileError(QStringLiteral("The database file \"%1\" holds %2 and is refused.")
                                   .arg(nativePath(fileName), refused));
    if (rc != SQLITE_DONE)
        detail::throwEngineError(h, rc);
}

// The engine takes a file of no bytes for a new, empty database and would start writing tables
// into it under whatever key it was given. Every database file this program makes has its first
// page written at once, so an empty one is a damaged or truncated copy: opening it would hide the
// loss (and an emptied System database would ask for no login).
void refuseEmptyFile(const QFileInfo &info)
{
    if (info.size() == 0)
        throw Error(QStringLiteral("The database file \"%1\" is empty: it holds no database.")
                        .arg(nativePath(info.filePath())));
}

void configure(sqlite3 *h, int busyTimeoutMs)
{
    sqlite3_extended_result_codes(h, 1);
    sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_enable_load_extension(h, 0);
    sqlite3_set_authorizer(h, authorize, nullptr);
    sqlite3_busy_timeout(h, busyTimeoutMs);
}

int currentDefaultCipherPageSize(sqlite3 *h)
{
    Internal internal;
    sqlite3_stmt *stmt = nullptr;
    int size = 1024;
    if (sqlite3_prepare_v2(h, "PRAGMA cipher_default_page_size", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        size = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return size;
}

// ATTACH with the key bound as a parameter; a keyed file's page size has to be the connection's
// default cipher page size at the moment of attaching (the setting is process-wide, so it is put
// back at once).
void attachRaw(sqlite3 *h, const QString &fileName, const QString &alias, const QString &key, int pageSize)
{
    Internal internal;
    const int previousDefault = currentDefaultCipherPageSize(h);
    if (!key.isEmpty())
        execInternal(h, QStringLiteral("PRAGMA cipher_default_page_size = %1").arg(pageSize));
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = QStringLiteral("ATTACH DATABASE ? AS %1 KEY ?").arg(quoteIdentifier(alias)).toUtf8();
    int rc = sqlite3_prepare_v2(h, sql.constData(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray file = fileName.toUtf8();
        const QByteArray k = key.toUtf8();
        sqlite3_bind_text(stmt, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, k.constData(), int(k.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    if (!key.isEmpty())
        execInternal(h, QStringLiteral("PRAGMA cipher_default_page_size = %1").arg(previousDefault));
    if (rc != SQLITE_OK)
        detail::throwEngineError(h, rc);
}

void touchSchema(sqlite3 *h, const QString &schema)
{
    execInternal(h, QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(quoteIdentifier(schema)));
}

// Named connections; guarded because a helper thread may open a connection of its own.
QMutex registryMutex;

QList<Database *> &registry()
{
    static QList<Database *> all;
    return all;
}

const QRegularExpression &aliasPattern()
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    return re;
}

void syncFile(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    const int fd = ::open(p.constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString quoteIdentifier(const QString &identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString storedIndexName(const QString &table, const QString &index)
{
    return table + QLatin1Char('.') + index;
}

QString autoIncIndexPrefix()
{
    return QStringLiteral("autoinc.");
}

QStringList createStatements(const TableDef &def)
{
    const QString table = quoteIdentifier(def.name);
    QStringList columns;
    for (const ColumnDef &c : def.columns) {
        QString type = c.type.trimmed();
        // A MEMO column would get the engine's numeric affinity and turn the text "007" into the
        // number 7; the added word gives it text affinity and keeps the text as written.
        if (type.compare(QStringLiteral("MEMO"), Qt::CaseInsensitive) == 0)
            type = QStringLiteral("MEMO TEXT");
        columns << quoteIdentifier(c.name) + QLatin1Char(' ') + type;
    }
    QStringList out;
    out << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(table, columns.join(QStringLiteral(", ")));
    for (const IndexDef &idx : def.indexes) {
        QStringList fields;
        for (const QString &f : idx.fields) {
            QString part = quoteIdentifier(f);
            const ColumnDef *col = def.column(f);
            if (idx.caseInsensitive && col) {
                const FieldType t = fieldTypeOf(col->type);
                if (t == FieldType::Text || t == FieldType::Memo)
                    part += QStringLiteral(" COLLATE NOCASE");
            }
            fields << part;
        }
        out << QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                   .arg((idx.unique || idx.primary) ? QStringLiteral("UNIQUE ") : QString(),
                        quoteIdentifier(storedIndexName(def.name, idx.name)), table, fields.join(QStringLiteral(", ")));
    }
    for (const ColumnDef &c : def.columns) {
        if (fieldTypeOf(c.type) != FieldType::AutoInc)
            continue;
        // AUTOINC is numbered by the database itself, inside the inserting statement's
        // transaction, so that every way of inserting (a table, a query, an import) numbers it.
        const QString col = quoteIdentifier(c.name);
        // The numbering reads the column's highest value on every insert. Inside a composite key
        // (a deposit's UniqueID after its product key and date) no index leads with the column,
        // and each insert would read the whole table: an import into a large book slows to tens
        // of milliseconds a row. An index of the layer's own makes it one short look-up.
        const bool leadsAnIndex = std::any_of(def.indexes.cbegin(), def.indexes.cend(), [&](const IndexDef &idx) {
            return !idx.fields.isEmpty() && idx.fields.first().compare(c.name, Qt::CaseInsensitive) == 0;
        });
        if (!leadsAnIndex)
            out << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                       .arg(quoteIdentifier(storedIndexName(def.name, autoIncIndexPrefix() + c.name)), table, col);
        out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS ") + autoIncTriggerBody(def.name, c.name);
    }
    out << frozenRowsStatements(def);
    return out;
}

QStringList frozenRowsStatements(const TableDef &def)
{
    if (!def.frozenRows.isSet())
        return {};
    return {QStringLiteral("CREATE TRIGGER IF NOT EXISTS ") + frozenTriggerBody(def.name, def.frozenRows, false),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS ") + frozenTriggerBody(def.name, def.frozenRows, true)};
}

// What the connection knows of changes to its file (see changeStamp()).
struct Database::ChangeTrack
{
    quint64 generation = 1;
    quint64 floor = 1; // stamps below it can no longer be vouched for
    qint64 totalChanges = -1;
    qint64 dataVersion = -1;
    // This connection's own BEGIN IMMEDIATE or EXCLUSIVE holds: no other connection can commit.
    bool writeLocked = false;
    // The generation of each row written through Tables since `floor`, by table and row id.
    QHash<QString, QHash<qint64, quint64>> written;
    qsizetype writtenCount = 0;
    // The rows of the table looked up last (a loop of edits asks for one table row after row);
    // null once `written` may have moved its entries.
    QString lastTable;
    QHash<qint64, quint64> *lastRows = nullptr;
    // Past this many the stamp moves on and the list starts afresh: a loop of edits then reads
    // the rest of its page of rows again (up to a page of 1,024), once in 16,384 rows.
    static constexpr qsizetype MaxWritten = 16384;

    void moveOn()
    {
        ++generation;
        floor = generation;
        written.clear();
        writtenCount = 0;
        lastRows = nullptr;
    }

    // The rows written of `table`, made when `make` (else null when it has none).
    QHash<qint64, quint64> *rowsOf(const QString &table, bool make)
    {
        if (lastRows && table == lastTable)
            return lastRows;
        if (!make) {
            const auto it = written.find(table);
            if (it == written.end())
                return nullptr;
            lastTable = table;
            return lastRows = &*it;
        }
        if (!written.contains(table))
            lastRows = nullptr; // inserting may move the other tables' entries
        lastTable = table;
        return lastRows = &written[table];
    }
};

Database::Database(const QString &name) : m_name(name), m_changes(std::make_unique<ChangeTrack>())
{
    QMutexLocker lock(&registryMutex);
    registry().append(this);
}

Database::~Database()
{
    try {
        close();
    } catch (...) {
    }
    for (DataSet *ds : std::as_const(m_dataSets))
        ds->databaseDestroyed();
    QMutexLocker lock(&registryMutex);
    registry().removeAll(this);
}

Database *Database::byName(const QString &name)
{
    QMutexLocker lock(&registryMutex);
    const auto &all = registry();
    // A closed connection of the same name (a second main window's, a probe made and closed)
    // must not hide the one that is open: callers work on what they get at once.
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (!name.isEmpty() && (*it)->isOpen() && (*it)->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return *it;
    return nullptr;
}

QList<int> Database::candidatePageSizes()
{
    return {8192, 16384, 1024, 4096, 2048, 32768, 65536, 512};
}

sqlite3 *Database::connect(const QString &fileName, const QString &key, int pageSize, bool create, bool readOnly,
                           int *pageSizeUsed)
{
    const QByteArray path = QFile::encodeName(QFileInfo(fileName).absoluteFilePath());
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3 *h = nullptr;
    int rc = sqlite3_open_v2(path.constData(), &h, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(h);
        throw Error(QStringLiteral("The database file \"%1\" cannot be opened: %2").arg(nativePath(fileName), msg), rc);
    }
    try {
        configure(h, DefaultBusyTimeoutMs);
        if (!key.isEmpty()) {
            const QByteArray k = key.toUtf8();
            rc = sqlite3_key(h, k.constData(), int(k.size()));
            if (rc != SQLITE_OK)
                detail::throwEngineError(h, rc);
            // Before anything reads the file: its header is encrypted, so the page size cannot
            // be learnt from it.
            execInternal(h, QStringLiteral("PRAGMA cipher_page_size = %1").arg(pageSize));
        } else if (create) {
            execInternal(h, QStringLiteral("PRAGMA page_size = %1").arg(pageSize));
        }
        try {
            execInternal(h, QStringLiteral("PRAGMA cache_size = -%1").arg(CacheSizeKiB));
            if (create)
                execInternal(h, "PRAGMA user_version = 0"); // writes the first page: the file now has its page size
            touchSchema(h, QStringLiteral("main"));
        } catch (const WrongKeyError &e) {
            throw WrongKeyError(
                QStringLiteral("The database file \"%1\" cannot be opened: the encryption key is wrong, or the file "
                               "is not a database (%2).")
                    .arg(nativePath(fileName), e.message()),
                e.code(), e.extendedCode());
        }
        refuseHostile(h, QStringLiteral("main"), fileName);
        if (!readOnly)
            execInternal(h, "PRAGMA journal_mode = DELETE");
        if (pageSizeUsed) {
            if (!key.isEmpty()) {
                *pageSizeUsed = pageSize;
            } else {
                Internal internal;
                sqlite3_stmt *stmt = nullptr;
                *pageSizeUsed = 0;
                if (sqlite3_prepare_v2(h, "PRAGMA page_size", -1, &stmt, nullptr) == SQLITE_OK
                    && sqlite3_step(stmt) == SQLITE_ROW)
                    *pageSizeUsed = sqlite3_column_int(stmt, 0);
                sqlite3_finalize(stmt);
            }
        }
    } catch (...) {
        sqlite3_close_v2(h);
        throw;
    }
    return h;
}

void Database::adopt(sqlite3 *handle, const QString &fileName, const QString &key, int pageSize, bool readOnly,
                     bool inMemory)
{
    m_handle = handle;
    m_cache = std::make_unique<detail::StatementCache>(handle);
    m_fileName = fileName;
    m_key = key;
    m_pageSize = pageSize;
    m_readOnly = readOnly;
    m_inMemory = inMemory;
    sqlite3_busy_timeout(m_handle, m_busyTimeoutMs);
    watchChanges();
}

void Database::create(const QString &fileName, int pageSize, const QString &key)
{
    if (isOpen())
        close();
    if (fileName.trimmed().isEmpty())
        throw Error(QStringLiteral("No database file name was given."));
    if (!isValidPageSize(pageSize))
        throw InvalidValueError(QStringLiteral("%1 is not a valid page size.").arg(pageSize));
    if (QFileInfo::exists(fileName))
        throw Error(QStringLiteral("The database file \"%1\" already exists.").arg(nativePath(fileName)));
    // The engine makes its files readable by everyone; made first by us, the file (and the
    // journals, which copy its mode) are the user's alone.
    if (!os::createPrivateFile(fileName))
        throw Error(QStringLiteral("The database file \"%1\" cannot be created.").arg(nativePath(fileName)));
    sqlite3 *h = nullptr;
    try {
        h = connect(fileName, key, pageSize, true, false, nullptr);
    } catch (...) {
        QFile::remove(fileName);
        QFile::remove(fileName + QStringLiteral("-journal"));
        throw;
    }
    adopt(h, fileName, key, pageSize, false, false);
}

void Database::open(const QString &fileName, const QString &key, int pageSize, Access access)
{
    if (isOpen())
        close();
    if (fileName.trimmed().isEmpty())
        throw Error(QStringLiteral("No database file name was given."));
    const QFileInfo info(fileName);
    if (!info.exists())
        throw Error(QStringLiteral("The database file \"%1\" does not exist.").arg(nativePath(fileName)));
    if (!info.isFile())
        throw Error(QStringLiteral("\"%1\" is not a database file.").arg(nativePath(fileName)));
    refuseEmptyFile(info);
    if (pageSize != 0 && !isValidPageSize(pageSize))
        throw InvalidValueError(QStringLiteral("%1 is not a valid page size.").arg(pageSize));
    const bool readOnly = access == Access::ReadOnly;
    sqlite3 *h = nullptr;
    int used = 0;
    if (key.isEmpty() || pageSize != 0) {
        h = connect(fileName, key, pageSize ? pageSize : 1024, false, readOnly, &used);
    } else {
        // A keyed file of unknown page size: only the right size decrypts the first page.
        std::optional<WrongKeyError> last;
        for (int size : candidatePageSizes()) {
            try {
                h = connect(fileName, key, size, false, readOnly, &used);
                break;
            } catch (const WrongKeyError &e) {
                last = e;
            }
        }
        if (!h)
            throw *last;
    }
    adopt(h, fileName, key, used, readOnly, false);
}

void Database::openOrCreate(const QString &fileName, int pageSize, const QString &key)
{
    if (!fileName.trimmed().isEmpty() && QFileInfo::exists(fileName))
        open(fileName, key, key.isEmpty() ? 0 : pageSize);
    else
        create(fileName, pageSize, key);
}

void Database::openInMemory()
{
    if (isOpen())
        close();
    sqlite3 *h = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(h);
        throw Error(QStringLiteral("An in-memory database cannot be opened."), rc);
    }
    configure(h, m_busyTimeoutMs);
    adopt(h, QString(), QString(), 0, false, true);
}

void Database::close()
{
    if (!m_handle)
        return;
    const QList<DataSet *> sets = m_dataSets;
    for (DataSet *ds : sets)
        ds->close();
    m_cache.reset();
    sqlite3_close_v2(m_handle); // rolls back a transaction left open
    m_handle = nullptr;
    m_fileName.clear();
    m_key.clear();
    m_pageSize = 0;
    m_readOnly = false;
    m_inMemory = false;
}

void Database::requireOpen() const
{
    if (!m_handle)
        throw Error(m_name.isEmpty() ? QStringLiteral("The database is not open.")
                                     : QStringLiteral("The database %1 is not open.").arg(m_name));
}

sqlite3 *Database::handle() const
{
    requireOpen();
    return m_handle;
}

void Database::setBusyTimeout(int milliseconds)
{
    m_busyTimeoutMs = std::max(0, milliseconds);
    if (m_handle)
        sqlite3_busy_timeout(m_handle, m_busyTimeoutMs);
}

void Database::compact()
{
    requireOpen();
    if (inTransaction())
        throw Error(QStringLiteral("The database cannot be compacted inside a transaction."));
    // VACUUM attaches its work file internally, which the authorizer lets through only here.
    execInternal(m_handle, "VACUUM");
    // VACUUM may number the rows anew: no row read before is vouched for.
    m_changes->moveOn();
}

void Database::changeKey(const QString &newKey, const ProgressCallback &progress)
{
    requireOpen();
    if (m_inMemory)
        throw Error(QStringLiteral("An in-memory database has no key."));
    if (inTransaction())
        throw Error(QStringLiteral("The key cannot be changed inside a transaction."));
    const QString file = m_fileName;
    const QString oldKey = m_key;
    const int pageSize = m_pageSize;
    close();
    try {
        changeFileKey(file, oldKey, newKey, pageSize, progress);
    } catch (...) {
        open(file, oldKey, oldKey.isEmpty() ? 0 : pageSize);
        throw;
    }
    open(file, newKey, newKey.isEmpty() ? 0 : pageSize);
}

void Database::changeFileKey(const QString &fileName, const QString &oldKey, const QString &newKey, int pageSize,
                             const ProgressCallback &progress)
{
    if (fileName.trimmed().isEmpty())
        throw Error(QStringLiteral("No database file name was given."));
    if (!QFileInfo::exists(fileName))
        throw Error(QStringLiteral("The database file \"%1\" does not exist.").arg(nativePath(fileName)));

    // A second connection holds the write lock for the whole copy, so that no other user writes
    // into the old file while it is copied.
    Database lock;
    lock.open(fileName, oldKey, oldKey.isEmpty() ? 0 : pageSize);
    execInternal(lock.handle(), "BEGIN IMMEDIATE");

    const QString target = fileName + QStringLiteral(".rekey");
    exportFileWithKey(fileName, oldKey, newKey, target, pageSize, progress);
    try {
        if (progress && !progress(100))
            throw CancelledError(QStringLiteral("The key change was cancelled; the file is unchanged."));
        replaceFile(target, fileName);
    } catch (...) {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
        throw;
    }
    try {
        execInternal(lock.handle(), "ROLLBACK");
    } catch (...) {
    }
    lock.close();
}

void Database::exportFileWithKey(const QString &fileName, const QString &oldKey, const QString &newKey,
                                 const QString &target, int pageSize, const ProgressCallback &progress)
{
    if (fileName.trimmed().isEmpty())
        throw Error(QStringLiteral("No database file name was given."));
    if (!QFileInfo::exists(fileName))
        throw Error(QStringLiteral("The database file \"%1\" does not exist.").arg(nativePath(fileName)));

    // The source: opened (and checked) under the old key.
    Database source;
    source.open(fileName, oldKey, oldKey.isEmpty() ? 0 : pageSize);
    const int size = source.pageSize() > 0 ? source.pageSize() : 4096;
    sqlite3 *h = source.handle();

    QFile::remove(target);
    QFile::remove(target + QStringLiteral("-journal"));

    struct ProgressState
    {
        const ProgressCallback *callback;
        QString target;
        qint64 sourceBytes;
        int lastPercent;
        int ticks;
        bool cancelled;
    } state{&progress, target, std::max<qint64>(1, QFileInfo(fileName).size()), -1, 0, false};

    try {
        {
            // The connection was opened without the right to create files; an empty file is an
            // empty database to the engine.
            QFile empty(target);
            if (!empty.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw Error(QStringLiteral("The file \"%1\" cannot be written: %2").arg(nativePath(target), empty.errorString()));
        }
        attachRaw(h, target, QStringLiteral("rekey"), newKey, size);
        if (newKey.isEmpty())
            execInternal(h, QStringLiteral("PRAGMA rekey.page_size = %1").arg(size));
        // A small cache for the new file makes its pages reach the disk as they are written, which
        // is what the progress is measured by.
        execInternal(h, "PRAGMA rekey.cache_size = 64");
        if (progress) {
            if (!progress(0))
                throw CancelledError(QStringLiteral("The key change was cancelled; the file is unchanged."));
            sqlite3_progress_handler(
                h, 2000,
                [](void *p) -> int {
                    auto *s = static_cast<ProgressState *>(p);
                    if (++s->ticks % 8 != 0)
                        return 0;
                    const qint64 written = QFileInfo(s->target).size();
                    const int percent = int(std::min<qint64>(99, written * 100 / s->sourceBytes));
                    if (percent != s->lastPercent || s->ticks % 64 == 0) {
                        s->lastPercent = percent;
                        if (!(*s->callback)(percent)) {
                            s->cancelled = true;
                            return 1;
                        }
                    }
                    return 0;
                },
                &state);
        }
        try {
            execInternal(h, "SELECT sqlcipher_export('rekey')");
        } catch (const Error &) {
            // The export reports the interruption as a plain error of its own.
            sqlite3_progress_handler(h, 0, nullptr, nullptr);
            if (state.cancelled)
                throw CancelledError(QStringLiteral("The key change was cancelled; the file is unchanged."));
            throw;
        }
        sqlite3_progress_handler(h, 0, nullptr, nullptr);
        execInternal(h, "DETACH DATABASE rekey");
        source.close();

        // The new file must open under the new key and hold the same schema before it may
        // replace the old one.
        {
            Database check;
            check.open(target, newKey, newKey.isEmpty() ? 0 : size);
            Database old;
            old.open(fileName, oldKey, oldKey.isEmpty() ? 0 : size, Access::ReadOnly);
            if (check.tableNames() != old.tableNames())
                throw Error(QStringLiteral("The copy of \"%1\" under the new key is incomplete; the file is unchanged.")
                                .arg(nativePath(fileName)));
        }
        syncFile(target);
    } catch (...) {
        if (source.isOpen()) {
            sqlite3_progress_handler(source.handle(), 0, nullptr, nullptr);
            try {
                execInternal(source.handle(), "DETACH DATABASE rekey");
            } catch (...) {
            }
            source.close();
        }
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
        throw;
    }
}

void Database::snapshotFile(const QString &fileName, const QString &key, const QString &target, int pageSize)
{
    if (!QFileInfo::exists(fileName))
        throw Error(QStringLiteral("The database file \"%1\" does not exist.").arg(nativePath(fileName)));
    Database source;
    source.open(fileName, key, key.isEmpty() ? 0 : pageSize);
    const int size = source.pageSize() > 0 ? source.pageSize() : 4096;
    sqlite3 *h = source.handle();
    QFile::remove(target);
    QFile::remove(target + QStringLiteral("-journal"));
    bool attached = false;
    try {
        {
            QFile empty(target);
            if (!empty.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw Error(QStringLiteral("The file \"%1\" cannot be written: %2").arg(nativePath(target), empty.errorString()));
        }
        attachRaw(h, target, QStringLiteral("snapshot"), key, size);
        attached = true;
        if (key.isEmpty())
            execInternal(h, QStringLiteral("PRAGMA snapshot.page_size = %1").arg(size));
        // The read lock taken by the first read holds the source still until the commit.
        execInternal(h, "BEGIN");
        execInternal(h, "SELECT count(*) FROM main.sqlite_master");
        execInternal(h, "SELECT sqlcipher_export('snapshot')");
        execInternal(h, "COMMIT");
        execInternal(h, "DETACH DATABASE snapshot");
        attached = false;
        source.close();
        syncFile(target);
    } catch (...) {
        if (source.isOpen()) {
            try {
                execInternal(h, "ROLLBACK");
            } catch (...) {
            }
            if (attached) {
                try {
                    execInternal(h, "DETACH DATABASE snapshot");
                } catch (...) {
                }
            }
            source.close();
        }
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
        throw;
    }
}

void Database::replaceFile(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw Error(QStringLiteral("The database file \"%1\" cannot be replaced; the file is unchanged.")
                        .arg(nativePath(to)));
    syncFile(QFileInfo(to).absolutePath());
}

void Database::attach(const QString &fileName, const QString &alias, const QString &key, int pageSize)
{
    requireOpen();
    if (!aliasPattern().match(alias).hasMatch() || alias.compare(QStringLiteral("main"), Qt::CaseInsensitive) == 0
        || alias.compare(QStringLiteral("temp"), Qt::CaseInsensitive) == 0)
        throw InvalidValueError(QStringLiteral("\"%1\" cannot name an attached database.").arg(alias));
    if (fileName.trimmed().isEmpty())
        throw Error(QStringLiteral("No database file name was given."));
    if (!QFileInfo(fileName).isFile())
        throw Error(QStringLiteral("The database file \"%1\" does not exist.").arg(nativePath(fileName)));
    refuseEmptyFile(QFileInfo(fileName));
    const QString path = QFileInfo(fileName).absoluteFilePath();
    QList<int> sizes;
    if (key.isEmpty() || pageSize != 0)
        sizes << (pageSize ? pageSize : 1024);
    else
        sizes = candidatePageSizes();
    for (int i = 0; i < sizes.size(); ++i) {
        bool attached = false;
        try {
            // The engine reads the file's first page while attaching: a wrong key or page size
            // fails here already.
            attachRaw(m_handle, path, alias, key, sizes[i]);
            attached = true;
            touchSchema(m_handle, alias);
            refuseHostile(m_handle, alias, fileName);
            return;
        } catch (const WrongKeyError &e) {
            if (attached)
                execInternal(m_handle, QStringLiteral("DETACH DATABASE %1").arg(quoteIdentifier(alias)));
            if (i + 1 == sizes.size())
                throw WrongKeyError(
                    QStringLiteral("The database file \"%1\" cannot be opened: the encryption key is wrong, or the "
                                   "file is not a database (%2).")
                        .arg(nativePath(fileName), e.message()),
                    e.code(), e.extendedCode());
        } catch (...) {
            if (attached)
                execInternal(m_handle, QStringLiteral("DETACH DATABASE %1").arg(quoteIdentifier(alias)));
            throw;
        }
    }
}

void Database::detach(const QString &alias)
{
    requireOpen();
    if (!aliasPattern().match(alias).hasMatch())
        throw InvalidValueError(QStringLiteral("\"%1\" cannot name an attached database.").arg(alias));
    execInternal(m_handle, QStringLiteral("DETACH DATABASE %1").arg(quoteIdentifier(alias)));
}

bool Database::tableExists(const QString &table) const
{
    requireOpen();
    auto &self = const_cast<Database &>(*this);
    detail::Statement st(self, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    st.bind(1, table);
    return st.step();
}

QStringList Database::tableNames() const
{
    requireOpen();
    auto &self = const_cast<Database &>(*this);
    detail::Statement st(self, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                              "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    QStringList names;
    while (st.step())
        names << st.column(0).toString();
    return names;
}

QList<ColumnInfo> Database::columns(const QString &table) const
{
    const QString name = checkedTableName(table);
    Internal internal;
    auto &self = const_cast<Database &>(*this);
    detail::Statement st(self, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(name)));
    QList<ColumnInfo> out;
    while (st.step()) {
        ColumnInfo c;
        c.name = st.column(1).toString();
        c.declaredType = st.column(2).toString();
        if (c.declaredType.compare(QStringLiteral("MEMO TEXT"), Qt::CaseInsensitive) == 0)
            c.declaredType = QStringLiteral("MEMO");
        out << c;
    }
    return out;
}

QList<IndexInfo> Database::indexes(const QString &table) const
{
    const QString name = checkedTableName(table);
    Internal internal;
    auto &self = const_cast<Database &>(*this);

    // unique flag and origin ('pk' for a PRIMARY KEY constraint of a file made elsewhere).
    QHash<QString, std::pair<bool, QString>> flags;
    {
        detail::Statement st(self, QStringLiteral("PRAGMA index_list(%1)").arg(quoteIdentifier(name)));
        while (st.step())
            flags.insert(st.column(1).toString(), {st.column(2).toLongLong() != 0, st.column(3).toString()});
    }
    QStringList stored;
    {
        detail::Statement st(self, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 "
                                                  "COLLATE NOCASE ORDER BY rowid"));
        st.bind(1, name);
        while (st.step())
            stored << st.column(0).toString();
    }
    QList<IndexInfo> out;
    const QString prefix = name + QLatin1Char('.');
    for (const QString &s : std::as_const(stored)) {
        // The layer's own look-up index of an AUTOINC column is no index of the schema: nothing
        // orders by it, and the lists of a file's indexes leave it out.
        if (s.startsWith(prefix + autoIncIndexPrefix(), Qt::CaseInsensitive))
            continue;
        IndexInfo info;
        info.storedName = s;
        const auto f = flags.value(s, {false, QString()});
        info.unique = f.first;
        if (f.second == u"pk")
            info.name = QStringLiteral("idxPrimaryKey");
        else if (s.startsWith(prefix, Qt::CaseInsensitive))
            info.name = s.mid(prefix.size());
        else
            info.name = s;
        info.primary = info.name.compare(QStringLiteral("idxPrimaryKey"), Qt::CaseInsensitive) == 0;
        detail::Statement st(self, QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoteIdentifier(s)));
        while (st.step()) {
            if (st.column(5).toLongLong() == 0)
                continue; // the row id the engine appends
            info.fields << st.column(2).toString();
            info.descending << (st.column(3).toLongLong() != 0);
            info.caseInsensitive << (st.column(4).toString().compare(QStringLiteral("NOCASE"), Qt::CaseInsensitive) == 0);
        }
        out << info;
    }
    std::stable_sort(out.begin(), out.end(), [](const IndexInfo &a, const IndexInfo &b) { return a.primary && !b.primary; });
    return out;
}

bool Database::createTable(const TableDef &def)
{
    requireOpen();
    Transaction tx(*this);
    if (tableExists(def.name))
        return false;
    for (const QString &sql : createStatements(def))
        detail::Statement(*this, sql).run();
    tx.commit();
    return true;
}

bool Database::installFrozenRows(const TableDef &def)
{
    requireOpen();
    if (!def.frozenRows.isSet() || !tableExists(def.name))
        return false;
    bool made = false;
    Transaction tx(*this);
    for (const bool forDelete : {false, true}) {
        const QString name = frozenTriggerName(def.name, forDelete);
        const QString want = QStringLiteral("CREATE TRIGGER ") + frozenTriggerBody(def.name, def.frozenRows, forDelete);
        const QVariant have = scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = :n"),
                                     {{QStringLiteral("n"), name}});
        if (have.toString() == want)
            continue;
        // A guard of an earlier rule gives way to the rule as it stands now.
        if (!have.isNull())
            execInternal(m_handle, QStringLiteral("DROP TRIGGER %1").arg(quoteIdentifier(name)));
        execInternal(m_handle, want);
        made = true;
    }
    tx.commit();
    return made;
}

qint64 Database::executePastFrozenRows(const QString &table, const QString &sql, const QVariantMap &params)
{
    requireOpen();
    // Inside one transaction: no other connection ever sees the table without its guards, and a
    // failure puts them back with everything else.
    Transaction tx(*this);
    QList<std::pair<QString, QString>> guards;
    for (const bool forDelete : {false, true}) {
        const QString name = frozenTriggerName(table, forDelete);
        const QVariant text = scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = :n"),
                                     {{QStringLiteral("n"), name}});
        if (!text.isNull())
            guards.append({name, text.toString()});
    }
    for (const auto &[name, text] : std::as_const(guards))
        execInternal(m_handle, QStringLiteral("DROP TRIGGER %1").arg(quoteIdentifier(name)));
    const qint64 changed = execute(sql, params);
    for (const auto &[name, text] : std::as_const(guards))
        execInternal(m_handle, text);
    tx.commit();
    return changed;
}

QByteArray Database::sqlUtf8(const QString &sql)
{
    if (sql.size() != m_lastSql.size() || (sql.constData() != m_lastSql.constData() && sql != m_lastSql)) {
        m_lastSql = sql;
        m_lastSqlUtf8 = sql.toUtf8();
    }
    return m_lastSqlUtf8;
}

qint64 Database::execute(const QString &sql, const QVariantMap &params)
{
    requireOpen();
    qint64 changed = 0;
    QByteArray rest = sqlUtf8(sql);
    while (!rest.trimmed().isEmpty()) {
        detail::Statement st(*this, rest);
        st.requireNamedParameters();
        st.bindNamed(params);
        st.run();
        if (st.handle() && sqlite3_stmt_readonly(st.handle()) == 0)
            changed += sqlite3_changes(m_handle);
        rest = st.tail();
    }
    return changed;
}

Database::SqlTraits Database::inspectSql(const QString &sql)
{
    requireOpen();
    SqlTraits traits;
    QByteArray rest = sql.toUtf8();
    while (!rest.trimmed().isEmpty()) {
        detail::Statement st(*this, rest);
        if (st.handle()) {
            if (traits.statements++ == 0)
                traits.returnsRows = st.columnCount() > 0;
            if (sqlite3_stmt_readonly(st.handle()) == 0) {
                traits.writes = true;
                break;
            }
        }
        rest = st.tail();
    }
    return traits;
}

QVariant Database::scalar(const QString &sql, const QVariantMap &params)
{
    requireOpen();
    detail::Statement st(*this, sql);
    st.requireNamedParameters();
    st.bindNamed(params);
    if (!st.step())
        return QVariant();
    return st.column(0);
}

qint64 Database::lastInsertRowId() const
{
    requireOpen();
    return sqlite3_last_insert_rowid(m_handle);
}

bool Database::inTransaction() const
{
    return m_handle && sqlite3_get_autocommit(m_handle) == 0;
}

qint64 Database::incrementCounter(const QString &table, const QString &column, qint64 step)
{
    const QString t = quoteIdentifier(checkedTableName(table));
    const QString c = quoteIdentifier(checkedColumnName(table, column));
    Transaction tx(*this);
    detail::Statement update(*this, QStringLiteral("UPDATE %1 SET %2 = coalesce(%2, 0) + ?1 "
                                                   "WHERE rowid = (SELECT min(rowid) FROM %1)")
                                        .arg(t, c));
    update.bind(1, step);
    if (update.run() == 0)
        throw Error(QStringLiteral("The counter table %1 has no row.").arg(table));
    detail::Statement read(*this, QStringLiteral("SELECT %2 FROM %1 WHERE rowid = (SELECT min(rowid) FROM %1)").arg(t, c));
    read.step();
    const qint64 value = read.columnInt64(0);
    read.reset();
    tx.commit();
    return value;
}

QString Database::checkedTableName(const QString &table) const
{
    requireOpen();
    auto &self = const_cast<Database &>(*this);
    detail::Statement st(self, QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND "
                                              "name = ?1 COLLATE NOCASE AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    st.bind(1, table);
    if (!st.step())
        throw InvalidValueError(QStringLiteral("There is no table named \"%1\".").arg(table));
    return st.column(0).toString();
}

QString Database::checkedColumnName(const QString &table, const QString &column) const
{
    for (const ColumnInfo &c : columns(table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c.name;
    throw InvalidValueError(QStringLiteral("Table %1 has no field named \"%2\".").arg(table, column));
}

void Database::registerDataSet(DataSet *ds)
{
    if (!m_dataSets.contains(ds))
        m_dataSets.append(ds);
}

void Database::unregisterDataSet(DataSet *ds)
{
    m_dataSets.removeAll(ds);
}

void Database::rolledBack()
{
    m_changes->moveOn();
    for (DataSet *ds : std::as_const(m_dataSets))
        ds->databaseRolledBack();
}

void Database::watchChanges()
{
    *m_changes = ChangeTrack();
    // However a transaction ends (a Transaction, a caller's COMMIT, the engine's own rollback
    // after an error), the write lock is gone; a rollback also undoes rows that datasets hold as
    // written.
    sqlite3_commit_hook(
        m_handle,
        [](void *track) {
            static_cast<ChangeTrack *>(track)->writeLocked = false;
            return 0;
        },
        m_changes.get());
    sqlite3_rollback_hook(
        m_handle,
        [](void *track) {
            auto *c = static_cast<ChangeTrack *>(track);
            c->writeLocked = false;
            c->moveOn();
        },
        m_changes.get());
}

void Database::holdingWriteLock()
{
    // Another connection may have committed before the lock was taken: look once more, then
    // trust the lock until the transaction ends. Should the look fail, the lock is simply not
    // trusted and every later stamp asks again.
    try {
        changeStamp();
        m_changes->writeLocked = true;
    } catch (const Error &) {
    }
}

quint64 Database::changeStamp()
{
    requireOpen();
    ChangeTrack &c = *m_changes;
    if (c.writeLocked && sqlite3_get_autocommit(m_handle))
        c.writeLocked = false;
    const qint64 total = sqlite3_total_changes(m_handle);
    qint64 version = c.dataVersion;
    if (!c.writeLocked) {
        Internal internal;
        detail::Statement st(*this, QByteArrayLiteral("PRAGMA main.data_version"));
        st.step();
        version = st.columnInt64(0);
    }
    if (total != c.totalChanges || version != c.dataVersion) {
        c.moveOn();
        c.totalChanges = total;
        c.dataVersion = version;
    }
    return c.generation;
}

bool Database::rowUnchangedSince(const QString &table, qint64 rowId, quint64 stamp)
{
    if (stamp == 0)
        return false;
    changeStamp();
    const ChangeTrack &c = *m_changes;
    if (stamp < c.floor)
        return false;
    if (const QHash<qint64, quint64> *rows = m_changes->rowsOf(table, false)) {
        const auto row = rows->constFind(rowId);
        if (row != rows->constEnd() && *row > stamp)
            return false;
    }
    return true;
}

bool Database::rowHeldUnchanged(const QString &table, qint64 rowId, quint64 stamp)
{
    return rowUnchangedSince(table, rowId, stamp) && m_changes->writeLocked;
}

quint64 Database::rowWritten(const QString &table, qint64 rowId, quint64 stampBefore)
{
    ChangeTrack &c = *m_changes;
    if (stampBefore != c.generation || sqlite3_total_changes(m_handle) != c.totalChanges + 1) {
        changeStamp();
        return 0;
    }
    ++c.totalChanges;
    if (c.writtenCount >= ChangeTrack::MaxWritten)
        c.moveOn(); // forget the rows written: those read before are read again when edited
    ++c.generation;
    quint64 &at = (*c.rowsOf(table, true))[rowId];
    if (at == 0)
        ++c.writtenCount;
    at = c.generation;
    return c.generation;
}

} // namespace db
