/*
 * Takes the one text member out of a fund-data archive and passes such a text file on to staging.
 * extractFundDataText returns the path of the unpacked file; a caller gives that path to
 * StageArchiveFile or StageDownloadedFile. Both run through stageAndRemove, which joins the
 * window's fixed rules to the caller's callbacks, stages the text through stageTextFile and
 * deletes it. A text path handed to either stager is therefore used up by the call, even when
 * staging throws.
 */
#include "funddata/funddataarchive.h"

#include <algorithm>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "funddata/funddatafile.h"
#include "platform/archive/ziparchive.h"
#include "platform/os/privatefiles.h"
#include "platform/os/text1252.h"

namespace funddata {

QString extractFundDataText(const QString &archivePath, const QString &workFolder, const QString &password)
{
    const QString shownArchive = os::nameForMessage(QDir::toNativeSeparators(archivePath));
    const QString member = textFileNameOfArchive(QFileInfo(archivePath).fileName());
    // The library's own words ("CRC error") say nothing of which file: the archive and its member
    // go before them.
    const auto naming = [&](const archive::ArchiveError &e, bool withMember) {
        const QString where = withMember ? QStringLiteral("The fund-data archive \"%1\", member \"%2\"")
                                               .arg(shownArchive, os::nameForMessage(member))
                                         : QStringLiteral("The fund-data archive \"%1\"").arg(shownArchive);
        // The kind and the library code are carried over unchanged, so a caller can still tell the
        // causes apart; only the message grows.
        return archive::ArchiveError(e.kind(), QStringLiteral("%1: %2").arg(where, e.message()), e.libraryCode());
    };
    archive::ZipReader reader(archivePath);
    // The service's users type their archive password on Windows, whose programs hand the
    // library the password's Windows-1252 bytes.
    reader.setPassword(os::toWindows1252(password));
    try {
        reader.open();
    } catch (const archive::ArchiveError &e) {
        // No member has been looked for yet, so only the archive is named.
        throw naming(e, false);
    }
    // Two members of the one name: which of them is the file the service meant cannot be told.
    const auto sameName = std::count_if(reader.entries().cbegin(), reader.entries().cend(), [&](const archive::ZipEntry &e) {
        return e.fileName().compare(member, Qt::CaseInsensitive) == 0;
    });
    // A count of zero passes on purpose: extractByBareName below deals with the missing member,
    // and its error gets both names.
    if (sameName > 1)
        throw archive::ArchiveError(archive::ErrorKind::Corrupt,
                                    QStringLiteral("The fund-data archive \"%1\" holds %2 members named \"%3\" and is "
                                                   "refused.")
                                        .arg(shownArchive)
                                        .arg(sameName)
                                        .arg(os::nameForMessage(member)));
    archive::ExtractLimits limits;
    limits.maxBytes = kMaxFundDataTextBytes;
    try {
        return reader.extractByBareName(member, workFolder, limits);
    } catch (const archive::ArchiveError &e) {
        throw naming(e, true);
    }
}

RemoveFileOnExit::~RemoveFileOnExit()
{
    // An empty path means there is nothing to delete. The result of the removal is ignored, since
    // a destructor has no good way to report it.
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

StagingResult stageTextFile(const QString &path, const QString &fileName, StagingSink &sink,
                            const StagingOptions &options)
{
    // Opened without QIODevice::Text, so line ends reach stageText as they stand in the file. The
    // file closes on return, before the guard in stageAndRemove deletes it; Windows would normally
    // refuse to delete an open file.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
    return stageText(&file, fileName, sink, options);
}

namespace {

StagingResult stageAndRemove(const QString &archiveName, const QString &textPath, const QString &fileName,
                             StagingSink &sink,
                             const StagingOptions &rules, const StagingOptions &callbacks, bool cancellable)
{
    // Declared first so that it is destroyed last and also covers an exception from staging.
    RemoveFileOnExit remove(textPath);
    // Starting from the rules and copying single callbacks drops any rule the caller set. A new
    // callback in StagingOptions has to be added here, or it is silently lost.
    StagingOptions options = rules;
    options.sourceName = archiveName;
    options.showFileType = callbacks.showFileType;
    options.showSequence = callbacks.showSequence;
    options.report = callbacks.report;
    options.log = callbacks.log;
    options.keepUiResponsive = callbacks.keepUiResponsive;
    if (cancellable)
        options.cancelled = callbacks.cancelled;
    return stageTextFile(textPath, fileName, sink, options);
}

} // namespace

StagingResult StageArchiveFile(const QString &archiveName, const QString &textPath, StagingSink &sink,
                               StagingOptions options)
{
    return stageAndRemove(archiveName, textPath, fileIdentifierOfArchive(archiveName, ArchiveNameRule::ArchiveFolder), sink,
                          archiveFolderStagingOptions(), options, true);
}

StagingResult StageDownloadedFile(const QString &archiveName, const QString &textPath, StagingSink &sink,
                                  StagingOptions options)
{
    return stageAndRemove(archiveName, textPath, fileIdentifierOfArchive(archiveName, ArchiveNameRule::DownloadWindow), sink,
                          downloadWindowStagingOptions(), options, false);
}

} // namespace funddata
