#include "platform/os/programname.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace os {

QString programName()
{
    const QString name = QCoreApplication::applicationName();
    if (!name.isEmpty())
        return name;
    // Without an application object the name Qt would take is unknown; the executable's is.
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(QLatin1Char('/'), -1);
}

QString registryRoot()
{
    return QStringLiteral("Software\\") + programName();
}

} // namespace os
