#pragma once

// The short pick lists whose texts are copied into the rows that use them (companies, product
// types, agents, investment classes, tags, activity descriptions, allocation names): which table
// holds each list, where its texts are used, and the two changes that must respect those uses:
// a rename carried into every using column, and a delete refused while the entry is used.

#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

struct LookupColumnRef
{
    QString table;
    QString column;
};

struct LookupList
{
    int tag = 0;
    QString table;          // in the client-data database
    QString column;         // the shown column: the table's first column and primary key
    QString caption;        // the editor's caption
    QString printTitle;     // the title of the printed list
    QString listName;       // the list's name in the rename question (lists with a cascade)
    bool upperCase = false; // entries are kept in capitals
    QList<LookupColumnRef> renameInto; // where a rename is carried, in this order
    QList<LookupColumnRef> usedIn;     // where a row refusing a delete is looked for
};

// The list of a Tag (1, 2, 3, 4, 9, 10, 11); nullptr for any other Tag.
const LookupList *FindLookupList(int tag);

// Renames `oldText` to `newText` in every column the list's rename reaches (matching the old text
// with blanks at both ends removed), then the list's own entry `oldText`, all in one transaction:
// a failure anywhere changes nothing and throws db::Error. When the entry itself cannot take the
// new text (another entry already has it) the using rows are still renamed and the two entries
// stay; the result then is false. True when the entry was renamed too.
bool RenameLookupEntry(db::Database &db, const LookupList &list, const QString &oldText, const QString &newText);

// The table.column names whose rows still hold `text`, in the order of the list's in-use columns.
QStringList LookupEntryUses(db::Database &db, const LookupList &list, const QString &text);
