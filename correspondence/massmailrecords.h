#pragma once

// The records of a mass-mailing list as the list editor works with them: which records its tag
// filter lets through, how a record becomes a new client, and the web pages opened for a record.
//
//   QVariantMap params;
//   DBlist.setFilter(ListTagFilterExpression(include, exclude, params), params);
//
//   ListClientCopy copy(ctx.dbPELK);
//   const int clientId = copy.copy(DBlist);          // CLIENT, LCLIENT and CNOTE rows, or none

#include <QString>
#include <QVariantMap>

#include "platform/db/table.h"

namespace db {
class DataSet;
class Database;
} // namespace db

// Whether a record tagged `tags` passes the tag filter: with an include text, one of its tags
// must be among the record's; with an exclude text, none of its tags may be. Letter case does not
// count; an empty text does not restrict.
bool PassesListTagFilter(const QString &tags, const QString &include, const QString &exclude);

// The same rule as a dataset filter over the list's Tag field (DataSet::setFilter), every tag a
// bound value in `params`. Empty when both texts are empty (no filter).
QString ListTagFilterExpression(const QString &include, const QString &exclude, QVariantMap &params);

// Copies list records into the client data as new clients: one CLIENT row numbered from the
// shared counter, its LCLIENT row and a CNOTE note holding the record's notes. The three rows are
// written together or not at all.
class ListClientCopy
{
public:
    explicit ListClientCopy(db::Database &dbPELK);
    ~ListClientCopy();

    // The current record of `list` as a new client; returns its client number. A database error
    // goes to the caller and leaves nothing behind (the number taken is given back too).
    int copy(db::DataSet &list);

private:
    db::Database &m_db;
    db::Table m_client;
    db::Table m_note;
};
