#pragma once

// The bytes of a backup archive. All integers little-endian; texts are Windows-1252 "short
// strings" (a length byte and up to 255 characters in a fixed field, the rest of the field zero).
//
//   header      263 bytes  magic 0x7ABBCCDD, compressed, encrypted, spanned, comment
//   directory   file count (4 bytes), then one 277-byte entry per file
//   data        per entry: its blocks (10-byte header + stored bytes), then an end block
//   filler      zero bytes up to the end of the last 32,768-byte unit
//
// Everything this program writes into a filler or an unused field is zero, so two archives of the
// same files are the same bytes.

#include <QByteArray>
#include <QString>

#include "backup/filelayer.h"

namespace backup {

constexpr quint32 ArchiveMagic = 0x7ABBCCDD;
constexpr int ArchiveHeaderSize = 263;
constexpr int ArchiveEntrySize = 277;
constexpr int BlockHeaderSize = 10;
constexpr int ArchiveUnitSize = 32768;
constexpr int MaxBlockSize = 32768;
constexpr int MaxShortString = 255;

// Attribute bits of an entry.
constexpr quint32 faReadOnly = 0x01;
constexpr quint32 faHidden = 0x02;
constexpr quint32 faSysFile = 0x04;
constexpr quint32 faDirectory = 0x10;
constexpr quint32 faArchive = 0x20;
constexpr quint32 faNormal = 0x80;

struct TArchiveHeader
{
    quint32 Magic = ArchiveMagic;
    quint8 Compressed = 0;
    quint8 Encrypted = 0;
    quint8 Spanned = 0;
    QString Comment;
};

struct TArchiveEntry
{
    QString FileName;        // as stored: the Windows form of the path (Windows-1252 text)
    quint32 Size = 0;        // low 32 bits of the size when found
    quint32 CRC = 0;
    quint32 Attributes = 0;
    double Date = 0;         // last write when found, days since 30 December 1899, local time
    quint8 Skip = 0;

    // Held in memory only.
    QString LocalPath;       // the file on this machine the entry stands for
    qint64 FullSize = 0;     // the whole size when found (Size keeps its low 32 bits)
    FileStat found;          // what the scan saw of the file
};

struct TBlockHeader
{
    quint32 DataSize = 0;
    quint32 StoredSize = 0;
    quint8 Compressed = 0;
    quint8 Reserved = 0;

    bool isEndBlock() const { return StoredSize == 0; }
};

// Stored bytes of a block: its StoredSize, or that rounded up to 8 in an encrypted archive.
inline int storedLength(quint32 storedSize, bool encrypted)
{
    return encrypted ? int((storedSize + 7) / 8 * 8) : int(storedSize);
}

QByteArray encodeHeader(const TArchiveHeader &header);
TArchiveHeader decodeHeader(const char *bytes);  // ArchiveHeaderSize bytes

QByteArray encodeEntry(const TArchiveEntry &entry);
TArchiveEntry decodeEntry(const char *bytes);    // ArchiveEntrySize bytes

void encodeBlockHeader(const TBlockHeader &header, char *bytes);  // BlockHeaderSize bytes
TBlockHeader decodeBlockHeader(const char *bytes);

// A text as a short string's characters: Windows-1252, cut to 255 bytes; `lossless` tells
// whether every character could be held and nothing was cut.
QByteArray toShortString(const QString &text, bool *lossless = nullptr);

} // namespace backup
