/*
 * Reads a funddata file line by line and hands its content to a sink as tracking rows and records.
 * A header line sets the current type and request number and writes a tracking row; the record
 * lines after it are joined, numbered within that request and written under it until a trailer
 * clears this state. Row failures either end the file or are reported and counted, as the options
 * say. The sink is flushed at the end of the run, whichever way it ends.
 */
#include "funddata/staging.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIODevice>

#include "funddata/funddatareader.h"
#include "platform/os/clock.h"

namespace funddata {

namespace {

// How often the user interface gets to run during a long file.
constexpr qint64 kUiIntervalMs = 50;

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Made for a single run: the counts in m_result are never reset, and the reader, sink and options
// are held by reference, so they must outlive it.
class Stager
{
public:
    Stager(FundDataLineReader &reader, const QString &fileName, StagingSink &sink, const StagingOptions &options)
        : m_reader(reader), m_fileName(fileName), m_sink(sink), m_options(options)
    {
        m_sinceUi.start();
    }

    StagingResult run()
    {
        try {
            runLines();
        } catch (...) {
            // What was staged before the error stays.
            try {
                // An error from this flush is swallowed so that the caller gets the one that
                // stopped the run.
                m_sink.flush();
            } catch (...) {
            }
            throw;
        }
        // The stop flag, price data, cancelling and the plain end of the file all come through
        // here; an error from this flush reaches the caller.
        m_sink.flush();
        return m_result;
    }

private:
    void runLines()
    {
        QString line;
        while (readLine(line)) {
            if (isHeaderLine(line)) {
                if (!header(line))
                    return;
            } else if (isTrailerLine(line)) {
                // Without this reset, lines between a trailer and the next header would be staged
                // under the finished request and continue its numbering.
                m_type = ftUnknown;
                m_reqNo.clear();
                m_sequence = 0;
            } else if (line.trimmed().isEmpty()) {
                note(QStringLiteral("Line %1 is blank and was passed over").arg(m_reader.lineNumber()));
            } else {
                // The first line after a price header ends the run. It has already been taken from
                // the reader and counted, but is not staged.
                if (m_type == ftPriceRefresher) {
                    m_result.end = StagingResult::End::PriceData;
                    return;
                }
                record(line);
            }
            if (betweenLines())
                return;
        }
    }

    bool readLine(QString &line)
    {
        if (!m_reader.next(line))
            return false;
        ++m_result.lines;
        if (m_reader.lastLineHadControlCharacters())
            note(QStringLiteral("Line %1 held control characters; they were read as blanks").arg(m_reader.lineNumber()));
        return true;
    }

    // False when the header ends the staging of the file.
    bool header(const QString &line)
    {
        const FundDataHeader h = parseHeader(line);
        m_type = h.fileType;
        if (m_options.showFileType)
            m_options.showFileType(h.typeName);
        if (h.stopsStaging()) {
            m_result.end = StagingResult::End::StopFlag;
            return false;
        }
        m_reqNo = h.reqNo;
        m_sequence = 0;

        TrackingRow row;
        row.fileName = m_fileName;
        row.fileType = m_type;
        row.reqNo = m_reqNo;
        row.sysMgmtCode = h.sysMgmtCode;
        // One clock reading serves both fallbacks, so a substituted date and time cannot fall on
        // different sides of midnight.
        const QDateTime now = os::now();
        row.processDate = dateOfText(h.processDate);
        if (!row.processDate.isValid())
            row.processDate = now.date();
        if (!h.price) {
            row.processTime = m_options.processTime == ProcessTimeForm::Digits ? timeOfDigits(h.processTimeDigits)
                                                                               : timeOfText(h.processTimeText);
        }
        if (!row.processTime.isValid())
            row.processTime = now.time();
        row.recordType = h.annuity() ? 1 : 0;
        row.header = line;

        // Under ReportAndGoOn a failed tracking row is only left out of the group count; the
        // header still returns true and its records are staged.
        if (writeRow([&] { m_sink.writeTracking(row); }, m_options.trackingErrors,
                     QStringLiteral("request %1").arg(m_reqNo)))
            ++m_result.groups;
        return true;
    }

    void record(const QString &line)
    {
        StagedRecord row;
        row.fileName = m_fileName;
        row.fileType = m_type;
        row.reqNo = m_reqNo;
        // The number is used up before the write, so a record that fails leaves a gap and later
        // ones keep their position in the request.
        row.sequenceNo = ++m_sequence;
        row.rec1 = line;
        if (isDistributionHeaderLine(line)) {
            row.statusId = 1;
        } else {
            // A type with three lines per record gives 2 here, filling rec2 and rec3; the array
            // below has no room for more. Joined lines are taken as they come, without the header,
            // trailer or blank tests of runLines.
            row.joinedLines = linesPerRecord(m_type) - 1;
            QString *joined[2] = {&row.rec2, &row.rec3};
            for (int i = 0; i < row.joinedLines; ++i) {
                if (!readLine(*joined[i])) {
                    // Cut off by the end of the file: the missing lines stay empty rather than
                    // repeating the last line, which would make up data the file never held.
                    note(QStringLiteral("Record %1 of request %2 ends with the file: %3 of its %4 lines missing")
                             .arg(row.sequenceNo)
                             .arg(m_reqNo)
                             .arg(row.joinedLines - i)
                             .arg(row.joinedLines + 1));
                    break;
                }
            }
        }

        if (writeRow([&] { m_sink.writeRecord(row); }, m_options.recordErrors,
                     QStringLiteral("request %1, record %2").arg(m_reqNo).arg(row.sequenceNo)))
            ++m_result.records;
        if (m_options.showSequence)
            m_options.showSequence(row.sequenceNo);
    }

    // True when the row was written; a failure ends the file or is reported, as `policy` says,
    // with the archive's name and `where` (the request, the record) before the error's own text.
    template <typename Write>
    bool writeRow(Write &&write, OnRowError policy, const QString &where)
    {
        try {
            write();
            return true;
        } catch (const std::exception &e) {
            const QString source = m_options.sourceName.isEmpty() ? m_fileName : m_options.sourceName;
            const QString text = QStringLiteral("%1, %2: %3").arg(source, where, errorText(e));
            // The throw leaves through run(), which flushes the rows staged so far before passing
            // it on. Exceptions not derived from std::exception skip the policy and take the same
            // way out.
            if (policy == OnRowError::EndFile)
                throw StagingError(text.toStdString());
            ++m_result.failedRows;
            if (m_options.report)
                m_options.report(text);
            return false;
        }
    }

    // True when the run is to stop.
    bool betweenLines()
    {
        // Runs only after a whole record, so event handlers never see one half read. The flush
        // comes before the events, and the cancel test after them, so a cancel raised while they
        // are processed stops the run at once.
        if (m_options.keepUiResponsive && m_sinceUi.elapsed() >= kUiIntervalMs) {
            m_sink.flush();
            QCoreApplication::processEvents();
            m_sinceUi.restart();
        }
        if (m_options.cancelled && m_options.cancelled()) {
            m_result.end = StagingResult::End::Cancelled;
            return true;
        }
        return false;
    }

    void note(const QString &text)
    {
        ++m_result.notes;
        if (m_options.log)
            m_options.log(text);
    }

    FundDataLineReader &m_reader;
    const QString m_fileName;
    StagingSink &m_sink;
    const StagingOptions &m_options;
    StagingResult m_result;
    QElapsedTimer m_sinceUi;
    int m_type = ftUnknown;
    QString m_reqNo;
    int m_sequence = 0;
};

} // namespace

// Strict about tracking rows and lenient about records: a request whose tracking row fails ends
// the file, while a failed record costs only itself. downloadWindowStagingOptions has the two
// policies the other way round.
StagingOptions archiveFolderStagingOptions()
{
    StagingOptions o;
    o.processTime = ProcessTimeForm::Digits;
    o.trackingErrors = OnRowError::EndFile;
    o.recordErrors = OnRowError::ReportAndGoOn;
    return o;
}

StagingOptions downloadWindowStagingOptions()
{
    StagingOptions o;
    o.processTime = ProcessTimeForm::Text;
    o.trackingErrors = OnRowError::ReportAndGoOn;
    o.recordErrors = OnRowError::EndFile;
    return o;
}

StagingResult stageLines(FundDataLineReader &reader, const QString &fileName, StagingSink &sink,
                         const StagingOptions &options)
{
    return Stager(reader, fileName, sink, options).run();
}

StagingResult stageText(QIODevice *device, const QString &fileName, StagingSink &sink, const StagingOptions &options)
{
    // The reader lives only for this call; a caller that wants to read on after an early end such
    // as PriceData needs stageLines with its own reader.
    FundDataLineReader reader(device);
    return stageLines(reader, fileName, sink, options);
}

} // namespace funddata
