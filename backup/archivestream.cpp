#include "backup/archivestream.h"

#include <algorithm>
#include <cstring>

#include <QFileInfo>

#include "backup/archiveformat.h"
#include "backup/ubacklib.h"

namespace backup {

namespace {

const QString createError = QStringLiteral("Backup file could not be created/accessed");
// Units written with one call when the archive is a single file. More than 4 (128 KB) costs more
// than it saves: the bytes no longer come from the processor's cache.
constexpr int SingleFileBufferUnits = 4;
// The disk writes while the next units are made, rather than all at the flush.
constexpr qint64 WriteBackStep = 64 * qint64(ArchiveUnitSize);

} // namespace

QString TArchiveStream::withoutExtension(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // A name that starts with its only dot (".profile") has no extension to drop.
    return dot > slash + 1 ? path.left(dot) : path;
}

QString TArchiveStream::partPath(const QString &path, int n)
{
    return withoutExtension(path) + u'.' + IntToStrPad(n, 3, u'0');
}

QString TArchiveStream::partName(int n) const
{
    return m_path + u'.' + IntToStrPad(n, 3, u'0');
}

QString TArchiveStream::currentPath() const
{
    return m_span ? partName(m_partNo) : m_path;
}

QString TArchiveStream::tempPath(const QString &finalPath)
{
    return tempNameBeside(finalPath, QStringLiteral(".pelkbackup"));
}

QString TArchiveStream::writtenName(int n) const
{
    const QString final = m_span ? partName(n) : m_path;
    return m_whenComplete ? tempPath(final) : final;
}

TArchiveStream::TArchiveStream(ArchiveStreamOwner &owner, qint64 partSizeLimit, Direction direction,
                               const QString &path)
    : m_owner(owner), m_files(owner.streamFiles()), m_direction(direction), m_span(owner.streamSpansDisks()),
      m_limit(partSizeLimit)
{
    if (direction == Writing && !m_span && m_limit == 0)
        m_bufferUnits = SingleFileBufferUnits;
    m_unit.assign(size_t(m_bufferUnits) * ArchiveUnitSize, '\0');
    m_path = m_span ? withoutExtension(path) : path;
    m_folder = QFileInfo(path).absolutePath();

    if (direction == Writing) {
        m_whenComplete = owner.streamReplacesWhenComplete();
        if (!m_files.makePath(m_folder, nullptr))
            throw EUB_CreateStreamError(createError);
        // Written under temporary names, the old archive is erased only once the new one is whole.
        if (m_owner.streamErasesTarget() && !m_whenComplete)
            m_owner.streamEraseTargetFolder(m_folder, {});
        m_partStarts.push_back(0);
        if (!createPart())
            throw EUB_CreateStreamError(createError);
    } else {
        m_file = m_files.open(currentPath(), FileLayer::Mode::Read, nullptr);
        if (!m_file)
            throw EUB_CreateStreamError(createError);
        m_pos = ArchiveUnitSize;  // nothing fetched yet
    }
}

bool TArchiveStream::createPart()
{
    const QString name = writtenName(m_partNo);
    // A temporary name left by a run that was killed is taken over; the new file is never a link.
    m_file = m_whenComplete ? createFresh(m_files, name, nullptr) : m_files.open(name, FileLayer::Mode::Create, nullptr);
    return m_file != nullptr;
}

TArchiveStream::~TArchiveStream()
{
    if (m_direction == Writing && m_whenComplete) {
        // A run that failed: the pieces of the new archive go, the old archive stays.
        if (m_file)
            m_file->close();
        dropTemporaries();
        return;
    }
    if (!m_file)
        return;
    if (m_direction == Writing && m_dirty && (m_limit == 0 || m_partBytes < m_limit)) {
        // What a failed run wrote so far stays readable up to the failure.
        padToUnit();
        writeFully(*m_file, m_unit.data(), m_pos);
    }
    m_file->close();
}

void TArchiveStream::dropTemporaries()
{
    for (int n = 1; n <= m_partNo; ++n)
        m_files.remove(writtenName(n), nullptr);
}

void TArchiveStream::Write(const void *data, qint64 count)
{
    const auto *p = static_cast<const char *>(data);
    qint64 left = count;
    while (left > 0) {
        const int n = int(qMin<qint64>(left, qint64(m_unit.size()) - m_pos));
        std::memcpy(m_unit.data() + m_pos, p, size_t(n));
        m_pos += n;
        p += n;
        left -= n;
        m_dirty = true;
        if (m_pos == int(m_unit.size())) {
            writeUnits(m_bufferUnits);
            m_unitStart += m_pos;
            m_pos = 0;
            m_dirty = false;
        }
    }
    m_owner.streamCountWritten(count);
}

// Fills the last unit in the buffer up with zeros.
void TArchiveStream::padToUnit()
{
    const int filler = (ArchiveUnitSize - m_pos % ArchiveUnitSize) % ArchiveUnitSize;
    std::memset(m_unit.data() + m_pos, 0, size_t(filler));
    m_pos += filler;
}

void TArchiveStream::Close()
{
    if (!m_file)
        return;
    if (m_direction == Writing) {
        if (m_dirty) {
            const int filled = m_pos;
            padToUnit();
            writeUnits(m_pos / ArchiveUnitSize);
            m_unitStart += m_pos;
            m_owner.streamCountWritten(m_pos - filled);
            m_pos = 0;
            m_dirty = false;
        }
        if (!m_file->sync() || !m_file->close()) {
            m_file.reset();
            throw EUB_DiskFullError(QStringLiteral("Disk full during write of archive"));
        }
        m_file.reset();
        if (m_whenComplete)
            commit();
    } else {
        m_file->close();
    }
    m_file.reset();
}

// Every part is complete and on the disk: the parts take the place of the old archive, which is
// erased first when the run asks for an empty folder.
void TArchiveStream::commit()
{
    QStringList temporaries;
    for (int n = 1; n <= m_partNo; ++n) {
        temporaries << writtenName(n);
        // A part that went away with a changed disk cannot be put in place: the set is not whole.
        if (!m_files.stat(temporaries.last()).exists)
            throw EUB_CreateStreamError(createError);
    }
    if (m_owner.streamErasesTarget())
        m_owner.streamEraseTargetFolder(m_folder, temporaries);
    for (int n = 1; n <= m_partNo; ++n) {
        const QString final = m_span ? partName(n) : m_path;
        m_files.setMode(temporaries[n - 1], defaultFileMode(), nullptr);
        if (!m_files.rename(temporaries[n - 1], final, nullptr))
            throw EUB_CreateStreamError(createError);
    }
    m_whenComplete = false;
    m_files.syncFolder(m_folder, nullptr);
}

bool TArchiveStream::patch(qint64 offset, const void *data, qint64 count)
{
    const auto *p = static_cast<const char *>(data);
    bool reached = true;
    while (count > 0) {
        if (offset >= m_unitStart) {
            std::memcpy(m_unit.data() + (offset - m_unitStart), p, size_t(count));
            break;
        }
        const size_t part = size_t(std::upper_bound(m_partStarts.begin(), m_partStarts.end(), offset) - m_partStarts.begin()) - 1;
        qint64 end = m_unitStart;
        if (part + 1 < m_partStarts.size())
            end = std::min(end, m_partStarts[part + 1]);
        const qint64 n = std::min(count, end - offset);
        const qint64 at = offset - m_partStarts[part];
        if (int(part) + 1 == m_partNo && m_file) {
            if (!m_file->seek(at) || writeFully(*m_file, p, n) != n || !m_file->seek(m_partBytes))
                throw EUB_DiskFullError(QStringLiteral("Disk full during write of archive"));
        } else if (m_whenComplete) {
            std::unique_ptr<FileHandle> earlier = m_files.open(writtenName(int(part) + 1), FileLayer::Mode::Update, nullptr);
            if (!earlier || !earlier->seek(at) || writeFully(*earlier, p, n) != n || !earlier->sync() || !earlier->close())
                throw EUB_DiskFullError(QStringLiteral("Disk full during write of archive"));
        } else {
            reached = false;  // on a disk that was taken out
        }
        offset += n;
        p += n;
        count -= n;
    }
    return reached;
}

// Writes the first `units` units of the buffer.
void TArchiveStream::writeUnits(int units)
{
    if (m_bufferUnits == 1) {
        writeUnit();
        return;
    }
    const qint64 bytes = qint64(units) * ArchiveUnitSize;
    if (writeFully(*m_file, m_unit.data(), bytes) != bytes)
        throw EUB_DiskFullError(QStringLiteral("Disk full during write of archive"));
    wrote(bytes);
}

void TArchiveStream::wrote(qint64 bytes)
{
    const qint64 before = m_partBytes;
    m_partBytes += bytes;
    const qint64 boundary = m_partBytes / WriteBackStep * WriteBackStep;
    if (boundary > before)
        m_file->startWriteBack(boundary - WriteBackStep, WriteBackStep);
}

void TArchiveStream::writeUnit()
{
    for (;;) {
        const bool partFull = m_limit > 0 && m_partBytes >= m_limit;
        if (!partFull && writeFully(*m_file, m_unit.data(), ArchiveUnitSize) == ArchiveUnitSize) {
            wrote(ArchiveUnitSize);
            return;
        }
        if (!m_span)
            throw EUB_DiskFullError(QStringLiteral("Disk full during write of archive"));
        ++m_partNo;
        // The disk is about to be taken out: what it holds must be on it.
        m_file->sync();
        m_file->close();
        m_file.reset();
        openNextPartForWriting();
        // The same unit goes whole to the new part.
    }
}

void TArchiveStream::openNextPartForWriting()
{
    for (;;) {
        const TReaction answer = m_owner.streamAskForDisk(m_partNo);
        if (answer == AW_ABORT)
            throw EUB_UserAbortion(QStringLiteral("Terminated by user during disk change"));
        if (answer == AW_RETRY)
            continue;
        // A disk that filled up must be changed: the part before is still there, so it was not.
        if (m_limit == 0 && m_files.stat(writtenName(m_partNo - 1)).exists)
            continue;
        if (m_owner.streamErasesTarget() && !m_whenComplete)
            m_owner.streamEraseTargetFolder(m_folder, {});
        if (createPart()) {
            m_partBytes = 0;
            m_partStarts.push_back(m_unitStart);
            return;
        }
        if (m_owner.streamFileReadReaction() == AW_ABORT)
            throw EUB_CreateStreamError(createError);
    }
}

qint64 TArchiveStream::Read(void *data, qint64 count)
{
    auto *p = static_cast<char *>(data);
    qint64 left = count;
    while (left > 0) {
        if (m_pos == ArchiveUnitSize)
            fetchUnit();
        const int n = int(qMin<qint64>(left, ArchiveUnitSize - m_pos));
        std::memcpy(p, m_unit.data() + m_pos, size_t(n));
        m_pos += n;
        p += n;
        left -= n;
    }
    m_owner.streamCountRead(count);
    return count;
}

void TArchiveStream::fetchUnit()
{
    for (;;) {
        if (!m_file)
            throw EUB_BackupReadError(QStringLiteral("File I/O error during read of backup archive"));
        const qint64 n = readFully(*m_file, m_unit.data(), ArchiveUnitSize);
        if (n < 0)
            throw EUB_BackupReadError(QStringLiteral("File I/O error during read of backup archive"));
        if (n == ArchiveUnitSize) {
            m_pos = 0;
            return;
        }
        if (!m_span)
            throw EUB_BackupReadError(QStringLiteral("Early end of file detected"));
        // A short unit ends a part (a disk that filled up leaves a piece of one): drop it and
        // read the whole unit from the next part.
        ++m_partNo;
        m_file->close();
        m_file.reset();
        openNextPartForReading();
    }
}

void TArchiveStream::openNextPartForReading()
{
    const QString next = partName(m_partNo);
    if (m_files.stat(next).exists) {
        m_file = m_files.open(next, FileLayer::Mode::Read, nullptr);
        if (m_file)
            return;
    }
    for (;;) {
        const TReaction answer = m_owner.streamAskForDisk(m_partNo);
        if (answer == AW_ABORT)
            throw EUB_UserAbortion(QStringLiteral("Terminated by user during disk change"));
        if (!m_files.stat(next).exists && m_files.stat(partName(m_partNo - 1)).exists)
            continue;
        m_file = m_files.open(next, FileLayer::Mode::Read, nullptr);
        if (m_file)
            return;
        if (m_owner.streamFileReadReaction() == AW_ABORT)
            throw EUB_CreateStreamError(createError);
    }
}

} // namespace backup
