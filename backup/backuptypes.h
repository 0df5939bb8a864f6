#pragma once

// Types shared by the backup engine, its archive stream and its callers: the settings' enums, the
// answers of the engine's events, the statistics record and the engine's error classes.

#include <stdexcept>

#include <QString>

namespace backup {

enum TLogFileMode { LFM_NoLog, LFM_CreateNew };
enum TCompressData { CDM_NoCompression, CDM_QuickCompression, CDM_MaxCompression };
enum TBackupMode { BM_Full, BM_Incremental, BM_Differential, BM_Special };
enum TRestoreMode { RM_All, RM_Newer, RM_NewerAndNew };
// The answer of an event handler or of a setting that stands in for one.
enum TReaction { AW_RETRY, AW_IGNORE, AW_ABORT };
// The warnings a backup raises: a mask found no file; a set on removable disks is written part by
// part over the old set of the same name, which cannot be kept while the new one is made (an
// abort answer leaves the disks untouched).
enum TWarningType { WT_MaskFoundNothing, WT_OverwritingOldSet };

// The figures of a run, passed to the statistics events.
struct TExtBackupStatistic
{
    qint32 PercentDone = 0;
    qint64 TotalBytes = 0;     // sum of the sizes of the run's files
    qint64 BytesRead = 0;      // backup: sizes of the files finished; restore, verify: archive bytes read
    qint64 BytesWritten = 0;   // backup: archive bytes written; restore, verify: sizes of the files handled
    qint64 BytesVerified = 0;  // backup with verification: the bytes written and checked
    qint32 FilesDone = 0;
    QString CurrentFile;
    qint64 CurrentFileSize = 0;
};

// The engine's error classes. Each operation turns them into its result code; a caller sees one
// only where an operation says so (Catalog's parameter checks).
#define PELK_BACKUP_ERROR(Name)                                                                 \
    class Name : public std::runtime_error                                                      \
    {                                                                                           \
    public:                                                                                     \
        explicit Name(const QString &message) : std::runtime_error(message.toStdString()) {}    \
        QString message() const { return QString::fromStdString(what()); }                      \
    };
PELK_BACKUP_ERROR(EUB_ZipError)
PELK_BACKUP_ERROR(EUB_DiskFullError)
PELK_BACKUP_ERROR(EUB_FileOpenError)
PELK_BACKUP_ERROR(EUB_FileReadError)
PELK_BACKUP_ERROR(EUB_FileWriteError)
PELK_BACKUP_ERROR(EUB_ParameterError)
PELK_BACKUP_ERROR(EUB_BackupReadError)
PELK_BACKUP_ERROR(EUB_CreateStreamError)
PELK_BACKUP_ERROR(EUB_NoProperBackup)
PELK_BACKUP_ERROR(EUB_UserAbortion)
PELK_BACKUP_ERROR(EUB_WrongMedium)
PELK_BACKUP_ERROR(EUB_WrongPassword)
// zlib refused a stream: not one of the engine's classes, so operations pass it on.
PELK_BACKUP_ERROR(EZlibError)
#undef PELK_BACKUP_ERROR

} // namespace backup
