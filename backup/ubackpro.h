#pragma once

// TUBackPro, the backup engine. A caller sets the properties, assigns the events it wants and
// calls one operation; the operation runs to its end on the caller's thread and returns a result
// code (0 for success, BackupErrorMessage gives the text of the others).
//
//   backup::TUBackPro engine;
//   engine.IncludeNames = {"/home/agent/QUORVIN7/Data/*.* /S"};
//   engine.BackupDestination = "/media/agent/BACKUP";
//   engine.ArchiveBaseName = "Weekly";
//   engine.SpanDisks = true;                    // Weekly.001, Weekly.002, ...
//   engine.CompressData = backup::CDM_MaxCompression;
//   engine.OnExtStatistic = [&](const backup::TExtBackupStatistic &s, bool &cancel) { ... };
//   int rc = engine.Backup();
//
// Events arrive on the caller's thread, in the order a one-thread run raises them; a handler may
// show windows, add lines with WriteLog and stop the run (AW_ABORT, or CancelOperation = true).
// With RunInBackground the engine lets the Qt event loop run between files and blocks.
//
// Paths given to the engine (masks, destination, restore folder, log) are local paths; paths
// written the Windows way ("C:\QUORVIN7\Data\*.db") are taken through the program's path mapping.
// The archive stores each file under its Windows form (Windows-1252), as the archive format
// fixes it, so an archive keeps its meaning on any machine that reads the format.
//
// Blocks are compressed and encrypted on worker threads (WorkerThreads); the archive is byte for
// byte the one a single thread writes.

#include <functional>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <QStringList>

#include "backup/archiveflags.h"
#include "backup/archiveformat.h"
#include "backup/archivestream.h"
#include "backup/backuptypes.h"
#include "backup/filelayer.h"

namespace backup {

class TLogFile;
class OrderedPool;
class BlockDecoder;

class TUBackPro : private ArchiveStreamOwner
{
public:
    TUBackPro();
    ~TUBackPro() override;
    TUBackPro(const TUBackPro &) = delete;
    TUBackPro &operator=(const TUBackPro &) = delete;

    // --- Properties -----------------------------------------------------------------------
    TLogFileMode LogFileMode = LFM_NoLog;
    QString LogFileName;
    bool EncryptData = false;
    QString EncryptKey;                       // 8 to 65 characters of Windows-1252
    TCompressData CompressData = CDM_NoCompression;
    QString Comment;
    bool RunInBackground = false;
    QStringList Messages{QStringLiteral("Please insert the Disk No. %d into drive %s and press OK or ABORT to stop processing")};
    QStringList IncludeNames;                 // masks; a line ending in " /S" takes subfolders too
    QStringList ExcludeNames;
    bool RecurseSubDir = false;
    bool BackupHiddenSysFiles = false;
    bool BackupOpenFiles = false;             // files are always opened shared; kept for callers
    TBackupMode BackupMode = BM_Full;
    QDateTime SpecialBackupDate;              // invalid: 30 December 1899
    bool VerifyDuringBackup = false;          // decode every block again and compare it
    TReaction HandleOpenError = AW_RETRY;
    TReaction HandleFileReadError = AW_RETRY;
    std::function<void(TWarningType typeOfWarning, const QString &atFile, TReaction &reaction)> OnWarning;
    QString BackupDestination;
    QString ArchiveBaseName;
    bool EraseTargetDir = false;
    bool SpanDisks = false;
    qint64 MaxSplitSize = 0;
    bool KeepArchiveFlags = false;
    bool AskForFirstDisk = false;

    std::function<void(const TExtBackupStatistic &statistic, bool &cancelOperation)> OnExtStatistic;
    std::function<void(const QString &name, qint64 done, qint64 total)> OnNextBlock;
    std::function<void(int diskNo, TReaction &reaction)> OnNextDisk;
    std::function<void(const TExtBackupStatistic &statistic, bool &cancelOperation)> OnResetAttributes;
    std::function<void(const QString &fileName, TReaction &reaction)> OnCantOpenFile;
    std::function<void(const QString &fileName, TReaction &reaction)> OnCantReadFromFile;
    std::function<void(const QString &dirName, TReaction &reaction)> OnStartFileScan;
    std::function<void(const QString &dirName, TReaction &reaction)> OnScanNextDir;
    std::function<void(const QString &fileName, TReaction &reaction)> OnScanNextFile;
    std::function<void(const QString &dirName, TReaction &reaction)> OnEndFileScan;

    bool RedirectRestore = false;
    QString RestoreTo;
    bool FlatRestore = false;
    TRestoreMode RestoreMode = RM_All;
    bool RestoreAttributes = false;

    // Settings of this platform:
    // Where the archive flags are kept (see ArchiveFlags); empty: the user's own state file.
    QString ArchiveFlagFile;
    // Folders that EraseTargetDir never empties, besides the root, the home folder, the
    // drive-letter root and the program folder: the program's data folders.
    QStringList ProtectedFolders;
    // Threads that code blocks: 0 one per core, 1 none besides the caller's.
    int WorkerThreads = 0;
    // How often a file that cannot be opened or read is tried again before it is skipped, when
    // no event handler decides, and the pause between tries.
    int AutomaticRetries = 3;
    int RetryPauseMs = 200;

    // The file layer (tests make disks fill up with their own); not owned.
    void setFileLayer(FileLayer *files) { m_files = files ? files : &realFileLayer(); }

    // --- Operations -----------------------------------------------------------------------
    int Backup();
    int Restore();
    int Verify();
    int Catalog();
    int RetrieveComment(QString &comment);

    // Adds a line to the log of the run in progress; does nothing when no log is kept.
    void WriteLog(const QString &line);

    void SetIncludes(const QStringList &list) { IncludeNames = list; }
    void SetExcludes(const QStringList &list) { ExcludeNames = list; }
    void SetMessageLines(const QStringList &list) { Messages = list; }
    void ClearIncludes() { IncludeNames.clear(); }
    void ClearExcludes() { ExcludeNames.clear(); }
    void AddToIncludes(const QString &mask) { IncludeNames.append(mask); }
    void AddToExcludes(const QString &mask) { ExcludeNames.append(mask); }

    // The directory of the last operation that read or wrote one.
    const std::vector<TArchiveEntry> &FileList() const { return m_fileList; }
    const TExtBackupStatistic &Statistic() const { return m_stat; }

    static QString BackupErrorMessage(int code);

    // Exposed for the selection rules' tests.
    static bool MatchName(const QString &mask, const QString &name);
    static bool MatchPath(const QString &mask, const QString &path, bool recurse);
    int IndexOfEntry(const QString &path) const;

private:
    class RunScope;
    struct BackupPipeline;
    struct FileOutcome;

    // ArchiveStreamOwner
    bool streamSpansDisks() const override { return SpanDisks; }
    bool streamErasesTarget() const override { return EraseTargetDir; }
    TReaction streamFileReadReaction() const override { return HandleFileReadError; }
    TReaction streamAskForDisk(int diskNo) override { return AskForDisk(diskNo); }
    void streamEraseTargetFolder(const QString &folder, const QStringList &keep) override;
    bool streamReplacesWhenComplete() const override;
    void checkErasable(const QString &folder);
    void streamCountWritten(qint64 bytes) override;
    void streamCountRead(qint64 bytes) override;
    FileLayer &streamFiles() override { return *m_files; }

    TReaction AskForDisk(int diskNo);
    bool NotifyStatistic();
    void processEvents();
    void openLog();
    void closeLog();
    // Adds the last line of a failed run and closes the log, whatever the disk says.
    void logQuietly(const QString &line);
    TReaction reactionTo(const std::function<void(const QString &, TReaction &)> &handler, TReaction setting,
                         const QString &path, int *automaticTries);

    // Backup
    int ScanFiles(const QString &mask, bool recurse);
    void applyExclusions();
    void WriteArchiveHeader();
    void WriteArchiveDirectory();
    void writeChecksums();
    void backupAllFileData();
    void finishFileData(int index, bool whole);
    void resetArchiveFlags();
    void writeBackupSummary();
    void checkKey();
    void raiseScanEvent(const std::function<void(const QString &, TReaction &)> &event, const QString &arg,
                        TReaction start, const QString &abortText);

    // Restore, verify, catalog
    void DetectFirstMedium();
    void openArchiveForReading();
    int ReadArchiveDirectory();
    void readFileData(FileHandle *out, FileOutcome *outcome);
    void failOnWrongKey(const TBlockHeader &header);
    void checkFileCRC(const TArchiveEntry &entry, FileOutcome *outcome);
    void prepareDecoder();
    QString restoreTarget(const TArchiveEntry &entry, QString *refusal) const;
    void restoreOneFile(const TArchiveEntry &entry, const QString &target, FileOutcome *outcome);
    bool replaceTarget(const TArchiveEntry &entry, const QString &temp, const QString &target, FileOutcome *outcome);
    void replaceHeldBack();
    void dropHeldBack();
    void readArchive(void *data, qint64 count, const QString &shortText);
    void checkReadingParameters(bool forRestore);
    void entryHandled(const TArchiveEntry &entry, const QString &current, const QString &abortText);

    QString localPath(const QString &path) const;
    QString archivePath() const;
    QString destinationFolder() const;
    QByteArray keyBytes() const;
    bool isOwnOutput(const QString &path) const;

    FileLayer *m_files;
    std::vector<TArchiveEntry> m_fileList;
    TExtBackupStatistic m_stat;
    int m_errorCount = 0;
    int m_warningCount = 0;
    int m_unchangedCount = 0;
    std::unique_ptr<TLogFile> m_log;
    std::unique_ptr<TArchiveStream> m_stream;
    TArchiveHeader m_header;
    QDateTime m_startMoment;
    QElapsedTimer m_startTick;
    bool m_archiveWritten = false;
    ArchiveFlags m_flags;
    std::vector<char> m_entryFailed;             // per entry: its data was not taken whole
    std::vector<char> m_verifyFailed;            // per entry: a block did not decode back to the file
    std::vector<quint32> m_crc;                  // per entry: checksum of the bytes stored so far
    QSet<QString> m_listed;                      // local paths in the file list (backup scan)
    QString m_flagFile;
    QDateTime m_runStart;
    std::unique_ptr<BlockDecoder> m_decoder;     // restore and verify, on the caller's thread
    bool m_decodedOnce = false;                  // a compressed block of this run inflated without error
    // Restored files of an encrypted archive decoded before any block proved the key right: they
    // wait beside their targets and replace them only once the key is shown right.
    struct HeldBack
    {
        const TArchiveEntry *entry;
        QString temp;
        QString target;
    };
    std::vector<HeldBack> m_heldBack;
    int m_restoreFailure = 0;                    // the code of the first file a restore could not write
};

} // namespace backup
