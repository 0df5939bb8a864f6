#pragma once

// Staging of a fund-data text file: each group's header becomes a tracking row (VYKTRAK), each
// record a staging row (vykdata) of one, two or three lines. The same routine serves the
// archive folder and the download window; StagingOptions carries where they differ.
//
// The file is read line by line from its device, so a file of any size stages in the same
// little memory. Rows go to a StagingSink; FundDataDbSink (stagingsink.h) writes them to the
// fund-data database.

#include <functional>

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include "funddata/funddatafile.h"

class QIODevice;

namespace funddata {

class FundDataLineReader;

struct TrackingRow
{
    QString fileName;
    int fileType = 0;
    QString reqNo;
    QString sysMgmtCode;
    QDate processDate;
    QTime processTime;
    int recordType = 0; // 1 for a variable-annuity file
    QString header;
};

struct StagedRecord
{
    QString fileName;
    int fileType = 0;
    QString reqNo;
    int sequenceNo = 0;
    int statusId = 0;   // 1 for a distribution header line
    QString rec1;
    int joinedLines = 0; // how many of rec2, rec3 belong to the record
    QString rec2, rec3;
};

// Where staged rows go. A row that exists under the same key is overwritten, keeping what the
// import wrote (dates loaded and imported); see stagingsink.h.
class StagingSink
{
public:
    virtual ~StagingSink() = default;
    virtual void writeTracking(const TrackingRow &row) = 0;
    virtual void writeRecord(const StagedRecord &row) = 0;
    // Makes the rows written so far lasting and visible to other users. The stager calls it
    // before it lets the user interface run and at the end; a sink may group rows until then.
    virtual void flush() {}
};

// How the process time of a header is read: digits HHMMSS at 38-43, or the eight characters
// at 38-45 read as a time text. Either falls back to the current time.
enum class ProcessTimeForm { Digits, Text };

// What a database error on one row does.
enum class OnRowError {
    EndFile,       // the error ends the staging of the file and reaches the caller
    ReportAndGoOn, // the error's text goes to `report` and the next line follows
};

struct StagingOptions
{
    ProcessTimeForm processTime = ProcessTimeForm::Digits;
    OnRowError trackingErrors = OnRowError::EndFile;
    OnRowError recordErrors = OnRowError::ReportAndGoOn;

    // Polled after every line; true stops the run. Empty: the run cannot be cancelled.
    std::function<bool()> cancelled;
    // The progress display: the file-type name of each header, the number of each record staged.
    std::function<void(const QString &typeName)> showFileType;
    std::function<void(int sequenceNo)> showSequence;
    // Texts of row errors that the options say to pass over.
    std::function<void(const QString &text)> report;
    // Notes on lines that were not as they should be (a record cut off by the end of the file,
    // blank lines, control characters).
    std::function<void(const QString &text)> log;
    // Let the user interface process its messages while the file stages (a few times a second,
    // after the rows so far were flushed).
    bool keepUiResponsive = true;
    // The archive (or file) that row errors name; empty: the file identifier.
    QString sourceName;
};

// A row error that ends the file. Its text, like the texts given to `report`, names the archive,
// the request and the record ("1234503.B0042.ZIP, request 0000002, record 2: ...").
class StagingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The two callers' settings.
StagingOptions archiveFolderStagingOptions();
StagingOptions downloadWindowStagingOptions();

struct StagingResult
{
    enum class End {
        EndOfFile,
        StopFlag,   // a header with "A", "B", "C" or "E" at position 72
        PriceData,  // a data line under a price header: price files are not staged line by line
        Cancelled,
    };
    End end = End::EndOfFile;
    int groups = 0;             // tracking rows written
    qint64 records = 0;         // staging rows written
    qint64 lines = 0;           // lines read
    int failedRows = 0;         // rows whose error was reported and passed over
    int notes = 0;              // notes passed to `log`
};

// Stages the lines of `reader` under the file identifier `fileName`. A row error that ends the
// file is thrown after the rows staged before it were flushed.
StagingResult stageLines(FundDataLineReader &reader, const QString &fileName, StagingSink &sink,
                         const StagingOptions &options = {});
// The same for a device (a text file opened for reading).
StagingResult stageText(QIODevice *device, const QString &fileName, StagingSink &sink,
                        const StagingOptions &options = {});

} // namespace funddata
