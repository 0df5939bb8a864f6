#include "funddata/stagingsink.h"

#include <QVariantMap>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/transaction.h"

namespace funddata {

namespace {

QVariant textOrNull(const QString &text, bool present)
{
    return present ? QVariant(text) : QVariant();
}

void writeTrackingRow(db::Database &dbVYK, const TrackingRow &r)
{
    const QVariantMap params{
        {QStringLiteral("FileName"), r.fileName},       {QStringLiteral("FileType"), r.fileType},
        {QStringLiteral("ReqNo"), r.reqNo},             {QStringLiteral("SysMgmtCode"), r.sysMgmtCode},
        {QStringLiteral("ProcessDate"), r.processDate}, {QStringLiteral("ProcessTime"), r.processTime},
        {QStringLiteral("RecordType"), r.recordType},   {QStringLiteral("Header"), r.header},
    };
    const qint64 changed = dbVYK.execute(
        QStringLiteral("UPDATE VYKTRAK SET GoodRecords = 0, BadRecords = 0, SysMgmtCode = :SysMgmtCode, "
                       "ProcessDate = :ProcessDate, ProcessTime = :ProcessTime, RecordType = :RecordType, "
                       "Header = :Header WHERE FileName = :FileName AND FileType = :FileType AND ReqNo = :ReqNo"),
        params);
    if (changed == 0)
        dbVYK.execute(QStringLiteral("INSERT INTO VYKTRAK (FileName, FileType, ReqNo, GoodRecords, BadRecords, "
                                     "SysMgmtCode, ProcessDate, ProcessTime, RecordType, Header) VALUES (:FileName, "
                                     ":FileType, :ReqNo, 0, 0, :SysMgmtCode, :ProcessDate, :ProcessTime, "
                                     ":RecordType, :Header)"),
                      params);
}

void writeStagedRow(db::Database &dbVYK, const StagedRecord &r)
{
    const QVariantMap params{
        {QStringLiteral("FileName"), r.fileName},
        {QStringLiteral("FileType"), r.fileType},
        {QStringLiteral("ReqNo"), r.reqNo},
        {QStringLiteral("SequenceNo"), r.sequenceNo},
        {QStringLiteral("StatusID"), r.statusId},
        {QStringLiteral("Rec1"), r.rec1},
        // A record's own lines only: a line it does not have is null, also over an older row.
        {QStringLiteral("Rec2"), textOrNull(r.rec2, r.joinedLines >= 1)},
        {QStringLiteral("Rec3"), textOrNull(r.rec3, r.joinedLines >= 2)},
    };
    // Most records are staged for the first time: one insert each. A record staged before is
    // refused by the key and overwritten instead.
    try {
        dbVYK.execute(QStringLiteral("INSERT INTO vykdata (FileName, FileType, ReqNo, SequenceNo, StatusID, Rec1, Rec2, "
                                     "Rec3) VALUES (:FileName, :FileType, :ReqNo, :SequenceNo, :StatusID, :Rec1, "
                                     ":Rec2, :Rec3)"),
                      params);
        return;
    } catch (const db::DuplicateKeyError &) {
    }
    dbVYK.execute(QStringLiteral("UPDATE vykdata SET StatusID = :StatusID, Rec1 = :Rec1, Rec2 = :Rec2, Rec3 = :Rec3 "
                                 "WHERE FileName = :FileName AND FileType = :FileType AND ReqNo = :ReqNo "
                                 "AND SequenceNo = :SequenceNo"),
                  params);
}

} // namespace

FundDataDbSink::FundDataDbSink(db::Database &dbVYK, int maxBatchRows) : m_db(dbVYK), m_maxBatchRows(maxBatchRows) {}

FundDataDbSink::~FundDataDbSink()
{
    try {
        flush();
    } catch (...) {
    }
}

void FundDataDbSink::writeTracking(const TrackingRow &row)
{
    write(row);
}

void FundDataDbSink::writeRecord(const StagedRecord &row)
{
    write(row);
}

void FundDataDbSink::ensureBatch()
{
    if (!m_batch)
        m_batch = std::make_unique<db::Transaction>(m_db);
}

void FundDataDbSink::writeNow(const PendingRow &row)
{
    if (const auto *t = std::get_if<TrackingRow>(&row))
        writeTrackingRow(m_db, *t);
    else
        writeStagedRow(m_db, std::get<StagedRecord>(row));
}

void FundDataDbSink::write(const PendingRow &row)
{
    if (int(m_pending.size()) >= m_maxBatchRows)
        flush();
    ensureBatch();
    try {
        // Each statement is all or nothing, and a row is one update or one insert: a row that
        // fails leaves nothing of itself behind and the batch goes on.
        writeNow(row);
    } catch (...) {
        // Some failures (a full disk, an I/O error) take the whole transaction back with them;
        // the rows of the batch written before this one must not vanish with it.
        if (!m_db.inTransaction()) {
            m_batch.reset();
            replayBatch();
        }
        throw;
    }
    m_pending.push_back(row);
}

void FundDataDbSink::replayBatch()
{
    std::vector<PendingRow> rows;
    rows.swap(m_pending);
    if (rows.empty())
        return;
    ensureBatch();
    for (const PendingRow &row : rows) {
        writeNow(row);
        m_pending.push_back(row);
    }
}

void FundDataDbSink::flush()
{
    if (!m_batch)
        return;
    // A commit that fails (another user's reader outlasting the busy time-out) leaves the batch
    // open, so that the next flush tries again; the error reaches the caller meanwhile.
    m_batch->commit();
    m_batch.reset();
    m_pending.clear();
}

} // namespace funddata
