#include "funddata/funddataarchive.h"

#include <stdexcept>

#include <QFile>
#include <QFileInfo>

#include "funddata/funddatafile.h"
#include "platform/archive/ziparchive.h"
#include "platform/os/text1252.h"

namespace funddata {

QString extractFundDataText(const QString &archivePath, const QString &workFolder, const QString &password)
{
    archive::ZipReader reader(archivePath);
    // The service's users type their archive password on Windows, whose programs hand the
    // library the password's Windows-1252 bytes.
    reader.setPassword(os::toWindows1252(password));
    reader.open();
    archive::ExtractLimits limits;
    limits.maxBytes = kMaxFundDataTextBytes;
    return reader.extractByBareName(textFileNameOfArchive(QFileInfo(archivePath).fileName()), workFolder, limits);
}

RemoveFileOnExit::~RemoveFileOnExit()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

StagingResult stageTextFile(const QString &path, const QString &fileName, StagingSink &sink,
                            const StagingOptions &options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
    return stageText(&file, fileName, sink, options);
}

namespace {

StagingResult stageAndRemove(const QString &textPath, const QString &fileName, StagingSink &sink,
                             const StagingOptions &rules, const StagingOptions &callbacks, bool cancellable)
{
    RemoveFileOnExit remove(textPath);
    StagingOptions options = rules;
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
    return stageAndRemove(textPath, fileIdentifierOfArchive(archiveName, ArchiveNameRule::ArchiveFolder), sink,
                          archiveFolderStagingOptions(), options, true);
}

StagingResult StageDownloadedFile(const QString &archiveName, const QString &textPath, StagingSink &sink,
                                  StagingOptions options)
{
    return stageAndRemove(textPath, fileIdentifierOfArchive(archiveName, ArchiveNameRule::DownloadWindow), sink,
                          downloadWindowStagingOptions(), options, false);
}

} // namespace funddata
