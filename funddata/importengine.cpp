/*
 * Imports tracked files record by record through importers registered by file type. ImportFiles
 * takes each file to ImportTrackedFile, which feeds the records either from the staged table or,
 * for prices, from the archive's text. Both feeds go through runRecords: runRecord calls the
 * importer inside a savepoint on each database, and afterRecord counts, commits a due batch and
 * asks for a cancel. The current record is shared state: Line1 to Line3, SequenceNo,
 * AccountNumber, Cusip and FundCode are members that importers read or set. Errors gather in
 * IMPLOG in memory, so rolling back a record does not lose its error row.
 */
#include "funddata/importengine.h"

#include <limits>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "fieldnames/funddata.h"
#include "funddata/funddataarchive.h"
#include "funddata/funddatafile.h"
#include "funddata/funddatareader.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/os/clock.h"

namespace funddata {

namespace {

const QString kTrackingWarning = QStringLiteral("Warning: Unable to save import tracking information");
// Staged records are read this many at a time, after the last sequence number read: the
// read never grows with the file and never holds a cursor across the batches' commits.
constexpr int kReadChunk = 500;

// The entry of `folder` named `name` without regard to letter case (archives arrive as
// ".ZIP" and ".zip"); empty when there is none.
QString entryIgnoringCase(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    // The exact name is tried first; the folder is listed only when that misses.
    if (QFileInfo(dir.filePath(name)).isFile())
        return dir.filePath(name);
    for (const QString &entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

} // namespace

// What one VYKTRAK row says about a file. `loaded` means that DateLoaded is filled, so an earlier
// import ran to the file's end.
struct ImportEngine::Tracking
{
    QString sysMgmtCode;
    int recordType = 0;
    bool loaded = false;
    QString header;
};

// The open batch: an outer transaction on each database, begun at the first record after a
// commit, committed after a few records or a short time.
struct ImportEngine::Batch
{
    ImportEngine &engine;
    // Both are opened and closed together, which is why the methods test only `pelk`.
    std::optional<db::Transaction> pelk, vyk;
    int records = 0;
    QElapsedTimer age;

    void open()
    {
        // Calling this with a batch already open is harmless, so it can precede every record.
        if (pelk)
            return;
        pelk.emplace(engine.dbPELK);
        vyk.emplace(engine.dbVYK);
        records = 0;
        age.start();
    }
    // Client data first: should the second commit fail, the records are imported but still
    // pending, and a file is better read twice than lost.
    void commit()
    {
        if (!pelk)
            return;
        pelk->commit();
        vyk->commit();
        pelk.reset();
        vyk.reset();
    }
    bool due() const
    {
        // The test of `pelk` comes first because the timer means something only while a batch is
        // open.
        return pelk && (records >= engine.BatchRecords || age.elapsed() >= engine.BatchMilliseconds);
    }
};

ImportEngine::ImportEngine(db::Database &pelk, db::Database &vyk, ImportHost &host, ImportFolders folders)
    : dbPELK(pelk), dbVYK(vyk), m_host(host), m_folders(std::move(folders))
{
}

ImportEngine::~ImportEngine() = default;

void ImportEngine::setImporter(int fileType, RecordImporter importer)
{
    m_importers[fileType] = std::move(importer);
}

void ImportEngine::setFileEnd(int fileType, std::function<void(ImportEngine &)> atEnd)
{
    m_fileEnds[fileType] = std::move(atEnd);
}

bool ImportEngine::hasImporter(int fileType) const
{
    // A type registered with an empty function counts as having no importer.
    const auto it = m_importers.find(fileType);
    return it != m_importers.end() && it->second;
}

// Each file gets a heading row in the log ahead of its error rows, and the heading is taken out
// again if the file logged no error. A cancel, or a database error that sets Cancelled, ends the
// whole list; a file that is skipped, declined or stopped does not.
void ImportEngine::ImportFiles(const QList<TrackedFileKey> &files)
{
    IMPLOG.clear();
    for (const TrackedFileKey &file : files) {
        std::optional<Tracking> tracking;
        try {
            tracking = readTracking(file);
        } catch (const db::Error &e) {
            m_host.showError(e.message());
            Cancelled = true;
            break;
        }
        if (!tracking)
            continue; // deleted by another user since the list was read
        const FundDataHeader header = parseHeader(tracking->header);
        ImportLogRow fileRow;
        fileRow.number = header.typeName;
        // Sets the heading apart from the engine's own error rows, which carry client 0.
        fileRow.cid = -1;
        fileRow.ssdate = dateOfText(header.fileDate);
        fileRow.processdate = dateOfText(header.processDate);
        fileRow.sysid = header.systemId;
        fileRow.mgmtcode = header.mgmtCode;
        // A null QChar would otherwise become a one-character string instead of an empty one.
        fileRow.filetype2 = header.annuityFlag.isNull() ? QString() : QString(header.annuityFlag).trimmed();
        fileRow.filename = file.fileName;
        // The log only grows while the file runs, so this index stays right. If the log holds 3
        // rows the heading gets index 3 and its errors follow from 4 on.
        const qsizetype fileRowAt = IMPLOG.size();
        IMPLOG << fileRow;
        // Has to be reset for each file: the count decides whether the heading stays and is saved
        // as the file's BadRecords.
        ImportErrorCount = 0;
        m_host.beginFile(file.fileName);
        ImportTrackedFile(file);
        if (ImportErrorCount == 0)
            IMPLOG.removeAt(fileRowAt);
        if (Cancelled)
            break;
    }
}

// An empty result means the row is gone; a database failure is thrown, and both callers turn it
// into a cancel.
std::optional<ImportEngine::Tracking> ImportEngine::readTracking(const TrackedFileKey &file)
{
    db::Query q(dbVYK, QStringLiteral("SELECT SysMgmtCode, RecordType, DateLoaded, Header FROM VYKTRAK "
                                      "WHERE FileName = :FileName AND FileType = :FileType AND ReqNo = :ReqNo"));
    q.setParams({{VYKTRAK::FileName, file.fileName}, {VYKTRAK::FileType, file.fileType}, {VYKTRAK::ReqNo, file.reqNo}});
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    Tracking t;
    t.sysMgmtCode = q.field(VYKTRAK::SysMgmtCode).asString();
    t.recordType = q.field(VYKTRAK::RecordType).asInteger();
    t.loaded = !q.field(VYKTRAK::DateLoaded).asString().isEmpty();
    t.header = q.field(VYKTRAK::Header).asString();
    return t;
}

// Sets the members that describe the file, then chooses the feed. The price branch comes before
// the overwrite question because a price file asks it only after its archive has been found and
// unpacked.
ImportEngine::FileResult ImportEngine::ImportTrackedFile(const TrackedFileKey &file)
{
    RecordCounter = 0;
    FileName = file.fileName;
    FileType = file.fileType;
    ReqNo = file.reqNo;
    SequenceNo = 0;
    m_stopFile = false;
    std::optional<Tracking> tracking;
    try {
        tracking = readTracking(file);
    } catch (const db::Error &e) {
        m_host.showError(e.message());
        Cancelled = true;
        return FileResult::Cancelled;
    }
    if (!tracking)
        return FileResult::Skipped;
    Header = tracking->header;
    m_annuity = Annuity = tracking->recordType == 1;
    // Later decides whether records are marked as imported and whether FindHolding searches by
    // CUSIP or by account.
    m_price = FileType == ftPriceRefresher;

    // A type whose importer is missing is left for a later version, pending and said so, rather
    // than walked through and recorded as imported.
    if (!hasImporter(FileType) && FileType != ftUnknown) {
        logFileError(kNoImporterMessage);
        return FileResult::Skipped;
    }
    if (m_price)
        return importPriceFile(*tracking);

    PrepareImportTables(FileType);
    // A yes does not bring back records already imported: the staged feed still reads only those
    // without an import date and time.
    if (tracking->loaded && !m_host.confirmOverwrite())
        return FileResult::Declined;
    return importStagedFile();
}

ImportEngine::FileResult ImportEngine::importPriceFile(const Tracking &tracking)
{
    // A price file is never staged: its records are read straight from the archive's text.
    const QString archive = findPriceArchive(tracking.sysMgmtCode);
    if (archive.isEmpty()) {
        logFileError(kNoPriceArchiveMessage);
        return FileResult::Skipped;
    }
    // Declared before the QFile below and so destroyed after it: the text file is closed by the
    // time its removal comes. It also covers the early returns once the path is set.
    RemoveFileOnExit removeText;
    QString textPath;
    try {
        QDir().mkpath(m_folders.work);
        textPath = extractFundDataText(archive, m_folders.work, m_folders.zipPassword);
        removeText.set(textPath);
    } catch (const std::exception &e) {
        logFileError(QString::fromStdString(e.what()).left(128));
        return FileResult::Skipped;
    }
    PrepareImportTables(FileType);
    if (tracking.loaded && !m_host.confirmOverwrite())
        return FileResult::Declined;

    QFile text(textPath);
    if (!text.open(QIODevice::ReadOnly)) {
        logFileError(text.errorString().left(128));
        return FileResult::Skipped;
    }
    m_host.showFileType(HeaderNameOfType(FileType).trimmed());
    FundDataLineReader reader(&text);
    return runRecords([&](Batch &batch) {
        QString line;
        while (reader.next(line)) {
            if (isHeaderLine(line))
                continue;
            // Nothing after the trailer is read.
            if (isTrailerLine(line))
                break;
            Line1 = line;
            Line2.clear();
            Line3.clear();
            SequenceNo = int(reader.lineNumber());
            // When runRecord reports a stop, afterRecord is not called, so the stopping record is
            // not counted. runRecords still commits the records before it.
            if (!runRecord(batch) || !afterRecord(batch))
                break;
        }
    });
}

ImportEngine::FileResult ImportEngine::importStagedFile()
{
    m_host.showFileType(HeaderNameOfType(FileType).trimmed());
    return runRecords([&](Batch &batch) {
        // The lowest int lets the first read start at whatever sequence number the file has, zero
        // or negative included.
        int lastSequence = std::numeric_limits<int>::min();
        bool more = true;
        while (more && !m_stopFile && !Cancelled) {
            // Logged and passed-by records stay without an import date, so the date test alone
            // would fetch them again in every chunk. Reading on from the last sequence number is
            // what makes the loop advance and end.
            db::Query q(dbVYK, QStringLiteral("SELECT SequenceNo, Rec1, Rec2, Rec3 FROM vykdata WHERE FileName = :FileName "
                                              "AND FileType = :FileType AND ReqNo = :ReqNo AND SequenceNo > :After "
                                              "AND (ImportDate IS NULL OR ImportDate = '') "
                                              "AND (ImportTime IS NULL OR ImportTime = '') "
                                              "ORDER BY SequenceNo LIMIT %1")
                                   .arg(kReadChunk));
            q.setParams({{VYKTRAK::FileName, FileName},
                         {VYKTRAK::FileType, FileType},
                         {VYKTRAK::ReqNo, ReqNo},
                         {QStringLiteral("After"), lastSequence}});
            q.open();
            struct Staged { int seq; QString rec1, rec2, rec3; };
            QList<Staged> chunk;
            for (q.first(); !q.eof(); q.next())
                chunk << Staged{q.field(vykdata::SequenceNo).asInteger(), q.field(vykdata::Rec1).asString(),
                                q.field(vykdata::Rec2).asString(), q.field(vykdata::Rec3).asString()};
            q.close();
            // A chunk that is not full is the last one. 1200 pending records are read as 500, 500
            // and 200; exactly 1000 take a third read that finds nothing.
            more = chunk.size() == kReadChunk;
            for (const Staged &s : chunk) {
                lastSequence = s.seq;
                SequenceNo = s.seq;
                Line1 = s.rec1;
                Line2 = s.rec2;
                Line3 = s.rec3;
                if (!runRecord(batch) || !afterRecord(batch)) {
                    more = false;
                    break;
                }
            }
        }
    });
}

// Feeds one file's records to the importer in batches; a database error ends the file as a
// cancel, and the file counts as imported only when it was neither stopped nor cancelled.
ImportEngine::FileResult ImportEngine::runRecords(const std::function<void(Batch &)> &feed)
{
    // If a database error escapes from here on, the open batch is rolled back as this object goes.
    // Its records are then pending again, while batches committed earlier stand.
    Batch batch{*this, {}, {}, 0, {}};
    try {
        feed(batch);
        const auto atEnd = m_fileEnds.find(FileType);
        if (!Cancelled && !m_stopFile && atEnd != m_fileEnds.end() && atEnd->second) {
            // The last record may just have committed the batch, so one is opened for the file-end
            // step. The inner transactions then nest in it as they do for a record.
            batch.open();
            db::Transaction pelkEnd(dbPELK);
            db::Transaction vykEnd(dbVYK);
            atEnd->second(*this);
            vykEnd.commit();
            pelkEnd.commit();
        }
        // Also reached after a stop or a cancel, which keeps the records finished before it.
        batch.commit();
    } catch (const db::Error &e) {
        m_host.showError(e.message());
        Cancelled = true;
    }
    if (Cancelled)
        return FileResult::Cancelled;
    if (m_stopFile)
        return FileResult::Stopped;
    // Runs after the last commit, so a file is not recorded as loaded while its records could
    // still be rolled back. If saving fails the user is warned, but the result remains Imported.
    SaveImportTracking(FileType);
    return FileResult::Imported;
}

// Runs the importer on the current record and returns false only when it asks to stop the file. A
// database error is logged against the record and the file goes on.
bool ImportEngine::runRecord(Batch &batch)
{
    batch.open();
    // Cleared so that an error row cannot name the previous record's account or fund.
    AccountNumber.clear();
    Cusip.clear();
    FundCode.clear();
    TaxId.clear();
    TaxIdType.clear();
    // An importer can set this to false to keep the record out of the displayed count.
    CountRecord = true;
    RecordOutcome outcome;
    {
        db::Transaction pelkRow(dbPELK);
        db::Transaction vykRow(dbVYK);
        try {
            outcome = DispatchRecordByFileType(FileType);
            // The mark is written inside the record's own savepoint, so it is kept or undone
            // together with what the importer wrote.
            if (outcome == RecordOutcome::Imported)
                MarkRecordImported();
            // For Logged and StopFile neither savepoint is committed, and both are undone at the
            // end of the block. A passed-by record keeps its writes but gets no import mark.
            if (outcome == RecordOutcome::Imported || outcome == RecordOutcome::PassedBy) {
                vykRow.commit();
                pelkRow.commit();
            }
        } catch (const db::Error &e) {
            // The record's own writes are undone as the savepoints unwind; the others stand.
            LogImportError(AccountNumber, Cusip, e.message().left(128), 0, 0, 0, TaxIdType, TaxId, FundCode);
            outcome = RecordOutcome::Logged;
        }
    }
    // Failed records count as well, so a run of bad records still closes its batch on time.
    ++batch.records;
    if (outcome == RecordOutcome::StopFile) {
        m_stopFile = true;
        return false;
    }
    return true;
}

bool ImportEngine::afterRecord(Batch &batch)
{
    if (CountRecord) {
        ++RecordCounter;
        m_host.showRecordsProcessed(RecordCounter);
    }
    if (batch.due())
        batch.commit();
    // The user interface runs here, inside a batch at most a fraction of a second old: a
    // cancel commits what the batch holds, so nothing imported is lost.
    const bool cancel = m_host.cancelRequested();
    if (cancel)
        Cancelled = true;
    return !cancel;
}

// Header must already be set, as both dates are parsed from it. For a price file they stay
// invalid.
void ImportEngine::PrepareImportTables(int fileType)
{
    m_price = fileType == ftPriceRefresher;
    FileDate = {};
    ProcessDate = {};
    if (!m_price) {
        const FundDataHeader header = parseHeader(Header);
        FileDate = dateOfText(header.fileDate);
        ProcessDate = dateOfText(header.processDate);
    }
}

RecordOutcome ImportEngine::DispatchRecordByFileType(int fileType)
{
    switch (fileType) {
    case ftNewAcctActivity:
    case ftAcctMaster:
    case ftNonFinancialActivity:
        // Only registration records carry what the importer reads; the others are passed by.
        if (!isRegistrationCode(field(Line1, 1, 3)))
            return RecordOutcome::PassedBy;
        break;
    // An unknown type is let through without an importer: its records are all passed by and the
    // file is then recorded as loaded.
    case ftUnknown:
        return RecordOutcome::PassedBy;
    default:
        break;
    }
    const auto it = m_importers.find(fileType);
    if (it == m_importers.end() || !it->second)
        return RecordOutcome::PassedBy;
    return it->second(*this);
}

bool ImportEngine::SaveImportTracking(int fileType)
{
    // The clock is read once, so the date and time belong together even around midnight.
    const QDateTime now = os::now();
    try {
        dbVYK.execute(QStringLiteral("UPDATE VYKTRAK SET DateLoaded = :DateLoaded, TimeLoaded = :TimeLoaded, "
                                     "BadRecords = :BadRecords WHERE FileName = :FileName AND FileType = :FileType "
                                     "AND ReqNo = :ReqNo"),
                      {{VYKTRAK::DateLoaded, now.date().toString(Qt::ISODate)},
                       {VYKTRAK::TimeLoaded, now.time().toString(QStringLiteral("HH:mm:ss"))},
                       {VYKTRAK::BadRecords, ImportErrorCount},
                       {VYKTRAK::FileName, FileName},
                       {VYKTRAK::FileType, fileType},
                       {VYKTRAK::ReqNo, ReqNo}});
    } catch (const db::Error &) {
        m_host.showWarning(kTrackingWarning);
        return false;
    }
    return true;
}

void ImportEngine::MarkRecordImported()
{
    MarkRecordImported(SequenceNo);
}

// Taking the number as a parameter lets an importer mark another staged record of the current file
// than the one being run. Price files have no staged rows to mark.
void ImportEngine::MarkRecordImported(int sequenceNo)
{
    if (m_price)
        return;
    const QDateTime now = os::now();
    dbVYK.execute(QStringLiteral("UPDATE vykdata SET ImportDate = :ImportDate, ImportTime = :ImportTime "
                                 "WHERE FileName = :FileName AND FileType = :FileType AND ReqNo = :ReqNo "
                                 "AND SequenceNo = :SequenceNo"),
                  {{vykdata::ImportDate, now.date().toString(Qt::ISODate)},
                   {vykdata::ImportTime, now.time().toString(QStringLiteral("HH:mm:ss"))},
                   {vykdata::FileName, FileName},
                   {vykdata::FileType, FileType},
                   {vykdata::ReqNo, ReqNo},
                   {vykdata::SequenceNo, sequenceNo}});
}

// The numbers are passed as sequence, dependent, client, the reverse of the usual key order, and
// are easy to swap. Texts are cut to the log's widths, for example 128 characters for the message.
bool ImportEngine::LogImportError(const QString &accountNumber, const QString &cusip, const QString &message,
                                  int sequenceNo, int dependentNo, int clientId, const QString &taxIdType,
                                  const QString &taxId, const QString &fundCode)
{
    ImportLogRow row;
    row.number = accountNumber.left(20);
    row.cusip = cusip.left(9);
    row.fundno = fundCode.left(7);
    row.cid = clientId;
    row.did = dependentNo;
    row.seq = sequenceNo;
    row.errmsg = message.left(128);
    row.ssn = taxId.left(11);
    row.tin = taxIdType.left(1);
    IMPLOG << row;
    ++ImportErrorCount;
    return true;
}

void ImportEngine::logFileError(const QString &message)
{
    LogImportError({}, {}, message, 0, 0, 0, {}, {}, {});
}

// Tries three archive names and returns the first that exists. For FileName "P123" the second and
// third are "VykP123.ZIP" and "P123.ZIP".
QString ImportEngine::findPriceArchive(const QString &sysMgmtCode) const
{
    for (const QString &name : {serviceArchiveName(sysMgmtCode, 17, FileName), QStringLiteral("Vyk%1.ZIP").arg(FileName),
                                FileName + QStringLiteral(".ZIP")}) {
        const QString path = entryIgnoringCase(m_folders.zip, name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// Returns one matching row of the holding table as a map, or nothing. For a price file
// accountNumber is ignored and the row is one of possibly many holdings of the fund.
std::optional<QVariantMap> ImportEngine::FindHolding(const QString &accountNumber, const QString &cusip,
                                                     const QString &fundCode) const
{
    // Through the holding's own index: by account for the files of positions and activity,
    // by CUSIP for prices (the table's case-insensitive CUSIP order).
    const QString table = holdingTable();
    // A popular fund is held in thousands of accounts: the account's own holdings are the
    // narrow set, so the CUSIP terms are kept off the CUSIP order (the unary +), which the
    // engine would otherwise prefer for its two equal terms.
    const QString where = m_price ? QStringLiteral("CUSIP = :Cusip COLLATE NOCASE AND FundCode = :FundCode COLLATE NOCASE")
                                  : QStringLiteral("Number = :Number AND +CUSIP = :Cusip COLLATE NOCASE "
                                                   "AND +FundCode = :FundCode COLLATE NOCASE");
    db::Query q(dbPELK, QStringLiteral("SELECT * FROM %1 WHERE %2 LIMIT 1").arg(table, where));
    q.setParam(QStringLiteral("Cusip"), cusip);
    q.setParam(QStringLiteral("FundCode"), fundCode);
    // Bound only when the SQL contains it; the price condition has no :Number.
    if (!m_price)
        q.setParam(QStringLiteral("Number"), accountNumber);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    // Keyed by column name, which is how stockKeyOf, subAccountKeyOf and their value counterparts
    // look the fields up.
    QVariantMap row;
    for (const auto &def : q.fieldDefs())
        row.insert(def.name, q.field(def.name).value());
    return row;
}

} // namespace funddata
