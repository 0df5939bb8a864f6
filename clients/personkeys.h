#pragma once

// The person key, client numbers and sound-alike codes.
//
// A person is (ClientID, DependentID): DependentID 0 is the client itself (a CLIENT row), 1 and
// up its dependents or employees (DEPEND rows). The same pair keys the person's LCLIENT row and
// every row recorded of the person.
//
// Client numbers come from the one-row counter table CLIENTID that every user of the file shares;
// a number once taken is never given back, even when the new client is then abandoned.

#include <QString>

namespace db {
class Database;
class DataSet;
}

struct PersonKey
{
    int ClientID = 0;
    int DependentID = 0;

    bool isClient() const { return DependentID == 0; }
    friend bool operator==(const PersonKey &, const PersonKey &) = default;
};

// Takes the next client number from CLIENTID (the first row's LastClientID plus one, written back
// in one atomic update), safe when several users or processes take numbers at the same moment.
// A lock held by another user is waited for and the update tried again; when the attempts are used
// up, or the counter cannot be changed at all (missing table, no row, read-only file), the last
// db::Error goes to the caller and no number is taken. A window that takes a number shows the
// hourglass while it waits; the rule itself needs no screen.
int GetNextClientID(db::Database &db);

// The next dependent number of client `clientId`: one past every dependent the client has, in
// DEPEND or in its LCLIENT mirror (a mirror out of step never hands out a number still in use);
// 1 for a client without dependents.
int NextDependentID(db::Database &db, int clientId);

// Posts the new DEPEND row of `depend` (in insert, its ClientID set) under the next dependent
// number, taken inside the write transaction of the insert itself: two users adding a dependent
// to one client at the same moment both succeed, with different numbers. Returns the number.
// A failed post leaves the row in insert and throws.
int PostNewDependent(db::DataSet &depend);

// The four-character sound-alike code of `text`: its first character in upper case (whatever it
// is), then the digit of each further letter's group with repeats collapsed, padded with "0".
// "Smith" and "Smyth" give "S530", the empty text gives "000".
QString SoundexCode(const QString &text);
