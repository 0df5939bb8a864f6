/*
 * Deletes tracking rows and their staged records from the fund-data database inside one
 * transaction, so that neither table is purged without the other. The ranged purge first collects
 * the keys of the matching files, deletes the staged records key by key and then removes the
 * tracking rows with the same condition. The full purge needs no keys and filters each table
 * directly.
 */
#include "funddata/importdatapurge.h"

#include <QList>
#include <QVariantMap>

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace funddata {

namespace {

// The tracking rows a ranged purge takes, with their parameters.
QString rangeCondition(const PurgeChoice &choice, QVariantMap *params)
{
    QString where = QStringLiteral("ProcessDate IS NOT NULL AND ProcessDate <> ''");
    if (choice.from.isValid() && choice.thru.isValid()) {
        where += QStringLiteral(" AND ProcessDate >= :DateFrom AND ProcessDate <= :DateThru");
        // The bounds are compared as ISO text, where alphabetical order is date order:
        // "2024-01-31" sorts before "2024-02-01". Both end days are included.
        params->insert(QStringLiteral("DateFrom"), choice.from.toString(Qt::ISODate));
        params->insert(QStringLiteral("DateThru"), choice.thru.toString(Qt::ISODate));
    }
    if (choice.fileType != 0) {
        where += QStringLiteral(" AND FileType = :FileType");
        params->insert(QStringLiteral("FileType"), choice.fileType);
    }
    return where;
}

} // namespace

std::pair<QDate, QDate> processDateSpan(db::Database &dbVYK)
{
    const QString having = QStringLiteral(" FROM VYKTRAK WHERE ProcessDate IS NOT NULL AND ProcessDate <> ''");
    // With no dated row MIN gives NULL, whose empty text parses to an invalid date.
    const QDate first = QDate::fromString(dbVYK.scalar(QStringLiteral("SELECT MIN(ProcessDate)") + having).toString(), Qt::ISODate);
    const QDate last = QDate::fromString(dbVYK.scalar(QStringLiteral("SELECT MAX(ProcessDate)") + having).toString(), Qt::ISODate);
    return {first, last};
}

int purgeTrackedFiles(db::Database &dbVYK, const PurgeChoice &choice, const PurgeProgress &progress)
{
    QVariantMap params;
    const QString where = rangeCondition(choice, &params);
    struct Key
    {
        QString fileName;
        int fileType;
        QString reqNo;
    };
    // The keys are gathered and the query closed before anything is deleted, because the tracking
    // rows are what link a process date to the staged records.
    QList<Key> keys;
    {
        db::Query rows(dbVYK, QStringLiteral("SELECT FileName, FileType, ReqNo FROM VYKTRAK WHERE ") + where);
        rows.setParams(params);
        rows.open();
        for (rows.first(); !rows.eof(); rows.next())
            keys.append({rows.field(QStringLiteral("FileName")).asString(), rows.field(QStringLiteral("FileType")).asInteger(),
                         rows.field(QStringLiteral("ReqNo")).asString()});
        rows.close();
    }
    db::Transaction tx(dbVYK);
    for (int i = 0; i < keys.size(); ++i) {
        dbVYK.execute(QStringLiteral("DELETE FROM vykdata WHERE FileName = :FileName AND FileType = :FileType AND ReqNo = :ReqNo"),
                      {{QStringLiteral("FileName"), keys[i].fileName},
                       {QStringLiteral("FileType"), keys[i].fileType},
                       {QStringLiteral("ReqNo"), keys[i].reqNo}});
        if (progress)
            progress(i + 1, int(keys.size()));
    }
    // Comes after the staged records and reuses the same condition and parameters, so the rows
    // removed are chosen just as the keys were. Leaving before the commit undoes both deletions.
    const qint64 removed = dbVYK.execute(QStringLiteral("DELETE FROM VYKTRAK WHERE ") + where, params);
    tx.commit();
    return int(removed);
}

int purgeAllTrackedFiles(db::Database &dbVYK, int fileType, const PurgeProgress &progress)
{
    QVariantMap params;
    QString where;
    if (fileType != 0) {
        where = QStringLiteral(" WHERE FileType = :FileType");
        params.insert(QStringLiteral("FileType"), fileType);
    }
    db::Transaction tx(dbVYK);
    const qint64 removed = dbVYK.execute(QStringLiteral("DELETE FROM VYKTRAK") + where, params);
    if (progress)
        progress(1, 2);
    // Filters on the staged records' own FileType, so records without a tracking row go too.
    dbVYK.execute(QStringLiteral("DELETE FROM vykdata") + where, params);
    if (progress)
        progress(2, 2);
    tx.commit();
    return int(removed);
}

} // namespace funddata
