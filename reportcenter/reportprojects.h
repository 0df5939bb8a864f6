#pragma once

// The report projects of the Report Center: the client list's CReport.rav and the insurance
// reports' insurrpt.rav, layouts in the report kit's own format that lie in the program folder,
// where a user may adjust them. The program carries its own copy of each: a project missing from
// the program folder is read from there, so that the reports still print.

#include <QString>

#include "platform/report/layout.h"

class QWidget;

namespace reportcenter {

inline constexpr const char *ClientListProjectFile = "CReport.rav";
inline constexpr const char *InsuranceProjectFile = "insurrpt.rav";

// A report project of the program folder and the report a window has chosen from it.
class ReportProject
{
public:
    explicit ReportProject(const char *fileName) : m_fileName(QString::fromLatin1(fileName)) {}

    // Reads the project afresh from `programDir` (the program's own copy when the folder has
    // none); a file that cannot be read or holds no layout leaves no project, and the reason.
    void load(const QString &programDir);
    bool isLoaded() const { return m_project.isLoaded(); }

    // Chooses the report `name`; a project without it keeps the report chosen before.
    void select(const QString &name);
    const QString &selected() const { return m_selected; }

    // Whether the report the user wants (`wanted`) can print; when not, tells the user why.
    bool readyToPrint(const QString &wanted, QWidget *parent) const;
    // `options` with the chosen report's page (orientation, margins, title).
    report::PrintOptions pageOptions(report::PrintOptions options) const;
    // Prints the chosen report on `r` from `connections`.
    void print(report::Report &r, const report::Connections &connections) const;

private:
    QString m_fileName;
    report::LayoutProject m_project;
    QString m_error;
    QString m_selected;
};

} // namespace reportcenter
