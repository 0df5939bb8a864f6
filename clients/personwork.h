#pragma once

// Changes of a person's key across every table that records something of the person: the move of
// a client under another client, the move of a dependent out to a client of its own, and the
// purge of a person (a client with all its dependents, or one dependent).
//
// Each runs in one transaction: an error anywhere undoes all of it, so a person is never left
// half-moved or half-purged, and the error goes to the caller. The windows of these operations
// (fmclientmove.h, fmclientpurge.h) show the steps as they pass.

#include <functional>

#include <QString>
#include <QStringList>

#include "clients/personkeys.h"
#include "platform/db/errors.h"

namespace db {
class Database;
}

// What the work tells its window as it goes: the step it is on, and where the bar stands.
struct PersonWorkProgress
{
    std::function<void(const QString &status)> status;
    std::function<void(int position, int maximum)> bar;
};

// The tables re-keyed when a person moves, in the order they are re-keyed. `withFamilyMembers`
// false leaves FMEMBERS out (a dependent's family members become dependents of their own).
QStringList PersonRekeyTables(bool withFamilyMembers);

enum class MoveResult {
    Moved,
    SourceHasDependents, // a client with dependents or employees is never moved; nothing changed
};

// Makes client `sourceClientID` a new dependent of client `targetClientID`: a DEPEND row and its
// LCLIENT row under the target's next free dependent number, with the client's person columns;
// everything keyed by the client re-keyed to it; the client's CLIENT and LCLIENT rows removed.
// `newDependentID` receives the number it got.
MoveResult MoveClientToDependent(db::Database &db, int sourceClientID, int targetClientID,
                                 const PersonWorkProgress &progress = {}, int *newDependentID = nullptr);

// Makes dependent `source` a client of its own under a new client number (returned): a CLIENT row
// and its LCLIENT row with the dependent's person columns, everything keyed by the dependent
// re-keyed to it, its family members made the new client's dependents 1, 2, ..., and the
// dependent's DEPEND, LCLIENT and FMEMBERS rows removed. The number is taken before the move
// begins and is not given back when the move fails.
int MoveDependentToClient(db::Database &db, PersonKey source, const PersonWorkProgress &progress = {});

// A delete of the purge that failed: the table and the engine's message. Nothing was purged.
class PurgeError : public db::Error
{
public:
    PurgeError(const QString &table, const QString &message) : db::Error(message), m_table(table) {}
    const QString &table() const { return m_table; }

private:
    QString m_table;
};

// The steps of a purge in order (table names; a variable product's step names its three tables
// joined by ", "), one bar step each.
QStringList PurgeSteps(bool client);

// Deletes the person from every table that holds it: a client (DependentID 0) with all its
// dependents and every row of theirs, or one dependent. Sub-accounts and their transactions,
// which are keyed by account number alone, go with the person's variable annuities and variable
// life policies, except those of an account number that another person's product also carries.
// A failed delete throws PurgeError and leaves the person whole.
void PurgePerson(db::Database &db, PersonKey person, const PersonWorkProgress &progress = {});
