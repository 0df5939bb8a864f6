/*
 * Wraps one layout project and the name of the report chosen from it. Call load() first, then
 * select(), and ask readyToPrint() before pageOptions() or print(), because those two pass the
 * chosen name on unchecked.
 */
#include "reportcenter/reportprojects.h"

#include <QFileInfo>

#include "platform/ui/messages.h"
#include "reportcenter/reportcenterglobals.h"

namespace reportcenter {

void ReportProject::load(const QString &programDir)
{
    // Each load drops the earlier choice, so select() has to be called again after it.
    m_selected.clear();
    m_error.clear();
    QString path = programFilePath(programDir, m_fileName);
    // Only a missing file falls back to the built-in copy; one that exists but cannot be loaded is
    // reported through m_error.
    if (!QFileInfo::exists(path))
        path = QStringLiteral(":/reportcenter/layouts/") + m_fileName;
    QString why;
    if (!m_project.load(path, &why))
        m_error = QStringLiteral("The report layout file %1 cannot be used: %2").arg(m_fileName, why);
}

void ReportProject::select(const QString &name)
{
    if (m_project.contains(name))
        m_selected = name;
}

bool ReportProject::readyToPrint(const QString &wanted, QWidget *parent) const
{
    if (!m_project.isLoaded()) {
        ui::showError(m_error, parent);
        return false;
    }
    if (m_selected.isEmpty()) {
        ui::showError(QStringLiteral("The report layout file %1 holds no report \"%2\"").arg(m_fileName, wanted), parent);
        return false;
    }
    return true;
}

report::PrintOptions ReportProject::pageOptions(report::PrintOptions options) const
{
    m_project.applyPage(m_selected, options);
    return options;
}

void ReportProject::print(report::Report &r, const report::Connections &connections) const
{
    m_project.print(m_selected, r, connections);
}

} // namespace reportcenter
