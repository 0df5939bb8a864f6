#include "backup/ubackpro.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <thread>
#include <unordered_set>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QtEndian>

#include <zlib.h>

#include "backup/blockcoder.h"
#include "backup/blowunit.h"
#include "backup/enginecodes.h"
#include "backup/matchmask.h"
#include "backup/orderedpool.h"
#include "backup/profilog.h"
#include "backup/ubacklib.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"
#include "platform/os/text1252.h"
#include "platform/os/usb.h"
#include "platform/ui/messages.h"

namespace backup {

namespace {

const QString scanAbortText = QStringLiteral("Terminated by user during file scan");

// The recursion mark of an include or exclude line. Windows-style lines follow the old rule (an
// include ending in "/S", an exclude holding "/S"); a local path has slashes of its own, so there
// the mark must stand apart: a blank, then "/S" at the end.
bool takeRecurseMark(QString &line, bool exclusion)
{
    static const QRegularExpression mark(QStringLiteral("\\s+/[sS]\\s*$"));
    const QRegularExpressionMatch m = mark.match(line);
    const QString body = m.hasMatch() ? line.left(m.capturedStart()) : line;
    if (body.contains(u'/') && !os::isWindowsStyle(body)) {
        if (!m.hasMatch())
            return false;
        line = exclusion ? body.trimmed() : body;
        return true;
    }
    if (exclusion) {
        const qsizetype at = line.toUpper().indexOf(QLatin1String("/S"));
        if (at < 0)
            return false;
        line = line.left(at).trimmed();
        return true;
    }
    if (line.size() >= 2 && line.right(2).toUpper() == QLatin1String("/S")) {
        line.chop(2);
        return true;
    }
    return false;
}

// A mask written the local way is matched against the local paths of entries, any other against
// the stored (Windows) names.
bool isLocalForm(const QString &mask)
{
    return mask.contains(u'/') && !os::isWindowsStyle(mask);
}

qint32 percentOf(qint64 part, qint64 whole)
{
    return whole > 0 ? qint32(qRound64(double(part) * 100.0 / double(whole))) : 0;
}

} // namespace

TUBackPro::TUBackPro() : m_files(&realFileLayer()), m_flags(realFileLayer()) {}

TUBackPro::~TUBackPro() = default;

QString TUBackPro::BackupErrorMessage(int code)
{
    return engineCodeText(code);
}

void TUBackPro::WriteLog(const QString &line)
{
    if (m_log && LogFileMode != LFM_NoLog)
        m_log->WriteLine(line);
}

void TUBackPro::processEvents()
{
    if (RunInBackground && QCoreApplication::instance())
        QCoreApplication::processEvents();
}

QString TUBackPro::localPath(const QString &path) const
{
    return os::isWindowsStyle(path) ? os::toLocalPath(path) : path;
}

QString TUBackPro::destinationFolder() const
{
    return localPath(BackupDestination);
}

QString TUBackPro::archivePath() const
{
    return os::joinPath(destinationFolder(), ArchiveBaseName);
}

QByteArray TUBackPro::keyBytes() const
{
    return os::toWindows1252(EncryptKey);
}

// The key rules of every operation that encrypts or decrypts, after the operation's own checks of
// an empty or short key: the cipher takes no more than 65 characters, each one byte of
// Windows-1252. A key it cannot take is refused here rather than weakened.
void TUBackPro::checkKey()
{
    if (!EncryptData)
        return;
    if (!os::fitsWindows1252(EncryptKey))
        throw EUB_ParameterError(QStringLiteral("Password holds characters that cannot be used"));
    if (keyBytes().size() > TCrypto::MaxKeyLength)
        throw EUB_ParameterError(QStringLiteral("Password too long (more than 65 characters)"));
}

TReaction TUBackPro::AskForDisk(int diskNo)
{
    TReaction reaction = AW_IGNORE;
    if (OnNextDisk) {
        OnNextDisk(diskNo, reaction);
        return reaction;
    }
    QString text = Messages.isEmpty() ? QStringLiteral("Please insert the Disk No. %d into drive %s and press OK or ABORT to stop processing")
                                      : Messages.first();
    const qsizetype d = text.indexOf(QLatin1String("%d"));
    if (d >= 0)
        text.replace(d, 2, QString::number(diskNo));
    const qsizetype s = text.indexOf(QLatin1String("%s"));
    if (s >= 0)
        text.replace(s, 2, BackupDestination);
    ui::MessageRequest request;
    request.kind = ui::MsgKind::Information;
    request.text = text;
    request.buttons = {ui::MsgButton::Ok, ui::MsgButton::Abort};
    return ui::messages().show(request) == ui::MsgButton::Abort ? AW_ABORT : AW_IGNORE;
}

bool TUBackPro::NotifyStatistic()
{
    bool cancel = false;
    if (OnExtStatistic)
        OnExtStatistic(m_stat, cancel);
    return cancel;
}

void TUBackPro::streamCountWritten(qint64 bytes)
{
    m_stat.BytesWritten += bytes;
}

void TUBackPro::streamCountRead(qint64 bytes)
{
    m_stat.BytesRead += bytes;
}

bool TUBackPro::MatchName(const QString &mask, const QString &name)
{
    return wildcardMatch(mask, name);
}

bool TUBackPro::MatchPath(const QString &mask, const QString &path, bool recurse)
{
    auto split = [](const QString &p, QString *folder, QString *name) {
        const qsizetype at = std::max(p.lastIndexOf(u'\\'), p.lastIndexOf(u'/'));
        *folder = p.left(at + 1);
        *name = p.mid(at + 1);
    };
    QString maskFolder, maskName, pathFolder, pathName;
    split(mask, &maskFolder, &maskName);
    split(path, &pathFolder, &pathName);
    if (!MatchName(maskName, pathName))
        return false;
    if (maskFolder.isEmpty())
        return true;
    const QString mf = maskFolder.toLower();
    const QString pf = pathFolder.toLower();
    if (!recurse)
        return mf == pf;
    // The mask's folder anywhere inside the path's folder, starting at a folder boundary: "data\"
    // takes "c:\data\x\" but not "c:\mydata\".
    for (qsizetype at = pf.indexOf(mf); at >= 0; at = pf.indexOf(mf, at + 1)) {
        if (at == 0 || pf[at - 1] == u'\\' || pf[at - 1] == u'/')
            return true;
    }
    return false;
}

int TUBackPro::IndexOfEntry(const QString &path) const
{
    for (size_t i = 0; i < m_fileList.size(); ++i) {
        if (m_fileList[i].FileName.compare(path, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void TUBackPro::raiseScanEvent(const std::function<void(const QString &, TReaction &)> &event, const QString &arg,
                               TReaction start, const QString &abortText)
{
    if (event) {
        TReaction reaction = start;
        event(arg, reaction);
        if (reaction == AW_ABORT)
            throw EUB_UserAbortion(abortText);
    }
}

// The archive and log this run writes never go into it: a backup that reads its own growing
// archive would never end.
bool TUBackPro::isOwnOutput(const QString &path) const
{
    if (m_log && path == m_log->fileName())
        return true;
    // The temporary name of the archive or of one of its parts while it is being written.
    const QString name = QFileInfo(path).fileName();
    const QString suffix = QStringLiteral(".pelkbackup");
    if (name.size() > suffix.size() + 1 && name.startsWith(u'.') && name.endsWith(suffix)
        && isOwnOutput(os::joinPath(QFileInfo(path).path(), name.mid(1, name.size() - 1 - suffix.size()))))
        return true;
    const QString archive = archivePath();
    if (!SpanDisks)
        return path == archive;
    const QString base = TArchiveStream::withoutExtension(archive) + u'.';
    if (!path.startsWith(base))
        return false;
    const QString number = path.mid(base.size());
    return number.size() >= 3 && std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); });
}

int TUBackPro::ScanFiles(const QString &mask, bool recurse)
{
    const QString local = localPath(mask);
    const qsizetype slash = local.lastIndexOf(u'/');
    if (slash < 0)
        return 0;
    // Kept absolute: a file must have a place to go back to.
    const QString folder = slash == 0 ? QStringLiteral("/") : QDir(local.left(slash)).absolutePath();
    QString name = local.mid(slash + 1);
    while (name.endsWith(u' '))
        name.chop(1);
    const FileStat folderStat = m_files->stat(folder);
    if (!folderStat.exists || !folderStat.isDir)
        return 0;
    const QString subfolderMask = name.contains(u'.') ? name : name + QStringLiteral(".*");

    raiseScanEvent(OnScanNextDir, AddBackslash(folder), AW_IGNORE, scanAbortText);
    processEvents();

    std::vector<DirEntry> entries;
    m_files->list(folder, &entries, nullptr);
    // A fixed order, so that two backups of the same files are the same bytes.
    std::sort(entries.begin(), entries.end(), [](const DirEntry &a, const DirEntry &b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    });

    int found = 0;
    for (const DirEntry &e : entries) {
        if (!e.stat.exists || e.stat.isDir || !wildcardMatch(name, e.name))
            continue;
        raiseScanEvent(OnScanNextFile, e.name, AW_IGNORE, scanAbortText);
        processEvents();

        const QString path = os::joinPath(folder, e.name);
        if (isOwnOutput(path))
            continue;

        quint32 attributes = 0;
        if (!(e.stat.mode & 0200))
            attributes |= faReadOnly;
        if (e.name.startsWith(u'.'))
            attributes |= faHidden;
        if (m_flags.isSet(path, e.stat))
            attributes |= faArchive;
        if (attributes == 0)
            attributes = faNormal;
        const QDateTime written = dosTimeOfFile(e.stat.mtimeNs);

        bool taken = true;
        switch (BackupMode) {
        case BM_Full: break;
        case BM_Incremental:
        case BM_Differential: taken = attributes & faArchive; break;
        case BM_Special: taken = !SpecialBackupDate.isValid() || written >= SpecialBackupDate; break;
        }
        if (!taken) {
            ++m_unchangedCount;
            continue;
        }
        if ((attributes & (faHidden | faSysFile)) && !BackupHiddenSysFiles)
            continue;

        ++found;
        // A file found by two masks is stored once.
        if (m_listed.contains(path))
            continue;

        // The archive keeps the Windows form of the path in Windows-1252, at most 255 characters.
        // A file whose name cannot come back the same way from there is not stored under a wrong
        // or cut name (a restore would write a different file); it is reported instead.
        const QString stored = storedNameOf(path);
        bool fits = false;
        toShortString(stored, &fits);
        if (!fits || e.name.contains(u'\\') || localPathOfStored(stored) != path) {
            ++m_errorCount;
            WriteLog(QStringLiteral("ERROR #%1: File %2 not backed up: its name cannot be kept in the archive")
                         .arg(m_errorCount)
                         .arg(path));
            continue;
        }

        TArchiveEntry entry;
        entry.FileName = stored;
        entry.Size = quint32(quint64(e.stat.size) & 0xFFFFFFFFu);
        entry.FullSize = e.stat.size;
        entry.Attributes = attributes;
        entry.Date = toDayCount(written);
        entry.LocalPath = path;
        entry.found = e.stat;
        m_fileList.push_back(std::move(entry));
        m_listed.insert(path);
    }

    if (recurse) {
        for (const DirEntry &e : entries) {
            // The folder listing leaves out hidden folders; links to folders are not followed, so
            // a link back up the tree cannot make the scan go round.
            if (!e.stat.isDir || e.stat.isSymlink || e.name.startsWith(u'.'))
                continue;
            found += ScanFiles(os::joinPath(folder, e.name) + u'/' + subfolderMask, true);
        }
    }
    return found;
}

void TUBackPro::applyExclusions()
{
    for (QString line : ExcludeNames) {
        if (line.trimmed().isEmpty())
            continue;
        const bool recurse = takeRecurseMark(line, true) || RecurseSubDir;
        const bool local = isLocalForm(line);
        const QString &mask = line;
        m_fileList.erase(std::remove_if(m_fileList.begin(), m_fileList.end(),
                                        [&](const TArchiveEntry &e) {
                                            return MatchPath(mask, local ? e.LocalPath : e.FileName, recurse);
                                        }),
                         m_fileList.end());
    }
}

void TUBackPro::checkErasable(const QString &folder)
{
    // Emptying a folder is only for a folder that holds backups. The root, the home folder, the
    // drive-letter root, the program's folders and a folder whose files are being backed up are
    // refused: one mistyped destination must not cost the user's data.
    const QString target = m_files->canonicalPath(folder);
    auto same = [this, &target](const QString &other) {
        const QString c = m_files->canonicalPath(other);
        return !c.isEmpty() && c == target;
    };
    QString reason;
    if (target.isEmpty())
        return;
    if (target == QLatin1String("/"))
        reason = QStringLiteral("the root folder");
    else if (same(os::homeFolder()))
        reason = QStringLiteral("the home folder");
    else if (same(os::driveLetterRoot()))
        reason = QStringLiteral("the root of drive C:");
    else if (same(os::programFolder()))
        reason = QStringLiteral("the program folder");
    else if (std::any_of(ProtectedFolders.begin(), ProtectedFolders.end(),
                         [&](const QString &p) { return same(localPath(p)); }))
        reason = QStringLiteral("a data folder of the program");
    else if (std::any_of(m_fileList.begin(), m_fileList.end(), [&](const TArchiveEntry &e) {
                 return same(QFileInfo(e.LocalPath).absolutePath());
             }))
        reason = QStringLiteral("a folder whose files are being backed up");
    if (!reason.isEmpty()) {
        WriteLog(QStringLiteral("Erasing %1 refused: it is %2").arg(folder, reason));
        throw EUB_ParameterError(QStringLiteral("Target folder must not be erased"));
    }
}

void TUBackPro::streamEraseTargetFolder(const QString &folder, const QStringList &keep)
{
    checkErasable(folder);
    std::vector<DirEntry> entries;
    m_files->list(folder, &entries, nullptr);
    for (const DirEntry &e : entries) {
        if (e.stat.isDir && !e.stat.isSymlink)
            continue;
        const QString path = os::joinPath(folder, e.name);
        if (m_log && path == m_log->fileName())
            continue;  // the run's own log, open for writing
        if (keep.contains(path))
            continue;  // the new archive, about to take its final name
        if (!e.stat.isSymlink)
            m_files->setMode(path, e.stat.mode | 0200, nullptr);
        m_files->remove(path, nullptr);
    }
}

// A set on removable disks is asked for part by part: each disk must take its part under the
// final name, so the old set cannot be kept until the new one is whole. Everything else is written
// under temporary names beside the old archive.
bool TUBackPro::streamReplacesWhenComplete() const
{
    return !SpanDisks || (MaxSplitSize > 0 && !os::isUsbDrive(destinationFolder()));
}

void TUBackPro::WriteArchiveHeader()
{
    TArchiveHeader header;
    header.Compressed = CompressData != CDM_NoCompression;
    header.Encrypted = EncryptData;
    header.Spanned = SpanDisks;
    header.Comment = Comment;
    const QByteArray bytes = encodeHeader(header);
    m_stream->Write(bytes.constData(), bytes.size());
    m_startMoment = os::now();
    m_startTick.start();
    if (VerifyDuringBackup)
        m_stat.BytesVerified += ArchiveHeaderSize;
}

void TUBackPro::WriteArchiveDirectory()
{
    char count[4];
    qToLittleEndian<qint32>(qint32(m_fileList.size()), count);
    m_stream->Write(count, 4);
    QByteArray all;
    for (const TArchiveEntry &e : m_fileList) {
        all += encodeEntry(e);
        if (all.size() >= 1 << 20) {
            m_stream->Write(all.constData(), all.size());
            all.clear();
        }
    }
    m_stream->Write(all.constData(), all.size());
}

// The checksums are known only once the data is written: the directory, written ahead of the data,
// gets them afterwards. A part on a disk that was already changed keeps zeros there ("no
// checksum"), which a restore takes as it always has.
void TUBackPro::writeChecksums()
{
    constexpr qint64 directoryStart = ArchiveHeaderSize + 4;
    QByteArray chunk;
    qint64 chunkStart = directoryStart;
    for (size_t i = 0; i < m_fileList.size(); ++i) {
        m_fileList[i].CRC = m_crc[i];
        chunk += encodeEntry(m_fileList[i]);
        if (chunk.size() >= 1 << 20 || i + 1 == m_fileList.size()) {
            m_stream->patch(chunkStart, chunk.constData(), chunk.size());
            chunkStart += chunk.size();
            chunk.clear();
        }
    }
}

// --- The data pass -----------------------------------------------------------------------------
//
// The caller's thread reads the files in directory order into reused block buffers and hands them
// to the pool in batches, where a worker computes each block's checksum and, when the run compresses
// or encrypts, codes it. A run that stores blocks as read writes each block from its read buffer;
// its checksums still go to the workers, so that the caller's thread only reads and writes. What the
// archive and the caller see happens in directory order when a batch reaches the front of the
// queue: each block is written and its event raised, a file's end block, log line and statistics
// follow its last block. A prompt (a file that cannot be opened or read) first lets the queue run
// empty, so that it comes exactly where a one-thread run would raise it.

struct TUBackPro::BackupPipeline
{
    enum class End { None, Whole, Skipped };
    // 16 blocks of 32,768 bytes: one hand-over to a worker per half megabyte.
    static constexpr int BatchBlocks = 16;
    struct Block
    {
        int entry = 0;
        End end = End::None;
        int count = 0;
        char *data = nullptr;     // this block's place in its batch's read buffer
        TBlockHeader header;
        QByteArray stored;        // the coded bytes, when the run codes blocks
        quint32 crc = 0;          // checksum of this block's bytes alone
        bool verified = true;
    };
    // The blocks' read buffers are one piece, so that the blocks of a file that follow each other
    // in a batch are read with one call.
    struct Batch
    {
        // Left uninitialised: every byte is read into before it is used, and clearing half a
        // megabyte per batch showed up in profiles of stored runs.
        std::unique_ptr<char[]> buffer{new char[size_t(BatchBlocks) * MaxBlockSize]};
        std::vector<Block> blocks = std::vector<Block>(BatchBlocks);
        int used = 0;
        std::shared_ptr<OrderedPool::Ticket> ticket;

        Batch()
        {
            for (int i = 0; i < BatchBlocks; ++i)
                blocks[size_t(i)].data = buffer.get() + size_t(i) * MaxBlockSize;
        }
    };

    TUBackPro &engine;
    const bool coded;
    const bool check;
    std::vector<std::unique_ptr<BlockEncoder>> encoders;
    std::deque<std::unique_ptr<Batch>> queue;
    std::vector<std::unique_ptr<Batch>> spare;
    std::unique_ptr<Batch> filling;
    size_t window;
    std::vector<qint64> done;   // bytes of each entry written so far
    // Declared last, so destroyed first: when a run ends with blocks still being coded, the
    // workers finish them before the batches and coders they use are freed.
    OrderedPool pool;

    BackupPipeline(TUBackPro &e, int threads, const QByteArray &key)
        : engine(e), coded(e.CompressData != CDM_NoCompression || !key.isEmpty()), check(e.VerifyDuringBackup),
          window(threads > 0 ? size_t(threads) * 2 : 1), done(e.m_fileList.size(), 0), pool(threads)
    {
        if (coded) {
            for (int i = 0; i < pool.stateSlots(); ++i)
                encoders.push_back(std::make_unique<BlockEncoder>(e.CompressData, key));
        }
    }

    Block &nextBlock()
    {
        if (!filling) {
            if (spare.empty()) {
                filling = std::make_unique<Batch>();
            } else {
                filling = std::move(spare.back());
                spare.pop_back();
            }
        }
        return filling->blocks[size_t(filling->used)];
    }

    // Where the next blocks of a file are read to: room for `*blocks` blocks one after the other.
    char *blockBuffer(int *blocks)
    {
        char *data = nextBlock().data;
        *blocks = BatchBlocks - filling->used;
        return data;
    }

    // The block read into blockBuffer() holds `count` bytes of the entry.
    void submitBlock(int entry, int count)
    {
        Block &b = nextBlock();
        b.entry = entry;
        b.end = End::None;
        b.count = count;
        b.verified = true;
        added();
    }

    void submitEnd(int entry, End end)
    {
        Block &b = nextBlock();
        b.entry = entry;
        b.end = end;
        b.count = 0;
        added();
    }

    void added()
    {
        if (++filling->used == BatchBlocks)
            handOver();
    }

    void handOver()
    {
        if (!filling || filling->used == 0)
            return;
        Batch *raw = filling.get();
        raw->ticket = pool.submit([this, raw](int worker) { code(*raw, worker); });
        queue.push_back(std::move(filling));
        while (queue.size() > window)
            drainOne();
    }

    void code(Batch &batch, int worker)
    {
        for (int i = 0; i < batch.used; ++i) {
            Block &b = batch.blocks[size_t(i)];
            if (b.end != End::None)
                continue;
            b.crc = FileCRC(0, b.data, b.count);
            if (!coded)
                continue;
            BlockEncoder &enc = *encoders[size_t(worker)];
            enc.encode(b.data, b.count, &b.header, &b.stored);
            if (check)
                b.verified = enc.verify(b.data, b.count, b.header, b.stored);
        }
    }

    void drainAll()
    {
        handOver();
        while (!queue.empty())
            drainOne();
    }

    void drainOne()
    {
        std::unique_ptr<Batch> batch = std::move(queue.front());
        queue.pop_front();
        pool.wait(batch->ticket);
        for (int i = 0; i < batch->used; ++i) {
            const Block &b = batch->blocks[size_t(i)];
            if (b.end != End::None) {
                engine.finishFileData(b.entry, b.end == End::Whole);
                continue;
            }
            const size_t index = size_t(b.entry);
            engine.m_crc[index] = quint32(crc32_combine(engine.m_crc[index], b.crc, z_off_t(b.count)));
            char header[BlockHeaderSize];
            if (coded) {
                encodeBlockHeader(b.header, header);
                engine.m_stream->Write(header, BlockHeaderSize);
                engine.m_stream->Write(b.stored.constData(), b.stored.size());
            } else {
                encodeBlockHeader(TBlockHeader{quint32(b.count), quint32(b.count), 0, 0}, header);
                engine.m_stream->Write(header, BlockHeaderSize);
                engine.m_stream->Write(b.data, b.count);
            }
            if (!b.verified)
                engine.m_verifyFailed[index] = 1;
            engine.processEvents();
            done[index] += b.count;
            if (engine.OnNextBlock)
                engine.OnNextBlock(engine.m_fileList[index].LocalPath, done[index], engine.m_fileList[index].FullSize);
        }
        batch->used = 0;
        spare.push_back(std::move(batch));
    }
};

void TUBackPro::finishFileData(int index, bool whole)
{
    TArchiveEntry &entry = m_fileList[size_t(index)];
    static const char endBlock[BlockHeaderSize] = {};
    m_stream->Write(endBlock, BlockHeaderSize);
    if (whole) {
        m_stat.BytesRead += entry.FullSize;
        m_stat.BytesVerified = VerifyDuringBackup ? m_stat.BytesWritten : 0;
        m_stat.PercentDone = m_stat.TotalBytes > 0 ? percentOf(m_stat.BytesRead, m_stat.TotalBytes)
                                                   : percentOf(m_stat.FilesDone, qint64(m_fileList.size()));
        if (!VerifyDuringBackup) {
            WriteLog(QStringLiteral("File %1 backed up successfully").arg(entry.LocalPath));
        } else if (!m_verifyFailed[size_t(index)]) {
            WriteLog(QStringLiteral("File %1 backed up and verified successfully").arg(entry.LocalPath));
        } else {
            // The archive holds data that does not decode to the file: say so, never "verified".
            ++m_errorCount;
            m_entryFailed[size_t(index)] = 1;
            WriteLog(QStringLiteral("ERROR #%1: File %2 did not verify during backup").arg(m_errorCount).arg(entry.LocalPath));
        }
        ++m_stat.FilesDone;
    }
    m_stat.CurrentFile = entry.LocalPath;
    m_stat.CurrentFileSize = entry.FullSize;
    processEvents();
    if (NotifyStatistic())
        throw EUB_UserAbortion(QStringLiteral("User aborted backup operation"));
}

// The reaction to a file that cannot be opened or read: the handler's answer when there is one,
// else the setting. A "retry" the user did not give is tried a few times with a pause, then the
// file is skipped: a file that stays locked must not hold the backup up for ever.
TReaction TUBackPro::reactionTo(const std::function<void(const QString &, TReaction &)> &handler, TReaction setting,
                                const QString &path, int *automaticTries)
{
    if (handler) {
        TReaction reaction = setting;
        handler(path, reaction);
        return reaction;
    }
    if (setting != AW_RETRY)
        return setting;
    if (*automaticTries >= AutomaticRetries)
        return AW_IGNORE;
    ++*automaticTries;
    if (RetryPauseMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(RetryPauseMs));
    return AW_RETRY;
}

void TUBackPro::backupAllFileData()
{
    const int threads = OrderedPool::threadsFor(WorkerThreads);
    BackupPipeline pipe(*this, threads <= 1 ? 0 : threads, EncryptData ? keyBytes() : QByteArray());

    for (size_t i = 0; i < m_fileList.size(); ++i) {
        const QString path = m_fileList[i].LocalPath;

        std::unique_ptr<FileHandle> file;
        int tries = 0;
        bool skipped = false;
        for (;;) {
            file = m_files->open(path, FileLayer::Mode::Read, nullptr);
            if (file)
                break;
            pipe.drainAll();
            const TReaction reaction = reactionTo(OnCantOpenFile, HandleOpenError, path, &tries);
            if (reaction == AW_RETRY)
                continue;
            ++m_errorCount;
            m_entryFailed[i] = 1;
            if (reaction == AW_IGNORE) {
                WriteLog(QStringLiteral("ERROR #%1: File %2 not backed up due to open error").arg(m_errorCount).arg(path));
                skipped = true;
                break;
            }
            WriteLog(QStringLiteral("ERROR #%1: Backup aborted due to open error of %2").arg(m_errorCount).arg(path));
            throw EUB_FileOpenError(QStringLiteral("Could not open file ") + path);
        }
        if (skipped) {
            pipe.submitEnd(int(i), BackupPipeline::End::Skipped);
            continue;
        }

        qint64 position = 0;
        tries = 0;
        BackupPipeline::End end = BackupPipeline::End::Whole;
        for (;;) {
            // The blocks that fit in the batch are read with one call and then split; the whole
            // blocks that arrived before a read error stay, as if each block had been read alone.
            int room = 0;
            char *buffer = pipe.blockBuffer(&room);
            const qint64 wanted = qint64(room) * MaxBlockSize;
            bool failed = false;
            const qint64 n = readFully(*file, buffer, wanted, &failed);
            const qint64 kept = failed ? n - n % MaxBlockSize : n;
            for (qint64 at = 0; at < kept; at += MaxBlockSize)
                pipe.submitBlock(int(i), int(qMin<qint64>(MaxBlockSize, kept - at)));
            position += kept;
            if (failed) {
                pipe.drainAll();
                const TReaction reaction = reactionTo(OnCantReadFromFile, HandleFileReadError, path, &tries);
                if (reaction == AW_RETRY && file->seek(position))
                    continue;
                ++m_errorCount;
                m_entryFailed[i] = 1;
                if (reaction == AW_ABORT) {
                    WriteLog(QStringLiteral("ERROR #%1: Backup aborted due to read errors at file %2").arg(m_errorCount).arg(path));
                    throw EUB_FileReadError(QStringLiteral("Cannot read from file ") + path);
                }
                // The blocks read so far stay; the file's data ends here. A file cut short counts
                // as an error with its number like any other, so the summary never reads "No
                // Errors" over a file that was not backed up whole.
                WriteLog(QStringLiteral("ERROR #%1: File %2 not backed up due to read errors").arg(m_errorCount).arg(path));
                end = BackupPipeline::End::Skipped;
                break;
            }
            if (n < wanted)
                break;
        }
        file.reset();
        pipe.submitEnd(int(i), end);
    }
    pipe.drainAll();
}

void TUBackPro::resetArchiveFlags()
{
    const int count = int(m_fileList.size());
    for (int i = 0; i < count; ++i) {
        const TArchiveEntry &entry = m_fileList[size_t(i)];
        if (OnResetAttributes && i % 500 == 0) {
            m_stat.PercentDone = percentOf(i + 1, count);
            m_stat.FilesDone = i;
            m_stat.CurrentFile = entry.LocalPath;
            bool cancel = false;
            OnResetAttributes(m_stat, cancel);
            if (cancel)
                throw EUB_UserAbortion(QStringLiteral("User cancelled during resetting files attributes"));
            processEvents();
        }
        // A file whose data did not go into the archive whole keeps its flag, so that the next
        // incremental backup takes it.
        if (m_entryFailed[size_t(i)])
            continue;
        const FileStat now = m_files->stat(entry.LocalPath);
        if (!now.exists)
            continue;
        // Recorded as it was when found: a change made since leaves the flag set.
        if (m_flags.isSet(entry.LocalPath, now))
            m_flags.clear(entry.LocalPath, entry.found);
    }
    m_stat.FilesDone = count;
    if (!m_flags.save()) {
        ++m_warningCount;
        WriteLog(QStringLiteral("WARNING :archive flags could not be saved to %1").arg(m_flagFile));
    }
}

void TUBackPro::writeBackupSummary()
{
    if (!m_log)
        return;
    m_log->InsertAt(0);
    const QDateTime start = m_archiveWritten ? m_startMoment : m_runStart;
    WriteLog(QStringLiteral("Start backup to ") + AddBackslash(BackupDestination) + ArchiveBaseName + QStringLiteral(" at ")
             + formatDateTimeC(start));
    switch (BackupMode) {
    case BM_Full: WriteLog(QStringLiteral("Full backup performed")); break;
    case BM_Incremental: WriteLog(QStringLiteral("Incremental backup performed")); break;
    case BM_Differential: WriteLog(QStringLiteral("Differential backup performed")); break;
    case BM_Special:
        WriteLog(QStringLiteral("Special backup (files newer than %1)")
                     .arg(formatDateTimeC(SpecialBackupDate.isValid() ? SpecialBackupDate : fromDayCount(0))));
        break;
    }
    if (VerifyDuringBackup)
        WriteLog(QStringLiteral("Verifying files during backup"));
    WriteLog(QStringLiteral("Backup ended at ") + formatDateTimeC(os::now()));
    WriteLog(m_errorCount == 0 ? QStringLiteral("No Errors during backup")
                               : QStringLiteral("Errors during backup: %1").arg(m_errorCount));
    if (m_warningCount > 0)
        WriteLog(QStringLiteral("Warnings during backup: %1").arg(m_warningCount));
    if (BackupMode == BM_Full)
        WriteLog(QStringLiteral("Backed up %1 files").arg(m_stat.FilesDone));
    else
        WriteLog(QStringLiteral("Found %1 files for backup. %2 files were unchanged and remained unsaved")
                     .arg(m_stat.FilesDone + m_unchangedCount)
                     .arg(m_unchangedCount));
    WriteLog(sizeText64(m_stat.BytesRead) + QStringLiteral(" read"));
    WriteLog(sizeText64(m_stat.BytesWritten) + QStringLiteral(" written"));
    if (CompressData != CDM_NoCompression && m_stat.BytesRead > 0 && m_stat.BytesWritten > 0) {
        if (m_stat.BytesWritten < m_stat.BytesRead)
            WriteLog(QStringLiteral("Compression : 1:")
                     + QString::asprintf("%4.1f", double(m_stat.BytesRead) / double(m_stat.BytesWritten))
                           .replace(u'.', QLocale::system().decimalPoint()));
        else
            WriteLog(QStringLiteral("Compression : 1:1 (no compression)"));
    } else {
        WriteLog(QStringLiteral("No compression"));
    }
    // A backup done within the clock's resolution still gets a rate: one millisecond at least.
    const qint64 ms = m_archiveWritten ? std::max<qint64>(1, m_startTick.elapsed()) : 1;
    const qint64 perMinute = m_archiveWritten ? qRound64(double(m_stat.BytesRead) * 60000.0 / double(ms)) : 0;
    WriteLog(QStringLiteral("Backed up at ") + sizeText32(perMinute) + QStringLiteral(" per Minute"));
}

int TUBackPro::Backup()
{
    m_errorCount = 0;
    m_warningCount = 0;
    m_archiveWritten = false;
    m_runStart = os::now();
    m_listed.clear();
    openLog();
    try {
        if (EncryptData && EncryptKey.isEmpty())
            throw EUB_ParameterError(QStringLiteral("No encryption key given"));
        if (IncludeNames.isEmpty())
            throw EUB_ParameterError(QStringLiteral("No files to backup"));
        if (SpanDisks && ArchiveBaseName.contains(u'.'))
            throw EUB_ParameterError(QStringLiteral("In multi disk spanning mode no extension must be given"));
        if (EncryptData && EncryptKey.size() < TCrypto::MinKeyLength)
            throw EUB_WrongPassword(QStringLiteral("Password too short"));
        checkKey();

        const QString currentFile = m_stat.CurrentFile;
        const qint64 currentSize = m_stat.CurrentFileSize;
        m_stat = TExtBackupStatistic{};
        m_stat.CurrentFile = currentFile;
        m_stat.CurrentFileSize = currentSize;
        if (!SpanDisks)
            MaxSplitSize = 0;
        m_unchangedCount = 0;

        m_flagFile = ArchiveFlagFile.isEmpty() ? ArchiveFlags::defaultStateFile() : localPath(ArchiveFlagFile);
        m_flags.setFileLayer(m_files);
        m_flags.load(m_flagFile);

        raiseScanEvent(OnStartFileScan, QString(), AW_IGNORE, scanAbortText);
        m_fileList.clear();

        for (QString line : IncludeNames) {
            if (line.trimmed().isEmpty())
                continue;
            const bool recurse = takeRecurseMark(line, false);
            const int found = ScanFiles(line, recurse || RecurseSubDir);
            if (found == 0 && BackupMode == BM_Full && LogFileMode != LFM_NoLog) {
                ++m_warningCount;
                if (OnWarning) {
                    TReaction reaction = AW_IGNORE;
                    OnWarning(WT_MaskFoundNothing, line, reaction);
                    if (reaction == AW_ABORT)
                        throw EUB_UserAbortion(scanAbortText);
                }
                WriteLog(QStringLiteral("WARNING :") + line + QStringLiteral(" was not found"));
            }
        }
        applyExclusions();
        for (const TArchiveEntry &e : m_fileList)
            m_stat.TotalBytes += e.FullSize;

        raiseScanEvent(OnEndFileScan, QString(), AW_IGNORE, QStringLiteral("Terminated by user by end of file scan"));

        if (!m_fileList.empty()) {
            if (SpanDisks && AskForFirstDisk && AskForDisk(1) == AW_ABORT)
                throw EUB_UserAbortion(QStringLiteral("Terminated by user during disk change"));
            m_entryFailed.assign(m_fileList.size(), 0);
            m_verifyFailed.assign(m_fileList.size(), 0);
            m_crc.assign(m_fileList.size(), 0);
            if (!streamReplacesWhenComplete()) {
                ++m_warningCount;
                const QString first = TArchiveStream::partPath(archivePath(), 1);
                if (OnWarning) {
                    TReaction reaction = AW_IGNORE;
                    OnWarning(WT_OverwritingOldSet, first, reaction);
                    if (reaction == AW_ABORT)
                        throw EUB_UserAbortion(QStringLiteral("Terminated by user before the disks were written"));
                }
                WriteLog(QStringLiteral("WARNING :") + first
                         + QStringLiteral(" and the parts after it are written over the old backup set of that name disk by disk; the old set cannot be used from now on"));
            } else if (EraseTargetDir) {
                checkErasable(destinationFolder());
            }
            m_stream = std::make_unique<TArchiveStream>(static_cast<ArchiveStreamOwner &>(*this), MaxSplitSize, TArchiveStream::Writing, archivePath());
            WriteArchiveHeader();
            m_archiveWritten = true;
            WriteArchiveDirectory();
            backupAllFileData();
            writeChecksums();
            // The archive is complete on disk before any flag says its files are backed up.
            m_stream->Close();
            m_stream.reset();
            if (!KeepArchiveFlags && (BackupMode == BM_Full || BackupMode == BM_Incremental))
                resetArchiveFlags();
        }
        writeBackupSummary();
        closeLog();
        return 0;
    } catch (...) {
        m_stream.reset();
        const int code = mappedCode(EngineOperation::Backup);
        logQuietly(QStringLiteral("Backup aborted due to ") + BackupErrorMessage(code < 0 ? 99 : code));
        m_log.reset();
        if (code < 0)
            throw;
        return code;
    }
}

void TUBackPro::openLog()
{
    m_log.reset();
    if (LogFileMode == LFM_NoLog)
        return;
    m_log = std::make_unique<TLogFile>(localPath(LogFileName), *m_files);
    m_log->CreateNew();
}

void TUBackPro::closeLog()
{
    if (!m_log)
        return;
    m_log->Close();
    m_log.reset();
}

void TUBackPro::logQuietly(const QString &line)
{
    try {
        WriteLog(line);
        if (m_log)
            m_log->Close();
    } catch (...) {
        // The run already failed; a log that cannot take its last line changes nothing.
    }
}

} // namespace backup
