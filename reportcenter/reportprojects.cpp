#include "reportcenter/reportprojects.h"

#include <QFile>
#include <QFileInfo>

#include "platform/report/layout.h"
#include "reportcenter/reportcenterglobals.h"

namespace reportcenter {

bool loadReportProject(report::LayoutProject &project, const QString &programDir, const QString &fileName,
                       QString *error)
{
    QString path = programFilePath(programDir, fileName);
    if (!QFileInfo::exists(path))
        path = QStringLiteral(":/reportcenter/layouts/") + fileName;
    QString why;
    if (project.load(path, &why))
        return true;
    if (error)
        *error = QStringLiteral("The report layout file %1 cannot be used: %2").arg(fileName, why);
    return false;
}

} // namespace reportcenter
