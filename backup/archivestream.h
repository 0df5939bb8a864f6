#pragma once

// The archive as one stream of bytes moved in units of 32,768 bytes, to and from a single file
// or a series of numbered part files ("name.001", "name.002", ...). Writer and reader cut the
// stream into units the same way, so headers and blocks may run across unit and part boundaries.
//
// Writing: a part ends at the first unit boundary at or past the part size limit, or at the last
// unit its disk could take; the engine is then asked for the next disk. Reading: a short unit
// ends the part, and the next part is opened (asking for its disk when it is not there).

#include <memory>
#include <vector>

#include <QString>

#include "backup/backuptypes.h"
#include "backup/filelayer.h"

namespace backup {

// What the stream needs of the engine that owns it.
class ArchiveStreamOwner
{
public:
    virtual ~ArchiveStreamOwner() = default;
    virtual bool streamSpansDisks() const = 0;
    virtual bool streamErasesTarget() const = 0;
    virtual TReaction streamFileReadReaction() const = 0;
    virtual TReaction streamAskForDisk(int diskNo) = 0;
    // Empties the target folder before a part is written there; throws when it must not.
    virtual void streamEraseTargetFolder(const QString &folder) = 0;
    virtual void streamCountWritten(qint64 bytes) = 0;
    virtual void streamCountRead(qint64 bytes) = 0;
    virtual FileLayer &streamFiles() = 0;
};

class TArchiveStream
{
public:
    enum Direction { Writing, Reading };

    // `partSizeLimit`: the largest part in bytes when spanning, 0 for no limit. `path`: the
    // archive's full local path (a spanned archive drops its extension and adds ".001").
    TArchiveStream(ArchiveStreamOwner &owner, qint64 partSizeLimit, Direction direction, const QString &path);
    // A stream destroyed without Close (a run that failed) writes out a pending unit only where
    // it fits without asking for a disk, and never throws.
    ~TArchiveStream();
    TArchiveStream(const TArchiveStream &) = delete;
    TArchiveStream &operator=(const TArchiveStream &) = delete;

    void Write(const void *data, qint64 count);
    // Returns the number of bytes delivered: always `count`, or it throws.
    qint64 Read(void *data, qint64 count);
    // Writing: pads the last unit with zeros, writes it, flushes the part to disk and closes it.
    void Close();

    int partNumber() const { return m_partNo; }
    QString currentPath() const;

    // The name of part `n` of the archive at `path`: the path without its extension + ".001".
    static QString partPath(const QString &path, int n);
    static QString withoutExtension(const QString &path);

private:
    void writeUnit();
    void openNextPartForWriting();
    void fetchUnit();
    void openNextPartForReading();
    QString partName(int n) const;

    ArchiveStreamOwner &m_owner;
    FileLayer &m_files;
    Direction m_direction;
    bool m_span;
    int m_partNo = 1;
    std::vector<char> m_unit;
    int m_pos = 0;
    bool m_dirty = false;
    QString m_path;          // the archive path (without extension when spanning)
    QString m_folder;
    std::unique_ptr<FileHandle> m_file;
    qint64 m_limit;
    qint64 m_partBytes = 0;
};

} // namespace backup
