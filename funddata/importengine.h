#pragma once

// The import engine: turns the records of tracked fund-data files into rows of the client-data
// tables. It reads a file's pending staged records (or, for a price file, the text of its
// archive), hands each record by file type to its importer, marks what was imported, collects
// the records that failed in the error table IMPLOG and finally records the import in the file's
// tracking row.
//
// It has no window: progress, cancel, the overwrite question and the messages that end a run go
// through ImportHost, which the download manager implements with its status window and tests
// implement with a few fields.
//
//   ImportEngine engine(ctx.dbPELK, ctx.dbVYK, host, settings);
//   engine.setImporter(ftAcctPosition, importAccountPosition);
//   engine.ImportFiles(keys);                  // IMPLOG holds the file and error rows afterwards
//
// Writing: each record runs inside a savepoint of its own, so a record that fails rolls back
// alone and becomes an error row; records are committed in short batches, so a cancel keeps the
// records imported so far and no lock is held across a run: other users go on working between
// batches.

#include <functional>
#include <map>
#include <optional>

#include <QDate>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QVariantMap>

#include "funddata/trackedfiles.h"

namespace db {
class Database;
class Transaction;
}

namespace funddata {

// A row of IMPLOG. A file row (cid -1) describes a file by its header; the error rows that follow
// it (cid 0) name the record that failed.
struct ImportLogRow
{
    QString number;     // file row: the file-type name; error row: the account number
    QString cusip;
    QString fundno;
    int cid = 0;
    int did = 0;
    int seq = 0;
    QString errmsg;
    QDate ssdate;       // file row: the file date
    QDate processdate;  // file row: the process date
    QString sysid;
    QString mgmtcode;
    QString filetype2;  // file row: the annuity flag of the header
    QString ssn;
    QString tin;
    QString filename;   // file row: the file identifier

    bool isFileRow() const { return cid == -1; }
};

// What the engine needs of whoever runs it.
class ImportHost
{
public:
    virtual ~ImportHost() = default;
    // A file of the run begins (its file identifier).
    virtual void beginFile(const QString &fileName) { (void)fileName; }
    // The file-type name of the file being imported ("Record Type:").
    virtual void showFileType(const QString &typeName) = 0;
    // The records handed out so far in the current file ("Records Processed:").
    virtual void showRecordsProcessed(qint64 count) = 0;
    // Asked after every record; a window lets the user interface run here. True ends the run.
    virtual bool cancelRequested() = 0;
    // "File Already Imported, Overwrite?" for a file imported before; false leaves it as it is.
    virtual bool confirmOverwrite() = 0;
    // A failure that ends the run, or the warning that a file's import could not be recorded.
    virtual void showError(const QString &text) = 0;
    virtual void showWarning(const QString &text) = 0;
};

// What an importer did with one record.
enum class RecordOutcome {
    Imported,  // its rows are written: the staged record is marked imported
    PassedBy,  // nothing to do with it: it stays pending
    Logged,    // it failed and the importer logged why: its writes are undone, it stays pending
    StopFile,  // the file cannot go on: its writes are undone and the file ends unrecorded
};

class ImportEngine;
// The current record is in the engine's Line1, Line2 and Line3 (the lines its type carries).
using RecordImporter = std::function<RecordOutcome(ImportEngine &engine)>;

// Where price archives are found and unpacked ([VYK] Zip and Work) and their password.
struct ImportFolders
{
    QString zip;
    QString work;
    QString zipPassword;
};

class ImportEngine
{
public:
    ImportEngine(db::Database &dbPELK, db::Database &dbVYK, ImportHost &host, ImportFolders folders);
    ~ImportEngine();
    ImportEngine(const ImportEngine &) = delete;
    ImportEngine &operator=(const ImportEngine &) = delete;

    // The importer of an internal file type (1 to 8). A type without one is not imported: the
    // file gets an error row saying so and stays pending.
    void setImporter(int fileType, RecordImporter importer);
    bool hasImporter(int fileType) const;
    // Called after the last record of a file of the type that was read to its end (neither
    // cancelled nor stopped), inside the file's last batch: an importer that holds records back
    // until it has seen what follows them settles them here.
    void setFileEnd(int fileType, std::function<void(ImportEngine &engine)> atEnd);

    // How a file's import ended.
    enum class FileResult {
        Imported,  // every record handed out; the tracking row is written
        Declined,  // imported before and the user chose not to import it again
        Stopped,   // an importer stopped the file; the run goes on with the next file
        Cancelled, // the user cancelled, or a database error ended the run
        Skipped,   // nothing could be read (no importer, no price archive): logged, stays pending
    };

    // The whole run over the chosen files, in the order given: IMPLOG is emptied, each file gets
    // its file row (removed again when the file logged no error) and is imported; a cancel ends
    // the run after the file in hand.
    void ImportFiles(const QList<TrackedFileKey> &files);
    // Imports one tracked file. ImportErrorCount counts its error rows.
    FileResult ImportTrackedFile(const TrackedFileKey &file);

    // Chooses how holdings are found and reads the file and process dates of the header.
    void PrepareImportTables(int fileType);
    // Hands the current record to the importer of its type.
    RecordOutcome DispatchRecordByFileType(int fileType);
    // Records a complete import in the tracking row; false (after the warning) when it cannot.
    bool SaveImportTracking(int fileType);
    // Marks the current staged record imported (today, now). Price records are not staged.
    void MarkRecordImported();
    // Marks the staged record `sequenceNo` of the file in hand imported.
    void MarkRecordImported(int sequenceNo);
    // Adds an error row to IMPLOG and counts it against the current file.
    bool LogImportError(const QString &accountNumber, const QString &cusip, const QString &message, int sequenceNo,
                        int dependentNo, int clientId, const QString &taxIdType, const QString &taxId,
                        const QString &fundCode);

    // The holding of (account number, CUSIP, fund code) in the table this file's kind keeps
    // them in (VANNSA for variable-annuity files, STOCK otherwise), the CUSIP and fund code
    // compared without regard to letter case; a price file looks by CUSIP and fund code alone
    // and gives the first holding. The row's fields by name; nullopt when there is none.
    std::optional<QVariantMap> FindHolding(const QString &accountNumber, const QString &cusip,
                                           const QString &fundCode) const;
    QString holdingTable() const { return m_annuity ? QStringLiteral("VANNSA") : QStringLiteral("STOCK"); }

    // ---- state of the run and of the current record, for the importers -----------------------
    db::Database &dbPELK;
    db::Database &dbVYK;
    QList<ImportLogRow> IMPLOG;
    int ImportErrorCount = 0;       // error rows of the current file
    bool Cancelled = false;         // kept from file to file: ends the run
    bool EnableAutomaticAdjustments = false;

    QString FileName;               // the file identifier of the file in hand
    int FileType = 0;
    QString ReqNo;
    QString Header;
    bool Annuity = false;
    QDate FileDate;                 // the as-of date of positions
    QDate ProcessDate;
    qint64 RecordCounter = 0;
    int SequenceNo = 0;             // of the staged record in hand
    QString Line1, Line2, Line3;
    QString AccountNumber, Cusip, FundCode;
    QString TaxId, TaxIdType;
    // Whether the record in hand counts in "Records Processed"; set before each record, an
    // importer clears it for a record that belongs to one counted already.
    bool CountRecord = true;

    // Records per batch, and the longest a batch is held open.
    int BatchRecords = 200;
    int BatchMilliseconds = 250;

private:
    struct Batch;
    struct Tracking;
    std::optional<Tracking> readTracking(const TrackedFileKey &file);
    FileResult importPriceFile(const Tracking &tracking);
    FileResult importStagedFile();
    FileResult runRecords(const std::function<void(Batch &)> &feed);
    // Runs the current record inside its savepoints; false when the file must end.
    bool runRecord(Batch &batch);
    // After a record: counter, progress, cancel.
    bool afterRecord(Batch &batch);
    QString findPriceArchive(const QString &sysMgmtCode) const;
    void logFileError(const QString &message);

    ImportHost &m_host;
    ImportFolders m_folders;
    std::map<int, RecordImporter> m_importers;
    std::map<int, std::function<void(ImportEngine &)>> m_fileEnds;
    bool m_annuity = false;
    bool m_price = false;
    bool m_stopFile = false;
};

// The messages of the engine's own error rows.
inline const QString kNoImporterMessage = QStringLiteral("This file type cannot be imported yet");
inline const QString kNoPriceArchiveMessage = QStringLiteral("Price archive not found");

} // namespace funddata
