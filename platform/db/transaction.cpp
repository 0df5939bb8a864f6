#include "platform/db/transaction.h"

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/statement.h"

namespace db {

namespace {

void run(Database &db, const QString &sql)
{
    detail::Statement(db, sql).run();
}

} // namespace

Transaction::Transaction(Database &db, Mode mode) : m_db(db), m_mode(mode)
{
    begin();
}

Transaction::~Transaction()
{
    if (m_active) {
        try {
            rollback();
        } catch (...) {
        }
    }
}

void Transaction::begin()
{
    if (m_active)
        throw Error(QStringLiteral("The transaction has already begun."));
    if (!m_db.inTransaction()) {
        m_savepoint.clear();
        m_db.m_openSavepoints = 0;
        switch (m_mode) {
        case Mode::Immediate:
            run(m_db, QStringLiteral("BEGIN IMMEDIATE"));
            m_db.holdingWriteLock();
            break;
        case Mode::Deferred:
            run(m_db, QStringLiteral("BEGIN DEFERRED"));
            break;
        case Mode::Exclusive:
            run(m_db, QStringLiteral("BEGIN EXCLUSIVE"));
            m_db.holdingWriteLock();
            break;
        }
    } else {
        // Named by their depth, so that the row after row of a bulk run uses the same few
        // statement texts again: a name of its own for each would fill the cache of prepared
        // statements with texts run once, and push out the ones the run needs.
        m_savepoint = QStringLiteral("pelk_sp%1").arg(++m_db.m_openSavepoints);
        run(m_db, QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
    m_active = true;
}

void Transaction::commit()
{
    if (!m_active)
        throw Error(QStringLiteral("The transaction is not active."));
    // A failed COMMIT (a reader of another user outlasting the busy time-out) leaves the
    // transaction open: it stays active here and the destructor rolls it back.
    if (m_savepoint.isEmpty()) {
        run(m_db, QStringLiteral("COMMIT"));
    } else {
        run(m_db, QStringLiteral("RELEASE ") + m_savepoint);
        --m_db.m_openSavepoints;
    }
    m_active = false;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    if (m_savepoint.isEmpty()) {
        if (m_db.inTransaction())
            run(m_db, QStringLiteral("ROLLBACK"));
    } else {
        --m_db.m_openSavepoints;
        run(m_db, QStringLiteral("ROLLBACK TO ") + m_savepoint);
        run(m_db, QStringLiteral("RELEASE ") + m_savepoint);
    }
    m_db.rolledBack();
}

} // namespace db
