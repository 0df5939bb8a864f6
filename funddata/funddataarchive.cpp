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

} // namespace funddata
