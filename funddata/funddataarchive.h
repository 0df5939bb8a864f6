#pragma once

// Unpacking of a fund-data archive: only its one text member is taken out, by its bare name,
// into the work folder. Whatever else an archive holds stays inside it, so a damaged or hostile
// archive cannot write anywhere else.

#include <QString>

#include "funddata/staging.h"

namespace funddata {

// A text file larger than this is refused; a million three-line records take about 500 MB.
inline constexpr qint64 kMaxFundDataTextBytes = qint64(2) << 30;

// Writes the text member of the archive at `archivePath` (the archive's name with ".TXT" for
// ".ZIP", matched without regard to case) into `workFolder` and returns the written file's
// path. `password` is the archive password as the user typed it. Throws archive::ArchiveError.
QString extractFundDataText(const QString &archivePath, const QString &workFolder, const QString &password);

// Deletes a file when it goes out of scope: the text unpacked for staging never outlives it,
// whichever way the staging ends.
class RemoveFileOnExit
{
public:
    explicit RemoveFileOnExit(QString path = {}) : m_path(std::move(path)) {}
    ~RemoveFileOnExit();
    RemoveFileOnExit(const RemoveFileOnExit &) = delete;
    RemoveFileOnExit &operator=(const RemoveFileOnExit &) = delete;
    void set(const QString &path) { m_path = path; }

private:
    QString m_path;
};

// Stages the text file at `path`; throws std::runtime_error when it cannot be opened.
StagingResult stageTextFile(const QString &path, const QString &fileName, StagingSink &sink,
                            const StagingOptions &options = {});

// The two stagers of a text file just extracted from the archive `archiveName`. Each stages it
// under the archive's file identifier with its window's rules and deletes the text file
// afterwards, whichever way the staging ends. Only the callbacks of `options` (progress display,
// report, log, cancel, keeping the user interface responsive) are taken from the caller; the
// rules are the window's own.
//
// The archive folder: the file identifier of the older "VykA"/"VykR" names is characters 4-8,
// of other names 9-13; the process time is read as digits; an error on a tracking row ends the
// file (thrown), an error on a record goes to `report` and the next line follows; the caller's
// cancel flag stops the run.
StagingResult StageArchiveFile(const QString &archiveName, const QString &textPath, StagingSink &sink,
                               StagingOptions options = {});
// The download window: the file identifier is always characters 9-13; the process time is read
// as a time text; an error on a tracking row goes to `report` and staging goes on, an error on a
// record ends the file (thrown); the run cannot be cancelled.
StagingResult StageDownloadedFile(const QString &archiveName, const QString &textPath, StagingSink &sink,
                                  StagingOptions options = {});

} // namespace funddata
