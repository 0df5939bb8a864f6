#pragma once

// Small routines of the backup engine: the texts of byte counts shown in logs and on the status
// window, the file and text helpers, and the conversions between file times and the two time
// forms archives and logs use (the day-count date-time and the packed DOS date).
//
// File routines work on local paths through the engine's file layer (realFileLayer() unless a
// test gives its own).

#include <QDateTime>
#include <QString>

#include "backup/filelayer.h"

namespace backup {

// Byte counts as text, for logs and the status window. The 32-bit form: below 2,048 the number
// itself, then kilobytes with "k" or megabytes with "M" right after the number. The 64-bit form
// divides by 1,024 while above 2,048 and puts a blank before the unit (k, M, G, T). Numbers are
// right-aligned in six characters with the system's decimal separator.
// The 32-bit form keeps counting megabytes past 2 GB rather than wrapping round.
QString sizeText32(qint64 bytes);
QString sizeText64(qint64 bytes);

// `n` in decimal with `pad` in front until it is at least `width` long (part numbers: 3, '0').
QString IntToStrPad(qint64 n, int width, QChar pad);

// Deletes every file (not folder) matching the mask (folder + wildcard name), hidden files
// included, after making each writable; returns how many were found. An empty mask does nothing.
int DeleteMatchingFiles(const QString &mask, FileLayer &files = realFileLayer());

// Size of the first file matching `path` (which may hold wildcards in its name); 0 when none.
qint64 FileSizeByFind(const QString &path, FileLayer &files = realFileLayer());

// Sets the file's last-write (and last-access) time to a packed DOS date and time in local time;
// does nothing when the file cannot be reached.
void SetFileDateTime(const QString &path, qint32 fileDate, FileLayer &files = realFileLayer());

// The packed DOS date and time of the file's last write; 0 when it cannot be opened for reading.
qint32 FileDosDate(const QString &path, FileLayer &files = realFileLayer());

QString LeftStr(const QString &text, int n);
QString RightStr(const QString &text, int n);
// The path with a final separator (a backslash for Windows-style paths, else "/"), unless it is
// empty or already ends in one.
QString AddBackslash(const QString &path);
// The part of `text` before the first `separator`; `text` loses that part and the separator.
QString SplitToken(QString &text, const QString &separator);

// Copies the bytes in pieces of 32,768; false when either file cannot be opened or a write is
// short.
bool CopyFile(const QString &source, const QString &target, FileLayer &files = realFileLayer());

// The folder for temporary files: TMP, else TEMP, else TMPDIR, else /tmp; created when missing.
QString GetTempFolder(FileLayer &files = realFileLayer());

// CompareFiles results.
enum CompareResult { CF_Same = 0, CF_CopyUnreadable = 1, CF_FileUnreadable = 2, CF_Differ = 3, CF_ReadMismatch = 4 };
// Compares a decoded copy with the file on disk, both read in pieces of 32,768 bytes.
int CompareFiles(const QString &copy, const QString &fileOnDisk, FileLayer &files = realFileLayer());

// --- Names and checks of the engine's own files ---------------------------------------------
// The name under which an archive stores a local file: "C:\..." below the drive-letter root, and
// "\folder\name" from the root of the file system for every other path, so that every stored name
// is "folder, backslash, name". localPathOfStored is its inverse; a stored name with a drive letter
// or a UNC name goes through the program's path mapping.
QString storedNameOf(const QString &local);
QString localPathOfStored(const QString &stored);

// The hidden file that stands for `path` while it is being written: "." + its name + `suffix` in
// the same folder (the name cut so that the whole stays a legal file name). One fixed name per
// file, so that a run that was killed leaves nothing the next run of the same file does not
// replace.
QString tempNameBeside(const QString &path, const QString &suffix);

// Removes what is at `path` (a stale copy, or a link someone put there) and creates a new empty
// file of that name, private to this user; null on failure with `error` set.
std::unique_ptr<FileHandle> createFresh(FileLayer &files, const QString &path, int *error);

// The mode of a file made with the user's default rights (0666 less the umask).
quint32 defaultFileMode();

// The file checksum of the archive format: CRC-32 with the polynomial of zlib, carried on over the
// bytes of a file block by block (start with 0). A checksum of 0 in an archive means "none kept".
quint32 FileCRC(quint32 crc, const char *data, qint64 count);

// --- Time forms ---------------------------------------------------------------------------
// The date-time of archives: days since 30 December 1899 with the time of day as the fraction,
// local time.
double toDayCount(const QDateTime &local);
QDateTime fromDayCount(double days);
// The packed DOS date and time (2-second steps, 1980 to 2107, local time).
qint32 toDosDate(const QDateTime &local);
QDateTime fromDosDate(qint32 dosDate);
// A file time (nanoseconds since 1970) cut to the 2-second steps of a DOS date, as local time.
QDateTime dosTimeOfFile(qint64 mtimeNs);

// The "c" form of a date and time: the system's short date and long time; the time is left out
// at midnight exactly.
QString formatDateTimeC(const QDateTime &local);

} // namespace backup
