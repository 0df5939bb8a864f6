/*
 * Builds the query and filter texts for a list of tracked fund-data files, and changes the rows
 * behind it. Filter choices go through importLogSql, which adds one condition per active choice
 * and binds the user's values as parameters; fileTypeFilter gives a further expression over that
 * query's FileType. Changes to a tracked file touch vykdata and VYKTRAK under the same three-part
 * key, inside one transaction. The FTPLOG rows are separate: they are keyed by a shortened archive
 * key, and both logging and unpacking go through touchReceivedFile.
 */
#include "funddata/trackedfiles.h"

#include <QDateTime>

#include "funddata/funddatafile.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "platform/os/clock.h"

namespace funddata {

namespace {

// ImportLogOptions::order is the index of an entry, so caption and sql stay together here. The sql
// enters the ORDER BY as text, which is why it is a constant chosen by index.
struct Order
{
    const char *caption;
    const char *sql;
};

// Company is MGTNAME; import date and time are DateLoaded and TimeLoaded. Rows that tie on the
// chosen keys follow their file's key, so the list does not reshuffle from one rebuild to the next.
const Order kOrders[] = {
    {"File Name, Process Date", "VYKTRAK.FileName, VYKTRAK.ProcessDate"},
    {"Process Date, File Type", "VYKTRAK.ProcessDate, VYKTRAK.FileType"},
    {"FileType, Company, Process Date", "VYKTRAK.FileType, FUNDID.MGTNAME, VYKTRAK.ProcessDate"},
    {"File Type, Process Date, Company", "VYKTRAK.FileType, VYKTRAK.ProcessDate, FUNDID.MGTNAME"},
    {"Company, FileType, Process Date ", "FUNDID.MGTNAME, VYKTRAK.FileType, VYKTRAK.ProcessDate"},
    {"Company, Process Date", "FUNDID.MGTNAME, VYKTRAK.ProcessDate"},
    {"Import Date, Import Time", "VYKTRAK.DateLoaded, VYKTRAK.TimeLoaded"},
};

QString isoDate(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

// An empty date or time is stored as null; an empty text from an older writer counts the same.
QString isEmpty(const char *column)
{
    // The brackets keep the OR together when the condition is joined to others with AND.
    return QStringLiteral("(%1 IS NULL OR %1 = '')").arg(QLatin1String(column));
}

} // namespace

QStringList ImportLogOrderCaptions()
{
    QStringList out;
    for (const Order &o : kOrders)
        out << QString::fromLatin1(o.caption);
    return out;
}

QString importLogSql(const ImportLogOptions &options, QVariantMap *params)
{
    QStringList where{QStringLiteral("VYKTRAK.FileName IS NOT NULL AND VYKTRAK.FileName <> ''")};
    if (options.pendingOnly)
        where << isEmpty("VYKTRAK.DateLoaded") + QStringLiteral(" AND ") + isEmpty("VYKTRAK.TimeLoaded");
    // This tests a column of the outer-joined FUNDID, so it also drops files whose SysMgmtCode has
    // no match there.
    if (!options.company.isEmpty()) {
        where << QStringLiteral("FUNDID.MGTNAME = :Company");
        params->insert(QStringLiteral("Company"), options.company);
    }
    // Both ends are included. The dates are bound as ISO text, so 5 March 2024 becomes 2024-03-05,
    // which sorts as text in date order.
    if (options.from.isValid() && options.thru.isValid()) {
        where << QStringLiteral("VYKTRAK.ProcessDate >= :DateFrom AND VYKTRAK.ProcessDate <= :DateThru");
        params->insert(QStringLiteral("DateFrom"), isoDate(options.from));
        params->insert(QStringLiteral("DateThru"), isoDate(options.thru));
    }
    // A null count needs its own test, because comparing it with 0 would not be true and the file
    // would vanish.
    if (options.hideErrors)
        where << QStringLiteral("(VYKTRAK.BadRecords IS NULL OR VYKTRAK.BadRecords = 0)");
    // An index outside kOrders falls back to 0, File Name, instead of reading past the array.
    const int order = (options.order >= 0 && options.order < int(std::size(kOrders))) ? options.order : 0;
    return QStringLiteral("SELECT VYKTRAK.FileName, VYKTRAK.FileType, VYKTRAK.ReqNo, VYKTRAK.DateLoaded, "
                          "VYKTRAK.TimeLoaded, VYKTRAK.GoodRecords, VYKTRAK.BadRecords, VYKTRAK.SysMgmtCode, "
                          "VYKTRAK.ProcessDate, VYKTRAK.ProcessTime, VYKTRAK.RecordType, VYKTRAK.Header, "
                          "FUNDID.MGTNAME, ('' || VYKTRAK.FileType) AS FileTypeStr, ('' || VYKTRAK.RecordType) AS RecType "
                          "FROM VYKTRAK LEFT OUTER JOIN FUNDID ON VYKTRAK.SysMgmtCode = FUNDID.SYSMGT "
                          "WHERE %1 ORDER BY %2, VYKTRAK.FileName, VYKTRAK.FileType, VYKTRAK.ReqNo")
        .arg(where.join(QStringLiteral(" AND ")), QLatin1String(kOrders[order].sql));
}

QStringList FileTypeCheckCaptions()
{
    // The position is the internal type less one; fileTypeFilter reads the check marks by the same
    // positions.
    return {QStringLiteral("Account Position"), QStringLiteral("Financial Directive"),
            QStringLiteral("New Account Activity"), QStringLiteral("Account Master"), QStringLiteral("Distribution"),
            QStringLiteral("Non-Financial Activity"), QStringLiteral("Price Refresher"), QStringLiteral("Security")};
}

QString fileTypeFilter(const QList<bool> &checked)
{
    QStringList shown;
    for (int i = 0; i < checked.size() && i < 8; ++i)
        if (checked[i])
            shown << QString::number(i + 1);
    // With all eight types checked nothing is to be hidden, and the empty expression stands for no
    // filter.
    if (shown.size() == 8)
        return {};
    // NULL NOT IN (...) is not true in SQL, so null types need their own test. With types 1 and 3
    // checked the result ends in OR FileType IN (1, 3). The ORs are not bracketed, so a caller
    // that adds a condition with AND has to bracket the whole.
    QString expression = QStringLiteral("FileType IS NULL OR FileType NOT IN (1, 2, 3, 4, 5, 6, 7, 8)");
    if (!shown.isEmpty())
        expression += QStringLiteral(" OR FileType IN (%1)").arg(shown.join(QStringLiteral(", ")));
    return expression;
}

QString FileTypeStr(int fileType)
{
    const QString name = HeaderNameOfType(fileType);
    return name.isEmpty() ? QStringLiteral("Error") : name;
}

QString RecTypeStr(int recordType)
{
    return recordType == 1 ? QStringLiteral("VA") : QStringLiteral("MF");
}

namespace {

QVariantMap keyParams(const TrackedFileKey &key)
{
    return {{QStringLiteral("FileName"), key.fileName},
            {QStringLiteral("FileType"), key.fileType},
            {QStringLiteral("ReqNo"), key.reqNo}};
}

// The placeholders must match the names in keyParams. The same text serves vykdata and VYKTRAK, so
// both need these three columns.
const char kKeyCondition[] = "FileName = :FileName AND FileType = :FileType AND ReqNo = :ReqNo";

} // namespace

void deleteTrackedFile(db::Database &dbVYK, const TrackedFileKey &key)
{
    db::Transaction tx(dbVYK);
    dbVYK.execute(QStringLiteral("DELETE FROM vykdata WHERE %1").arg(QLatin1String(kKeyCondition)), keyParams(key));
    dbVYK.execute(QStringLiteral("DELETE FROM VYKTRAK WHERE %1").arg(QLatin1String(kKeyCondition)), keyParams(key));
    tx.commit();
}

void clearImportMarks(db::Database &dbVYK, const TrackedFileKey &key)
{
    db::Transaction tx(dbVYK);
    dbVYK.execute(QStringLiteral("UPDATE vykdata SET ImportDate = NULL, ImportTime = NULL WHERE %1")
                      .arg(QLatin1String(kKeyCondition)),
                  keyParams(key));
    dbVYK.execute(QStringLiteral("UPDATE VYKTRAK SET DateLoaded = NULL, TimeLoaded = NULL, BadRecords = 0 WHERE %1")
                      .arg(QLatin1String(kKeyCondition)),
                  keyParams(key));
    tx.commit();
}

namespace {

// The row's download count, adding the row when it is missing; `downloads` more for a download.
double touchReceivedFile(db::Database &dbVYK, const QString &key, int downloads, bool unpacked)
{
    // Read once, so that date and time belong to the same moment even around midnight.
    const QDateTime now = os::now();
    // Cut to the same width as in deleteReceivedFile, so that both find the same row.
    QVariantMap p{{QStringLiteral("Key"), key.left(kReceivedFileKeyWidth)}};
    p.insert(QStringLiteral("Date"), now.date().toString(Qt::ISODate));
    p.insert(QStringLiteral("Time"), now.time().toString(QStringLiteral("HH:mm:ss")));
    db::Transaction tx(dbVYK);
    const QVariant count = dbVYK.scalar(QStringLiteral("SELECT NumDownloads FROM FTPLOG WHERE FileName = :Key"), p);
    double result = 0;
    if (!count.isValid()) {
        QVariantMap row = p;
        // A missing row starts at one download even when `downloads` is 0, as when
        // markReceivedFileUnpacked meets a key that was not logged.
        row.insert(QStringLiteral("Count"), 1);
        dbVYK.execute(QStringLiteral("INSERT INTO FTPLOG (FileName, ReceiveDate, ReceiveTime, Unpacked, Replaced, "
                                     "NumDownloads) VALUES (:Key, :Date, :Time, 1, 0, :Count)"),
                      row);
        result = 1;
    } else {
        // A stored 2 becomes 3 for a download and stays 2 for an unpacking.
        result = count.toDouble() + downloads;
        QVariantMap row = p;
        row.insert(QStringLiteral("Count"), result);
        // A new download is a new receipt; unpacking what was received before is not.
        dbVYK.execute(QStringLiteral("UPDATE FTPLOG SET NumDownloads = :Count%1 WHERE FileName = :Key")
                          .arg(unpacked ? QStringLiteral(", Unpacked = 1")
                                        : QStringLiteral(", ReceiveDate = :Date, ReceiveTime = :Time")),
                      row);
    }
    tx.commit();
    return result;
}

} // namespace

double logReceivedFile(db::Database &dbVYK, const QString &key)
{
    return touchReceivedFile(dbVYK, key, 1, false);
}

void deleteReceivedFile(db::Database &dbVYK, const QString &key)
{
    dbVYK.execute(QStringLiteral("DELETE FROM FTPLOG WHERE FileName = :Key"),
                  {{QStringLiteral("Key"), key.left(kReceivedFileKeyWidth)}});
}

void markReceivedFileUnpacked(db::Database &dbVYK, const QString &key)
{
    touchReceivedFile(dbVYK, key, 0, true);
}

} // namespace funddata
