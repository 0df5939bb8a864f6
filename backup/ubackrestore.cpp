// The operations of the backup engine that read an archive: Restore, Verify, Catalog and
// RetrieveComment.

#include <cstring>

#include <sys/stat.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include "backup/blockcoder.h"
#include "backup/blowunit.h"
#include "backup/enginecodes.h"
#include "backup/profilog.h"
#include "backup/ubackpro.h"
#include "backup/ubacklib.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"

namespace backup {

// What became of one file's data: written whole, or the first error met (the rest of its blocks
// are then passed over, so the next file starts where it should).
struct TUBackPro::FileOutcome
{
    bool failed = false;
    int code = 0;       // the result code its error class stands for
    QString message;
    quint32 crc = 0;    // checksum of the bytes written
};

namespace {

const QString lostPosition = QStringLiteral("Archive unreadable after an earlier error");

// The folders of a stored name, without its drive: "C:\Data\a.db" gives Data, a.db. Empty when the
// name could lead anywhere but below where it is put: ".." or "." parts, a drive or stream colon
// in the middle, control characters, or nothing at all.
QStringList safeParts(const QString &stored, bool *absolute)
{
    QString rest = stored;
    *absolute = false;
    if (rest.size() >= 2 && rest[1] == u':' && rest[0].isLetter() && rest[0].unicode() < 128) {
        rest = rest.mid(2);
        *absolute = rest.startsWith(u'\\') || rest.startsWith(u'/');
    } else if (rest.startsWith(u'\\') || rest.startsWith(u'/')) {
        *absolute = true;
    }
    QStringList parts;
    for (const QString &part : rest.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts)) {
        if (part == u"." || part == u".." || part.contains(u':'))
            return {};
        for (QChar c : part) {
            if (c.unicode() < 0x20)
                return {};
        }
        parts << part;
    }
    return parts;
}

} // namespace

// The figures after one entry of a restore or verify, and the statistics event that may end the run.
void TUBackPro::entryHandled(const TArchiveEntry &entry, const QString &current, const QString &abortText)
{
    m_stat.BytesWritten += entry.Size;
    ++m_stat.FilesDone;
    m_stat.PercentDone = m_stat.TotalBytes > 0
                             ? qint32(qRound64(double(m_stat.BytesWritten) * 100.0 / double(m_stat.TotalBytes)))
                             : qint32(qRound64(double(m_stat.FilesDone) * 100.0 / double(m_fileList.size())));
    m_stat.CurrentFile = current;
    m_stat.CurrentFileSize = entry.Size;
    processEvents();
    if (NotifyStatistic())
        throw EUB_UserAbortion(abortText);
}

void TUBackPro::checkReadingParameters(bool forRestore)
{
    if (forRestore && RedirectRestore && RestoreTo.isEmpty())
        throw EUB_ParameterError(QStringLiteral("Needs location to restore to"));
    if (BackupDestination.isEmpty() || ArchiveBaseName.isEmpty())
        throw EUB_ParameterError(QStringLiteral("Provide location of backup data"));
    if (EncryptData && EncryptKey.isEmpty())
        throw EUB_ParameterError(QStringLiteral("Provide password to decrypt data"));
    if (forRestore && SpanDisks && ArchiveBaseName.contains(u'.'))
        throw EUB_ParameterError(QStringLiteral("In multi disk spanning mode no extension must be given"));
    if (EncryptData && EncryptKey.size() < TCrypto::MinKeyLength)
        throw EUB_WrongPassword(QStringLiteral("Password provided too short (<8 chars)"));
    if (!forRestore && SpanDisks && ArchiveBaseName.contains(u'.'))
        throw EUB_ParameterError(QStringLiteral("In multi disk spanning mode no extension must be given"));
    checkKey();
}

void TUBackPro::DetectFirstMedium()
{
    const QString first = os::joinPath(destinationFolder(), QFileInfo(ArchiveBaseName).fileName() + QStringLiteral(".001"));
    while (!m_files->stat(first).exists) {
        if (AskForDisk(1) != AW_IGNORE)
            throw EUB_WrongMedium(QStringLiteral("Couldn\u00b4t detect first medium"));
    }
}

// The stream delivers what it is asked for or throws; a reader still checks the count, so that
// an archive cut short names the part of the archive it ended in.
void TUBackPro::readArchive(void *data, qint64 count, const QString &shortText)
{
    if (m_stream->Read(data, count) < count)
        throw EUB_BackupReadError(shortText);
}

void TUBackPro::openArchiveForReading()
{
    m_stream = std::make_unique<TArchiveStream>(static_cast<ArchiveStreamOwner &>(*this), 0, TArchiveStream::Reading, archivePath());
    char bytes[ArchiveHeaderSize];
    readArchive(bytes, ArchiveHeaderSize, QStringLiteral("Truncated or damaged backup file"));
    m_header = decodeHeader(bytes);
    if (m_header.Magic != ArchiveMagic)
        throw EUB_NoProperBackup(QStringLiteral("Magic number not found"));
}

int TUBackPro::ReadArchiveDirectory()
{
    char countBytes[4];
    readArchive(countBytes, 4, QStringLiteral("Truncated or damaged backup file"));
    // Writers keep the count as a signed number: one with the top bit set is damage, not an empty
    // or a huge archive.
    const quint32 count = qFromLittleEndian<quint32>(countBytes);
    m_fileList.clear();
    if (count > 0x7FFFFFFFu)
        throw EUB_BackupReadError(QStringLiteral("Truncated or damaged backup file"));
    char bytes[ArchiveEntrySize];
    for (quint32 i = 0; i < count; ++i) {
        readArchive(bytes, ArchiveEntrySize, QStringLiteral("Lesefehler aus Stream"));
        TArchiveEntry entry = decodeEntry(bytes);
        // Every file has a name: an entry without one is a damaged directory.
        if (entry.FileName.isEmpty()) {
            m_fileList.clear();
            throw EUB_BackupReadError(QStringLiteral("Truncated or damaged backup file"));
        }
        bool absolute = false;
        if (!safeParts(entry.FileName, &absolute).isEmpty() && absolute)
            entry.LocalPath = localPathOfStored(entry.FileName);
        m_fileList.push_back(std::move(entry));
    }
    return int(count);
}

// Reads one file's blocks and, when `out` is given, writes the decoded bytes to it. A block that
// does not decode, or a write that fails, marks the outcome and the rest of the file's blocks are
// passed over. What leaves the archive position unknown (a damaged block header, a read that
// fails) is thrown.
void TUBackPro::readFileData(FileHandle *out, FileOutcome *outcome)
{
    char headerBytes[BlockHeaderSize];
    QByteArray stored(MaxBlockSize + 8, Qt::Uninitialized);
    QByteArray plain;
    const bool encrypted = m_header.Encrypted;
    for (;;) {
        readArchive(headerBytes, BlockHeaderSize, QStringLiteral("Premature end of file reading a block header"));
        const TBlockHeader header = decodeBlockHeader(headerBytes);
        if (header.DataSize > quint32(MaxBlockSize) || header.StoredSize > quint32(MaxBlockSize))
            throw EUB_BackupReadError(QStringLiteral("Blockheader damaged"));
        if (header.isEndBlock())
            return;
        const int length = storedLength(header.StoredSize, encrypted);
        readArchive(stored.data(), length, QStringLiteral("Premature end of file reading blockdata"));
        if (!out || outcome->failed)
            continue;
        try {
            m_decoder->decode(header, stored.constData(), &plain);
            // Only an inflated block shows that the key was right: stored bytes decrypt to
            // something under any key.
            if (header.Compressed == 1 && !m_decodedOnce) {
                m_decodedOnce = true;
                replaceHeldBack();
            }
        } catch (const EUB_ZipError &e) {
            failOnWrongKey(header);
            *outcome = {true, 3, e.message()};
            continue;
        } catch (const EZlibError &) {
            // A stream zlib refuses is not one of the engine's errors: the run ends and the caller
            // gets zlib's error.
            failOnWrongKey(header);
            throw;
        }
        outcome->crc = FileCRC(outcome->crc, plain.constData(), plain.size());
        if (writeFully(*out, plain.constData(), plain.size()) != plain.size())
            *outcome = {true, 11, QStringLiteral("Error writing data file couldn\u00b4\u00b4t write all bytes")};
    }
}

// The archive holds no check of its key. In an encrypted archive whose compressed blocks have all
// failed so far, the likely reason is a wrong password: the run ends there, before it writes a
// file of meaningless bytes, rather than failing file after file.
void TUBackPro::failOnWrongKey(const TBlockHeader &header)
{
    if (m_header.Encrypted && header.Compressed == 1 && !m_decodedOnce)
        throw EUB_WrongPassword(QStringLiteral("Password provided incorrect: the data does not decrypt"));
}

// The checksum of a file's decoded bytes against its entry (0: the archive keeps none). A match in
// an encrypted archive shows the key right. A mismatch before anything showed the key right is
// taken as a wrong password, which ends the run; after that, as damaged data of this file.
void TUBackPro::checkFileCRC(const TArchiveEntry &entry, FileOutcome *outcome)
{
    if (outcome->failed || entry.CRC == 0)
        return;
    if (outcome->crc == entry.CRC) {
        if (m_header.Encrypted && !m_decodedOnce) {
            m_decodedOnce = true;
            replaceHeldBack();
        }
        return;
    }
    if (m_header.Encrypted && !m_decodedOnce)
        throw EUB_WrongPassword(QStringLiteral("Password provided incorrect: the data does not decrypt"));
    *outcome = {true, 9, QStringLiteral("Data damaged: the file's checksum does not match")};
}

QString TUBackPro::restoreTarget(const TArchiveEntry &entry, QString *refusal) const
{
    bool absolute = false;
    const QStringList parts = safeParts(entry.FileName, &absolute);
    if (parts.isEmpty()) {
        *refusal = QStringLiteral("Stored path refused: it leads outside the restore folder");
        return {};
    }
    if (!RedirectRestore) {
        if (!absolute || entry.LocalPath.isEmpty()) {
            *refusal = QStringLiteral("Stored path refused: it has no original location");
            return {};
        }
        return entry.LocalPath;
    }
    const QString folder = localPath(RestoreTo);
    return FlatRestore ? os::joinPath(folder, parts.last()) : os::joinPath(folder, parts.join(u'/'));
}

void TUBackPro::restoreOneFile(const TArchiveEntry &entry, const QString &target, FileOutcome *outcome)
{
    const QString folder = QFileInfo(target).absolutePath();
    int err = 0;
    auto fail = [&](int code, const QString &message) {
        *outcome = {true, code, message};
        readFileData(nullptr, outcome);
    };
    const QString creationError = QStringLiteral("File I/O error (#%1) during creation of temporary file");
    const QString outside = QStringLiteral("Stored path refused: it leads outside the restore folder");

    QString base;
    auto inside = [&](const QString &path) {
        const QString real = m_files->canonicalPath(path);
        return !real.isEmpty() && (base == u"/" || real == base || real.startsWith(base + u'/'));
    };
    if (RedirectRestore) {
        // A folder on the way that is a link elsewhere must not carry the file, nor even the
        // folders made for it, out of the target: the deepest folder that is already there is
        // checked before anything is created below it.
        const QString restoreFolder = localPath(RestoreTo);
        if (!m_files->makePath(restoreFolder, &err))
            return fail(11, creationError.arg(err));
        base = m_files->canonicalPath(restoreFolder);
        QString existing = folder;
        while (!m_files->stat(existing).exists && existing != QFileInfo(existing).absolutePath())
            existing = QFileInfo(existing).absolutePath();
        if (base.isEmpty() || !inside(existing))
            return fail(9, outside);
    }
    if (folder != QLatin1String("/") && !m_files->makePath(folder, &err))
        return fail(11, creationError.arg(err));
    if (RedirectRestore && !inside(folder))
        return fail(9, outside);

    // The file is decoded beside its target and takes its place only when all of it decoded and
    // its checksum matched. The copy is named after the file: one left by a run that was killed is
    // replaced here, and a copy still held back from this run for the same target gives way.
    const QString temp = tempNameBeside(target, QStringLiteral(".pelkrestore"));
    for (auto it = m_heldBack.begin(); it != m_heldBack.end();) {
        it = it->temp == temp ? m_heldBack.erase(it) : it + 1;
    }
    std::unique_ptr<FileHandle> out = createFresh(*m_files, temp, &err);
    if (!out) {
        *outcome = {true, 11, QStringLiteral("File I/O error (#%1) during creation of temporary file").arg(err)};
        readFileData(nullptr, outcome);
        return;
    }
    struct TempGuard
    {
        FileLayer *files;
        QString path;
        ~TempGuard()
        {
            if (!path.isEmpty())
                files->remove(path, nullptr);
        }
    } guard{m_files, temp};

    readFileData(out.get(), outcome);
    if (!out->close() && !outcome->failed)
        *outcome = {true, 11, QStringLiteral("Error writing data file couldn\u00b4\u00b4t write all bytes")};
    checkFileCRC(entry, outcome);
    if (outcome->failed)
        return;

    const FileStat old = m_files->stat(target);
    quint32 mode = old.exists && !old.isDir ? old.mode : defaultFileMode();
    if (RestoreAttributes)
        mode = (entry.Attributes & faReadOnly) ? (mode & ~0222u) : (mode | 0200u);
    m_files->setMode(temp, mode, nullptr);
    const QDateTime written = fromDayCount(entry.Date);
    if (written.isValid())
        m_files->setModifiedTime(temp, written.toMSecsSinceEpoch() * 1000000, nullptr);

    // Stored blocks decrypt to something under any key; only an inflated block shows the key is
    // right. Until one has, a file replaces nothing: a wrong password must not cost the old file.
    if (m_header.Encrypted && !m_decodedOnce) {
        m_heldBack.push_back({&entry, temp, target});
        guard.path.clear();
        return;
    }
    if (replaceTarget(entry, temp, target, outcome))
        guard.path.clear();
}

bool TUBackPro::replaceTarget(const TArchiveEntry &entry, const QString &temp, const QString &target,
                              FileOutcome *outcome)
{
    int err = 0;
    if (!m_files->rename(temp, target, &err)) {
        *outcome = {true, 11, QStringLiteral("File I/O error (#%1) during replacement of %2").arg(err).arg(target)};
        return false;
    }
    if (RestoreAttributes && !(entry.Attributes & faArchive))
        m_flags.clear(target, m_files->stat(target));
    else
        m_flags.set(target);
    WriteLog(entry.FileName + QStringLiteral(" successfully restored to ") + target);
    return true;
}

void TUBackPro::replaceHeldBack()
{
    std::vector<HeldBack> held;
    held.swap(m_heldBack);
    for (const HeldBack &h : held) {
        FileOutcome outcome;
        if (replaceTarget(*h.entry, h.temp, h.target, &outcome))
            continue;
        m_files->remove(h.temp, nullptr);
        WriteLog(QStringLiteral("Error (%1) occured during restore of %2").arg(outcome.message, h.entry->FileName));
        m_restoreFailure = m_restoreFailure ? m_restoreFailure : outcome.code;
    }
}

void TUBackPro::dropHeldBack()
{
    for (const HeldBack &h : m_heldBack)
        m_files->remove(h.temp, nullptr);
    m_heldBack.clear();
}

int TUBackPro::Restore()
{
    m_decoder.reset();
    m_decodedOnce = false;
    m_heldBack.clear();
    m_restoreFailure = 0;
    openLog();
    try {
        WriteLog(QStringLiteral("Start restore from ") + BackupDestination + QStringLiteral(" at ") + formatDateTimeC(os::now()));
        WriteLog(RedirectRestore ? QStringLiteral("Restore to ") + RestoreTo + QStringLiteral(" instead of original locations")
                                 : QStringLiteral("Restore to original locations"));
        WriteLog(QString());
        checkReadingParameters(true);

        if (SpanDisks)
            DetectFirstMedium();
        openArchiveForReading();
        ReadArchiveDirectory();
        Comment = m_header.Comment;
        prepareDecoder();

        for (TArchiveEntry &entry : m_fileList) {
            entry.Skip = 1;
            for (const QString &line : IncludeNames) {
                if (line.isEmpty())
                    continue;
                const bool local = line.contains(u'/') && !os::isWindowsStyle(line);
                if (local ? (!entry.LocalPath.isEmpty() && MatchPath(line, entry.LocalPath, RecurseSubDir))
                          : MatchPath(line, entry.FileName, RecurseSubDir)) {
                    entry.Skip = 0;
                    break;
                }
            }
        }

        m_stat = TExtBackupStatistic{};
        for (const TArchiveEntry &entry : m_fileList) {
            if (entry.Skip == 0)
                m_stat.TotalBytes += entry.Size;
        }
        RestoreTo = AddBackslash(RestoreTo);
        m_flags.setFileLayer(m_files);
        m_flags.load(ArchiveFlagFile.isEmpty() ? ArchiveFlags::defaultStateFile() : localPath(ArchiveFlagFile));

        bool positionLost = false;
        for (const TArchiveEntry &entry : m_fileList) {
            if (entry.Skip != 0) {
                if (!positionLost) {
                    FileOutcome ignored;
                    try {
                        readFileData(nullptr, &ignored);
                    } catch (const EUB_BackupReadError &e) {
                        positionLost = true;
                        m_restoreFailure = m_restoreFailure ? m_restoreFailure : 9;
                        WriteLog(QStringLiteral("Error (%1) occured while passing over %2").arg(e.message(), entry.FileName));
                    }
                }
                continue;
            }

            QString refusal;
            const QString target = restoreTarget(entry, &refusal);
            FileOutcome outcome;
            if (positionLost) {
                outcome = {true, 9, lostPosition};
            } else if (target.isEmpty()) {
                outcome = {true, 9, refusal};
                readFileData(nullptr, &outcome);
            } else {
                bool write = true;
                if (RestoreMode != RM_All) {
                    const FileStat existing = m_files->stat(target);
                    if (existing.exists)
                        write = dosTimeOfFile(existing.mtimeNs) < fromDayCount(entry.Date);
                    else
                        write = RestoreMode == RM_NewerAndNew;
                }
                try {
                    if (write) {
                        restoreOneFile(entry, target, &outcome);
                    } else {
                        FileOutcome ignored;
                        readFileData(nullptr, &ignored);
                    }
                } catch (const EUB_BackupReadError &e) {
                    positionLost = true;
                    outcome = {true, 9, e.message()};
                }
            }
            if (outcome.failed) {
                WriteLog(QStringLiteral("Error (%1) occured during restore of %2").arg(outcome.message, entry.FileName));
                m_restoreFailure = m_restoreFailure ? m_restoreFailure : outcome.code;
            }

            entryHandled(entry, target.isEmpty() ? entry.FileName : target, QStringLiteral("Aborted by application/user"));
        }
        m_stream->Close();
        m_stream.reset();
        // No block of the selected files was compressed, so nothing could show the key right or
        // wrong: the files are written, as they always were.
        replaceHeldBack();
        m_flags.save();

        WriteLog(QString());
        WriteLog(QStringLiteral("Restore ended at ") + formatDateTimeC(os::now()));
        // Files that could not be restored make the run fail, though every other file was done.
        if (m_restoreFailure)
            WriteLog(BackupErrorMessage(m_restoreFailure));
        closeLog();
        return m_restoreFailure;
    } catch (...) {
        dropHeldBack();
        m_stream.reset();
        m_flags.save();
        const int code = mappedCode(EngineOperation::Restore);
        logQuietly(BackupErrorMessage(code < 0 ? 99 : code));
        m_log.reset();
        if (code < 0)
            throw;
        return code;
    }
}

void TUBackPro::prepareDecoder()
{
    // The key is the engine's, whatever EncryptData says; an encrypted archive with no usable key
    // is refused before anything is decoded.
    const QByteArray key = keyBytes();
    if (m_header.Encrypted && (key.size() < TCrypto::MinKeyLength || key.size() > TCrypto::MaxKeyLength))
        throw EUB_WrongPassword(QStringLiteral("The archive is encrypted: a password of 8 to 65 characters is needed"));
    m_decoder = std::make_unique<BlockDecoder>(m_header.Encrypted, key);
}

int TUBackPro::Verify()
{
    m_decoder.reset();
    m_decodedOnce = false;
    openLog();
    QString temp;
    auto dropTemp = [&] {
        if (!temp.isEmpty())
            m_files->remove(temp, nullptr);
        temp.clear();
    };
    try {
        checkReadingParameters(false);
        WriteLog(QStringLiteral("Start verification from ") + BackupDestination + QStringLiteral(" at ") + formatDateTimeC(os::now()));
        WriteLog(QString());

        int ok = 0, missing = 0, differing = 0, other = 0;
        bool failed = false;
        if (SpanDisks)
            DetectFirstMedium();
        openArchiveForReading();
        ReadArchiveDirectory();
        prepareDecoder();

        m_stat = TExtBackupStatistic{};
        for (const TArchiveEntry &entry : m_fileList)
            m_stat.TotalBytes += entry.Size;
        const QString tempFolder = GetTempFolder(*m_files);

        bool positionLost = false;
        for (const TArchiveEntry &entry : m_fileList) {
            FileOutcome outcome;
            int compared = -1;
            if (positionLost) {
                outcome = {true, 9, lostPosition};
            } else if (entry.LocalPath.isEmpty()) {
                compared = CF_ReadMismatch;  // a name that points nowhere safe is not compared
                readFileData(nullptr, &outcome);
            } else {
                int err = 0;
                std::unique_ptr<FileHandle> copy =
                    m_files->createTemp(tempFolder, QStringLiteral("tmpcompare"), &temp, &err);
                try {
                    if (!copy) {
                        outcome = {true, 11, QStringLiteral("File I/O error (#%1) during creation of temporary file").arg(err)};
                        readFileData(nullptr, &outcome);
                    } else {
                        readFileData(copy.get(), &outcome);
                        if (!copy->close() && !outcome.failed)
                            outcome = {true, 11, QStringLiteral("Error writing data file couldn\u00b4\u00b4t write all bytes")};
                    }
                    checkFileCRC(entry, &outcome);
                } catch (const EUB_BackupReadError &e) {
                    positionLost = true;
                    outcome = {true, 9, e.message()};
                }
                if (!outcome.failed)
                    compared = CompareFiles(temp, entry.LocalPath, *m_files);
                dropTemp();
            }

            if (outcome.failed) {
                // Counted with the other errors: a file whose copy could not be decoded has not
                // been verified.
                WriteLog(QStringLiteral("Error (%1) occured during %2 of %3")
                             .arg(outcome.message,
                                  outcome.code == 11 ? QStringLiteral("verifcation") : QStringLiteral("verification"),
                                  entry.FileName));
                ++other;
                failed = true;
            } else {
                switch (compared) {
                case CF_Same:
                    WriteLog(entry.FileName + QStringLiteral(" verified ok"));
                    ++ok;
                    break;
                case CF_CopyUnreadable:
                    WriteLog(entry.FileName + QStringLiteral(" error during verification"));
                    ++other;
                    break;
                case CF_FileUnreadable:
                    WriteLog(entry.FileName + QStringLiteral(" file missing or locked during verification"));
                    ++missing;
                    break;
                case CF_Differ:
                    WriteLog(entry.FileName + QStringLiteral(" differs from file on backup"));
                    ++differing;
                    break;
                default:
                    WriteLog(QStringLiteral("Error during verification of ") + entry.FileName);
                    ++other;
                    break;
                }
                failed = failed || compared != CF_Same;
            }

            entryHandled(entry, entry.LocalPath.isEmpty() ? entry.FileName : entry.LocalPath,
                         QStringLiteral("Aborted by user/application"));
        }
        m_stream->Close();
        m_stream.reset();

        if (m_log) {
            // A run with files that did not verify has failed: its code's text ends the log, after
            // the lines of the run, while the summary goes ahead of them.
            if (failed)
                WriteLog(BackupErrorMessage(98));
            m_log->InsertAt(0);
            WriteLog(QStringLiteral("Verify ended at ") + formatDateTimeC(os::now()));
            WriteLog(QStringLiteral("%1 File(s) did verify successfully").arg(ok));
            if (missing + other + differing > 0) {
                WriteLog(QStringLiteral("%1 file(s) did *not* verify successfully due to following reason(s):")
                             .arg(missing + other + differing));
                if (missing > 0)
                    WriteLog(QStringLiteral("   %1 File(s) were missing on harddisk").arg(missing));
                if (differing > 0)
                    WriteLog(QStringLiteral("   %1 File(s) differed from original files").arg(differing));
                if (other > 0)
                    WriteLog(QStringLiteral("   %1 File(s) had other errors or were locked while being compared").arg(other));
                WriteLog(QString());
            }
        }
        closeLog();
        return failed ? 98 : 0;
    } catch (...) {
        dropTemp();
        m_stream.reset();
        const int code = mappedCode(EngineOperation::Verify);
        logQuietly(BackupErrorMessage(code < 0 ? 99 : code));
        m_log.reset();
        if (code < 0)
            throw;
        return code;
    }
}

int TUBackPro::Catalog()
{
    if (BackupDestination.isEmpty() || ArchiveBaseName.isEmpty())
        throw EUB_ParameterError(QStringLiteral("Needs backup source to take backup stream from"));
    if (SpanDisks && ArchiveBaseName.contains(u'.'))
        throw EUB_ParameterError(QStringLiteral("In multi disk spanning mode no extension must be given"));
    try {
        if (SpanDisks)
            DetectFirstMedium();
        openArchiveForReading();
        ReadArchiveDirectory();
        m_stream.reset();
        return 0;
    } catch (...) {
        m_stream.reset();
        const int code = mappedCode(EngineOperation::Catalog);
        return code < 0 ? 99 : code;
    }
}

int TUBackPro::RetrieveComment(QString &comment)
{
    try {
        if (BackupDestination.isEmpty() || ArchiveBaseName.isEmpty())
            throw EUB_ParameterError(QStringLiteral("Provide location of backup data"));
        if (EncryptData && EncryptKey.isEmpty())
            throw EUB_ParameterError(QStringLiteral("Provide password to decrypt data"));
        if (SpanDisks && ArchiveBaseName.contains(u'.'))
            throw EUB_ParameterError(QStringLiteral("In multi disk spanning mode no extension must be given"));
        if (SpanDisks)
            DetectFirstMedium();
        openArchiveForReading();
        comment = m_header.Comment;
        m_stream.reset();
        return 0;
    } catch (...) {
        m_stream.reset();
        const int code = mappedCode(EngineOperation::RetrieveComment);
        return code < 0 ? 99 : code;
    }
}

} // namespace backup
