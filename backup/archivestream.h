#pragma once

// The archive as one stream of bytes moved in units of 32,768 bytes, to and from a single file
// or a series of numbered part files ("name.001", "name.002", ...). Writer and reader cut the
// stream into units the same way, so headers and blocks may run across unit and part boundaries.
//
// Writing: a part ends at the first unit boundary at or past the part size limit, or at the last
// unit its disk could take; the engine is then asked for the next disk. Reading: a short unit
// ends the part, and the next part is opened (asking for its disk when it is not there).
//
// An archive that can be written whole in one place (one file, or parts in one folder) is written
// under hidden temporary names beside the final ones and takes their place only when it is complete
// and on the disk: a run that fails or is killed leaves the last good archive as it was. Parts on
// removable disks are asked for one by one and take their final names at once.

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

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
    // Empties the target folder before a part is written there, all but the files in `keep`;
    // throws when it must not.
    virtual void streamEraseTargetFolder(const QString &folder, const QStringList &keep) = 0;
    // Writing: whether the archive is made under temporary names and put in place when complete.
    virtual bool streamReplacesWhenComplete() const { return false; }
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
    // Writing: pads the last unit with zeros, writes it, flushes the part to disk and closes it;
    // an archive written under temporary names then takes the place of the old one.
    void Close();

    // Writing: overwrites bytes written earlier, at `offset` from the start of the archive. False
    // when some of them are in a part no longer at hand (a disk that was changed).
    bool patch(qint64 offset, const void *data, qint64 count);

    // The temporary name of a part file (or of the single archive file).
    static QString tempPath(const QString &finalPath);

    int partNumber() const { return m_partNo; }
    QString currentPath() const;

    // The name of part `n` of the archive at `path`: the path without its extension + ".001".
    static QString partPath(const QString &path, int n);
    static QString withoutExtension(const QString &path);

private:
    void writeUnits(int units);
    void writeUnit();
    void wrote(qint64 bytes);
    void padToUnit();
    void openNextPartForWriting();
    bool createPart();
    QString writtenName(int n) const;
    void commit();
    void dropTemporaries();
    void fetchUnit();
    void openNextPartForReading();
    QString partName(int n) const;

    ArchiveStreamOwner &m_owner;
    FileLayer &m_files;
    Direction m_direction;
    bool m_span;
    int m_partNo = 1;
    // Writing a single file, the buffer holds several units that go out with one call; parts are
    // written unit by unit, so that a part on a disk that fills up ends at its last whole unit.
    int m_bufferUnits = 1;
    std::vector<char> m_unit;  // the units in the buffer
    int m_pos = 0;
    bool m_dirty = false;
    QString m_path;          // the archive path (without extension when spanning)
    QString m_folder;
    std::unique_ptr<FileHandle> m_file;
    qint64 m_limit;
    qint64 m_partBytes = 0;
    bool m_whenComplete = false;       // written under temporary names, put in place by Close
    qint64 m_unitStart = 0;            // offset in the archive of the buffer's first unit
    std::vector<qint64> m_partStarts;  // offset in the archive of each part's first byte
};

} // namespace backup
