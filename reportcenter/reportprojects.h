#pragma once

// The report projects of the Report Center: the client list's CReport.rav and the insurance
// reports' insurrpt.rav, layouts in the report kit's own format that lie in the program folder,
// where a user may adjust them. The program carries its own copy of each: a project missing from
// the program folder is read from there, so that the reports still print.

#include <QString>

namespace report {
class LayoutProject;
}

namespace reportcenter {

inline constexpr const char *ClientListProjectFile = "CReport.rav";
inline constexpr const char *InsuranceProjectFile = "insurrpt.rav";

// Reads the project `fileName` of `programDir` (its own copy when the folder has none) into
// `project`. False, with `error` saying which file and why, when the file cannot be read or holds
// no report layout.
bool loadReportProject(report::LayoutProject &project, const QString &programDir, const QString &fileName,
                       QString *error);

} // namespace reportcenter
