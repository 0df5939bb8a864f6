#pragma once

// Transaction: the guard of changes that must hang together. It begins in its constructor and
// rolls back in its destructor unless commit() ran, so an exception unwinds it cleanly.
//
//   void movePolicy(db::Database &dbPELK, ...)
//   {
//       db::Transaction tx(dbPELK);          // BEGIN IMMEDIATE: the write lock is taken now, so
//       dbPELK.execute(...);                 // two users can never deadlock half-way
//       dbPELK.execute(...);
//       tx.commit();
//   }
//
// A Transaction begun inside another one is a savepoint of it: committing it keeps its changes
// for the outer commit, rolling it back undoes only its own. Bulk work keeps each row's own
// success or failure this way and may commit in short batches, so that a cancel keeps the rows
// already done:
//
//   db::Transaction batch(dbPELK);
//   for (...) {
//       db::Transaction row(dbPELK);
//       try { ...; row.commit(); } catch (const db::Error &e) { failures << e.message(); }
//       if (++n % 500 == 0) { batch.commit(); batch.begin(); }
//   }
//   batch.commit();
//
// Never hold a transaction while a person types: edits of a db::Table hold none (see table.h).

#include <QString>

namespace db {

class Database;

class Transaction
{
public:
    enum class Mode {
        Immediate, // takes the write lock at once (the default: no deadlock between two writers)
        Deferred,  // takes locks as statements need them (read-only work that must see one state)
        Exclusive, // no other connection may even read until the end
    };

    explicit Transaction(Database &db, Mode mode = Mode::Immediate);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Begins again after commit() or rollback() (batches).
    void begin();
    void commit();
    void rollback();
    bool isActive() const { return m_active; }
    bool isSavepoint() const { return !m_savepoint.isEmpty(); }

private:
    Database &m_db;
    Mode m_mode;
    QString m_savepoint; // empty for the outermost transaction
    bool m_active = false;
};

} // namespace db
